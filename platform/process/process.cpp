#include "process/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "toolkit.h"

namespace {

sigset_t ignoredAtStart;  // zero-initialised: none until recorded

std::string JoinPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (path.back() != '/') path += '/';
  return path.append(name);
}

struct SpawnSettings {
  SpawnSettings() {
    posix_spawn_file_actions_init(&actions);
    // The child must not inherit our X connection or any other descriptor.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_init(&attributes);
    // Every bit on: sigfillset leaves out the C library's internal signals,
    // which posix_spawn would then leave ignored in the child.
    sigset_t reset, none;
    std::memset(&reset, 0xff, sizeof reset);
    for (int signal = 1; signal < NSIG; ++signal) {
      if (sigismember(&ignoredAtStart, signal) == 1) sigdelset(&reset, signal);
    }
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &reset);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~SpawnSettings() {
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
};

// posix_spawn reports a failed clone and a failed exec alike through its
// result; these are the ones with which creating a process fails.
bool IsForkFailure(int error) { return error == EAGAIN || error == ENOMEM || error == ENOSPC; }

// The interpreter a script's "#!" line names, read as the kernel reads it;
// empty when path is no such script.
std::string ScriptInterpreter(const std::string& path) {
  char head[256];
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  const ssize_t size = read(fd, head, sizeof head);
  close(fd);
  const std::string_view line(head, size > 0 ? size : 0);
  if (!line.starts_with("#!")) return {};
  const auto begin = line.find_first_not_of(" \t", 2);
  if (begin == std::string_view::npos) return {};
  const auto end = line.find_first_of(std::string_view(" \t\n\0", 4), begin);
  return std::string(line.substr(begin, end - begin));
}

// A script we may run that still cannot be run failed on its interpreter,
// which is what shells name.
std::string ExecFailure(const std::string& located, int error) {
  std::string reason = g_strerror(error);
  if ((error == ENOENT || error == EACCES || error == ENOEXEC) && access(located.c_str(), X_OK) == 0) {
    const std::string interpreter = ScriptInterpreter(located);
    if (!interpreter.empty()) reason = "bad interpreter \"" + interpreter + "\": " + reason;
  }
  return "Failed to execute \"" + located + "\": " + reason;
}

void ReapWhenEnded(pid_t child) {
  g_child_watch_add(child, [](GPid pid, gint, gpointer) { g_spawn_close_pid(pid); }, nullptr);
}

}  // namespace

void RecordSignalsIgnoredAtStart() {
  sigemptyset(&ignoredAtStart);
  // The C library refuses to tell about its internal signals; those are never
  // the user's to ignore.
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction current;
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) sigaddset(&ignoredAtStart, signal);
  }
  // Ignored, it would have the system reap children before GLib's watch can.
  if (sigismember(&ignoredAtStart, SIGCHLD) == 1) {
    sigdelset(&ignoredAtStart, SIGCHLD);
    std::signal(SIGCHLD, SIG_DFL);
  }
}

std::optional<std::string> ExeSearch(std::string_view name, const char* pathVariable) {
  if (!pathVariable) return std::nullopt;
  std::string_view rest(pathVariable);
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    const std::string_view directory = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (directory.empty()) continue;
    std::string candidate = JoinPath(directory, name);
    struct stat entry;
    if (lstat(candidate.c_str(), &entry) == 0) return candidate;
  }
  return std::nullopt;
}

void TProcess::Execute() {
  const auto located = ExeSearch(Executable, std::getenv("PATH"));
  if (!located) throw EProcess("Executable not found: \"" + Executable + "\"");

  std::vector<char*> argv;
  argv.push_back(Executable.data());
  for (std::string& parameter : Parameters) argv.push_back(parameter.data());
  argv.push_back(nullptr);

  SpawnSettings settings;
  pid_t child = 0;
  const int error =
      posix_spawn(&child, located->c_str(), &settings.actions, &settings.attributes, argv.data(), environ);
  if (error != 0) {
    if (IsForkFailure(error)) throw EProcess("Failed to Fork process");
    throw EProcess(ExecFailure(*located, error));
  }
  processId_ = child;
  ReapWhenEnded(child);
}
