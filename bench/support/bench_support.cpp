#include "bench_support.h"

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <benchmark/benchmark.h>

#include "toolkit.h"

namespace {

// Whether any child, running or ended, has not been reaped yet. Asks the
// kernel without reaping, so the child watches still do.
bool HasChildren() {
  siginfo_t info{};
  // With WNOHANG this returns 0 for children still running as well as for ended ones; it fails
  // only when none is left.
  return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

}  // namespace

InstantPlayerOnPath::InstantPlayerOnPath() {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array.
  char pattern[] = "/tmp/instant-player-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a folder for the player");
  directory_ = pattern;
  player_ = directory_ + "/mplayer";
  if (symlink(INSTANT_PLAYER, player_.c_str()) != 0) throw std::runtime_error("cannot link the player");
  const char* path = std::getenv("PATH");
  oldPath_ = path ? path : "";
  // The old search path stays behind the new folder, so other programs are still found.
  setenv("PATH", (directory_ + ":" + oldPath_).c_str(), 1);
}

InstantPlayerOnPath::~InstantPlayerOnPath() {
  setenv("PATH", oldPath_.c_str(), 1);
  // The link goes first, as rmdir removes only an empty folder.
  unlink(player_.c_str());
  rmdir(directory_.c_str());
}

bool RunUntilChildrenReaped(std::chrono::milliseconds limit) {
  bool late = false;
  // The iteration below blocks until something happens; this timeout wakes it even if no child
  // ends.
  const guint alarm = g_timeout_add(
      limit.count(), [](gpointer late) { return *static_cast<bool*>(late) = true, G_SOURCE_REMOVE; }, &late);
  while (HasChildren() && !late) g_main_context_iteration(nullptr, TRUE);
  // A fired alarm has already removed itself. One still pending must go now, as it points at a
  // local variable.
  if (!late) g_source_remove(alarm);
  return !late;
}

int OpenDescriptors() {
  int count = 0;
  // Skips "." and "..".
  DIR* fds = opendir("/proc/self/fd");
  while (const dirent* entry = readdir(fds)) count += entry->d_name[0] != '.';
  closedir(fds);
  return count - 1;  // the listing's own descriptor
}

long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  // stol passes over the blanks before the number and stops at the unit after it.
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  throw std::runtime_error("no VmRSS for process " + std::to_string(pid));
}

int ZombieChildren() {
  DIR* proc = opendir("/proc");
  if (!proc) throw std::runtime_error("cannot read /proc");
  const pid_t self = getpid();
  int zombies = 0;
  while (const dirent* entry = readdir(proc)) {
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    // Entries that have no stat file, or whose process has ended since the listing, are passed
    // over.
    if (!std::getline(stat, line)) continue;
    // The command name may hold spaces and parentheses; the fields after it
    // start past its last ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    // From "12 (a) b) Z 7" this reads state Z and parent 7.
    char state = 0;
    pid_t parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 && parent == self && state == 'Z')
      ++zombies;
  }
  closedir(proc);
  return zombies;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Sorts its own copy; values must not be empty. {5, 1, 3} gives 3, and {4, 1, 3, 2} gives (2 + 3)
// / 2 = 2.5.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

namespace {

// Keeps the median of each benchmark on its way to the console. Google Benchmark reports that
// aggregate only for repeated runs, so a benchmark run once leaves no entry, and callers check for
// the name first.
class MedianCollector : public benchmark::ConsoleReporter {
 public:
  // Plain text: the figures go into a report, not only onto a terminal.
  explicit MedianCollector(std::map<std::string, double>& medians) : ConsoleReporter(OO_None), medians_(medians) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }

 private:
  // Owned by the caller, and must outlive the reporter.
  std::map<std::string, double>& medians_;
};

}  // namespace

std::map<std::string, double> RunBenchmarkMedians(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::map<std::string, double> medians;
  MedianCollector reporter(medians);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return medians;
}
