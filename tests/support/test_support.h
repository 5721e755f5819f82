#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// A fresh directory, removed with everything in it at the end of the scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Sets an environment variable (or unsets it, given nullopt) for the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// What one start of the stand-in player recorded.
struct PlayerRecord {
  pid_t pid = 0;
  std::vector<std::string> args;
  std::vector<int> openFds;
  std::map<int, std::string> fdTargets;
  std::map<int, std::string> fdAccess;  // "r", "w" or "rw"
  pid_t parent = 0;
  std::string blockedSignals;
  std::string ignoredSignals;
};

// Puts the stand-in player into directory as "mplayer". It records into the
// directory named by STAND_IN_RECORD.
void InstallStandInPlayer(const std::string& directory);
std::vector<PlayerRecord> ReadPlayerRecords(const std::string& recordDirectory);

void WriteFile(const std::string& path, const std::string& content, mode_t mode = 0644);
std::string ReadFile(const std::string& path);

// Polls until done() holds or timeout passes, running pending GLib events in
// between. Returns done()'s last answer.
bool WaitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

// What /proc/PID/stat says of a process: its command name and the fields
// after it, from the state on (0 state, 1 ppid, 2 pgrp, 3 session, 4 tty_nr,
// 5 tpgid, ..., 11 utime, 12 stime). No fields once the process is gone.
struct ProcessStat {
  std::string name;
  std::vector<std::string> fields;

  std::string Field(size_t index) const { return index < fields.size() ? fields[index] : ""; }
};
ProcessStat ReadProcessStat(const std::string& pid);

// Whether a process ignores signal, as /proc/PID/status shows.
bool Ignores(pid_t pid, int signal);

// Children of this process: all of them, or only those that have ended but
// were not reaped.
int ChildProcesses(bool onlyZombies = false);
