#include "test_support.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "toolkit.h"

TempDir::TempDir() {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/quorvane-test-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
  // Copied before the change, since setenv may invalidate what getenv returned. A variable set to
  // an empty value stays distinct from one not set.
  if (const char* old = std::getenv(name)) old_ = old;
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  if (old_) {
    setenv(name_.c_str(), old_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

void InstallStandInPlayer(const std::string& directory) {
  std::filesystem::copy_file(STAND_IN_PLAYER, directory + "/mplayer",
                             std::filesystem::copy_options::overwrite_existing);
}

void WriteFile(const std::string& path, const std::string& content, mode_t mode) {
  std::ofstream(path, std::ios::binary) << content;
  // The temporary stream has closed by now, so the new mode cannot hinder the write. Unlike a mode
  // given at creation, this one is not cut by the umask.
  chmod(path.c_str(), mode);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

namespace {

std::string StatusField(const std::string& status, const std::string& field) {
  std::istringstream lines(status);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(field + ":", 0) == 0) {
      std::istringstream value(line.substr(field.size() + 1));
      std::string word;
      value >> word;
      return word;
    }
  }
  return {};
}

}  // namespace

std::vector<PlayerRecord> ReadPlayerRecords(const std::string& recordDirectory) {
  std::vector<PlayerRecord> records;
  for (const auto& entry : std::filesystem::directory_iterator(recordDirectory)) {
    if (entry.path().extension() != ".args") continue;
    const std::string stem = recordDirectory + "/" + entry.path().stem().string();
    PlayerRecord record;
    record.pid = std::stoi(entry.path().stem().string());
    const std::string args = ReadFile(stem + ".args");
    // Each argument must end in a NUL, the last too. For a, NUL, bc, NUL, start goes 0, 2, 5 and
    // the loop ends with a and bc; an empty argument is kept.
    for (size_t start = 0; start < args.size();) {
      const size_t end = args.find('\0', start);
      record.args.push_back(args.substr(start, end - start));
      start = end + 1;
    }
    std::istringstream fds(ReadFile(stem + ".fds"));
    int fd = 0;
    // The line "3 r /tmp/a b" gives 3, r and "/tmp/a b": getline takes the rest, so spaces inside
    // a target survive.
    for (std::string access, target; fds >> fd >> access >> std::ws && std::getline(fds, target);) {
      record.openFds.push_back(fd);
      record.fdAccess[fd] = access;
      record.fdTargets[fd] = target;
    }
    const std::string status = ReadFile(stem + ".status");
    record.parent = std::stoi(StatusField(status, "PPid"));
    record.blockedSignals = StatusField(status, "SigBlk");
    record.ignoredSignals = StatusField(status, "SigIgn");
    records.push_back(record);
  }
  return records;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

bool Ignores(pid_t pid, int signal) {
  const std::string mask = StatusField(ReadFile("/proc/" + std::to_string(pid) + "/status"), "SigIgn");
  // The mask is hexadecimal, with signal n at bit n - 1: for signal 13, a mask of 1000 shifted
  // right by 12 leaves 1.
  return (std::stoull(mask, nullptr, 16) >> (signal - 1)) & 1;
}

ProcessStat ReadProcessStat(const std::string& pid) {
  const std::string stat = ReadFile("/proc/" + pid + "/stat");
  // pid (comm) state ppid ...; comm may hold spaces and parentheses.
  const auto open = stat.find('('), close = stat.rfind(')');
  ProcessStat result;
  if (open == std::string::npos || close == std::string::npos) return result;
  // For "42 (a) b) S 7", open is 3 and close is 8, so the name is "a) b" and the fields are S and
  // 7.
  result.name = stat.substr(open + 1, close - open - 1);
  std::istringstream rest(stat.substr(close + 1));
  for (std::string field; rest >> field;) result.fields.push_back(field);
  return result;
}

int ChildProcesses(bool onlyZombies) {
  int children = 0;
  const std::string self = std::to_string(getpid());
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const ProcessStat stat = ReadProcessStat(pid);
    // A process that ended since the listing has no fields, so its empty parent does not match
    // self.
    if (stat.Field(1) == self && (!onlyZombies || stat.Field(0) == "Z")) ++children;
  }
  return children;
}
