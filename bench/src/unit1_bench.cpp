// Play, as the button's handler runs it on the loaded main window: reading
// the window's state, building the command line and starting the player.
// Only the handler is timed; reaping the player is not.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "bench_support.h"
#include "toolkit.h"
#include "unit1.h"

namespace {

void Button1Click(benchmark::State& state) {
  InstantPlayerOnPath player;
  TForm1 form;
  form.FileNameEdit1->SetFileName("/tmp/a clip.avi");
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    form.Button1Click(G_OBJECT(form.Button1));
    state.SetIterationTime(SecondsSince(start));
    RunUntilChildrenReaped();
  }
}

}  // namespace

BENCHMARK(Button1Click)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(5);

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  auto medians = RunBenchmarkMedians(argc, argv);
  if (medians.count("Button1Click"))
    std::printf("| `Button1Click`, median | %.1f us |\n", medians["Button1Click"]);
  return 0;
}
