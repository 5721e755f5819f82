#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

// Puts the instant player first on PATH as "mplayer" for the scope.
class InstantPlayerOnPath {
 public:
  InstantPlayerOnPath();
  ~InstantPlayerOnPath();
  InstantPlayerOnPath(const InstantPlayerOnPath&) = delete;
  InstantPlayerOnPath& operator=(const InstantPlayerOnPath&) = delete;

  // The located player, for starting it without the search.
  const std::string& Player() const { return player_; }

 private:
  std::string directory_;
  std::string player_;
  std::string oldPath_;
};

// Runs GLib's main context until the child watches that started this
// process's children have reaped every one, or the limit has passed. Tells
// whether they have.
bool RunUntilChildrenReaped(std::chrono::milliseconds limit = std::chrono::seconds(10));

// What this process holds, read from /proc.
int OpenDescriptors();
long ResidentKiB(pid_t pid);
int ZombieChildren();

double Median(std::vector<double> values);

// Seconds passed since start, for a benchmark's manual iteration time.
double SecondsSince(std::chrono::steady_clock::time_point start);

// Runs the benchmarks registered with Google Benchmark as the command line
// asks and returns the median real time of each, by name, in its time unit.
std::map<std::string, double> RunBenchmarkMedians(int argc, char** argv);
