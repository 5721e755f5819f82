// Launching a player through TProcess (PATH search, a clean set of
// descriptors and signals, a child watch) against the floor: a bare
// posix_spawn of the same file with the same arguments. Only the call that
// starts the process is timed; reaping the child is not.
#include <spawn.h>
#include <sys/wait.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "bench_support.h"
#include "process/process.h"

namespace {

void TProcessExecute(benchmark::State& state) {
  InstantPlayerOnPath player;
  for (auto _ : state) {
    TProcess process;
    process.Executable = "mplayer";
    process.Parameters.Add("-vo");
    process.Parameters.Add("aa");
    process.Parameters.Add("/tmp/clip.avi");
    const auto start = std::chrono::steady_clock::now();
    process.Execute();
    state.SetIterationTime(SecondsSince(start));
    RunUntilChildrenReaped();
  }
}

void BarePosixSpawn(benchmark::State& state) {
  InstantPlayerOnPath player;
  for (auto _ : state) {
    char* argv[] = {const_cast<char*>("mplayer"), const_cast<char*>("-vo"), const_cast<char*>("aa"),
                    const_cast<char*>("/tmp/clip.avi"), nullptr};
    pid_t child = 0;
    const auto start = std::chrono::steady_clock::now();
    if (posix_spawn(&child, player.Player().c_str(), nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("posix_spawn failed");
      break;
    }
    state.SetIterationTime(SecondsSince(start));
    waitpid(child, nullptr, 0);
  }
}

}  // namespace

BENCHMARK(TProcessExecute)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BarePosixSpawn)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(5);

int main(int argc, char** argv) {
  auto medians = RunBenchmarkMedians(argc, argv);
  if (medians.count("TProcessExecute") && medians.count("BarePosixSpawn")) {
    std::printf("| launch (`TProcess.Execute`), median | %.1f us |\n", medians["TProcessExecute"]);
    std::printf("| bare `posix_spawn`, median | %.1f us |\n", medians["BarePosixSpawn"]);
    std::printf("| launch / bare `posix_spawn` | %.3f |\n", medians["TProcessExecute"] / medians["BarePosixSpawn"]);
  }
  return 0;
}
