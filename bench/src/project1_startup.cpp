// Start-up time and memory of project1 against the bare reference window.
//
// Time runs from just before the process is created to the X server's
// MapNotify for its top-level window, read from the root window of the
// display this runs on (a private one: any window mapped there is the
// program's). Memory is the proportional set size once the window has
// settled. The two programs take turns, so drift on a shared machine falls on
// both alike.
//
//   project1_startup RUNS CSV PROGRAM REFERENCE
#include <X11/Xlib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
  double milliseconds;
  double pssKiB;
};

long ProportionalKiB(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  for (std::string line; std::getline(rollup, line);)
    if (line.rfind("Pss:", 0) == 0) return std::stol(line.substr(4));
  throw std::runtime_error("no Pss for process " + std::to_string(pid));
}

// Blocks until the next top-level window is mapped; a program that has not
// mapped one within the limit has failed to start.
void AwaitTopLevelMap(Display* display, pid_t child) {
  const int connection = ConnectionNumber(display);
  for (;;) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display) && !event.xmap.override_redirect)
        return;
    }
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(connection, &readable);
    timeval limit{30, 0};
    if (select(connection + 1, &readable, nullptr, nullptr, &limit) <= 0 || waitpid(child, nullptr, WNOHANG) != 0)
      throw std::runtime_error("the program did not map a window");
  }
}

// Memory moves for a while after the map (drawing, fonts, the theme); it has
// settled when two reads a quarter second apart agree.
long SettledProportionalKiB(pid_t pid) {
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  long last = ProportionalKiB(pid);
  for (int read = 0; read < 20; ++read) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const long now = ProportionalKiB(pid);
    if (std::labs(now - last) <= 16) return now;
    last = now;
  }
  return last;
}

Sample Measure(Display* display, const std::string& program) {
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t child = 0;
  const auto start = Clock::now();
  if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0)
    throw std::runtime_error("cannot start " + program);
  AwaitTopLevelMap(display, child);
  const auto mapped = Clock::now();
  const long pss = SettledProportionalKiB(child);

  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  XSync(display, True);  // drops the unmap and destroy of the window
  return {std::chrono::duration<double, std::milli>(mapped - start).count(), double(pss)};
}

struct Summary {
  double median, min, max;
};

Summary Summarize(const std::vector<Sample>& samples, double Sample::*figure) {
  std::vector<double> values;
  for (const Sample& sample : samples) values.push_back(sample.*figure);
  const auto [min, max] = std::minmax_element(values.begin(), values.end());
  return {Median(values), *min, *max};
}

void PrintRow(const char* figure, const Summary& program, const Summary& reference, const char* unit, int decimals) {
  std::printf("| %s | %.*f (%.*f-%.*f) %s | %.*f (%.*f-%.*f) %s | %.3f |\n", figure, decimals, program.median, decimals,
              program.min, decimals, program.max, unit, decimals, reference.median, decimals, reference.min, decimals,
              reference.max, unit, program.median / reference.median);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s RUNS CSV PROGRAM REFERENCE\n", argv[0]);
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const std::string csv = argv[2], program = argv[3], reference = argv[4];

  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, True);

  try {
    // The first start of each fills the page cache and the server's font
    // cache; it is not counted.
    Measure(display, program);
    Measure(display, reference);

    std::vector<Sample> programSamples, referenceSamples;
    std::ofstream table(csv);
    table << "program,run,milliseconds,pss_kib\n";
    for (int run = 0; run < runs; ++run) {
      // Alternate which goes first, so neither always follows the other.
      const bool programFirst = run % 2 == 0;
      for (int turn = 0; turn < 2; ++turn) {
        const bool isProgram = (turn == 0) == programFirst;
        const Sample sample = Measure(display, isProgram ? program : reference);
        (isProgram ? programSamples : referenceSamples).push_back(sample);
        table << (isProgram ? "project1" : "reference") << ',' << run << ',' << sample.milliseconds << ','
              << sample.pssKiB << '\n';
      }
    }

    std::printf("| figure (%d runs each) | project1, median (min-max) | reference, median (min-max) | ratio |\n",
                runs);
    std::printf("| --- | --- | --- | --- |\n");
    PrintRow("start-up to window mapped", Summarize(programSamples, &Sample::milliseconds),
             Summarize(referenceSamples, &Sample::milliseconds), "ms", 1);
    PrintRow("PSS once settled", Summarize(programSamples, &Sample::pssKiB),
             Summarize(referenceSamples, &Sample::pssKiB), "KiB", 0);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  XCloseDisplay(display);
  return 0;
}
