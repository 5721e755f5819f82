// Presses Play many times on the loaded main window, with a player that ends
// at once, and shows what the program holds before and after: descriptors,
// resident memory and children left unreaped.
//
//   unit1_soak PRESSES
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench_support.h"
#include "toolkit.h"
#include "unit1.h"

namespace {

struct Holdings {
  int descriptors;
  long residentKiB;
  int zombies;
};

Holdings Now() { return {OpenDescriptors(), ResidentKiB(getpid()), ZombieChildren()}; }

// Presses the button as the main loop would see it, letting GLib run what is
// pending in between, as a person's presses would.
void Press(TForm1& form, int times) {
  for (int press = 0; press < times; ++press) {
    gtk_button_clicked(GTK_BUTTON(form.Button1));
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const int presses = argc > 1 ? std::atoi(argv[1]) : 1000;

  InstantPlayerOnPath player;
  TForm1 form;
  form.Show();
  form.FileNameEdit1->SetFileName("/tmp/a clip.avi");

  // The first presses make what every later one reuses (the child watch's
  // machinery, the spawn path's buffers); the baseline is taken after them.
  constexpr int kWarmUp = 10;
  Press(form, kWarmUp);
  RunUntilChildrenReaped();
  Now();  // reading /proc takes memory of its own the first time
  const Holdings before = Now();

  Press(form, presses);
  // Players end at once; the watches get a generous while to reap them.
  const bool reaped = RunUntilChildrenReaped(std::chrono::seconds(10));
  const Holdings after = Now();

  std::printf("| after %d warm-up presses, then %d presses | descriptors | RSS | zombie children |\n", kWarmUp,
              presses);
  std::printf("| --- | --- | --- | --- |\n");
  std::printf("| before | %d | %ld KiB | %d |\n", before.descriptors, before.residentKiB, before.zombies);
  std::printf("| after | %d | %ld KiB | %d |\n", after.descriptors, after.residentKiB, after.zombies);
  std::printf("| growth | %+d | %+ld KiB | %+d |\n", after.descriptors - before.descriptors,
              after.residentKiB - before.residentKiB, after.zombies - before.zombies);
  if (!reaped) std::printf("\nsome players were still not reaped after 10 s\n");
  return 0;
}
