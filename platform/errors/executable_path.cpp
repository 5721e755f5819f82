#include "errors/executable_path.h"

#include <sys/stat.h>

#include "gobject_ptr.h"

namespace {

constexpr const char* kRunning = "/proc/self/exe";

bool IsRunningFile(const std::string& path) {
  struct stat running, named;
  return stat(kRunning, &running) == 0 && stat(path.c_str(), &named) == 0 && running.st_dev == named.st_dev &&
         running.st_ino == named.st_ino;
}

}  // namespace

std::string ExecutablePath(std::string_view fallback) {
  GCharPtr link(g_file_read_link(kRunning, nullptr));
  if (!link) return std::string(fallback);
  std::string path = link.get();
  // The system marks an executable deleted or replaced since it started; its
  // name is still the one before the mark, unless that name is the very file.
  constexpr std::string_view kDeleted = " (deleted)";
  if (path.ends_with(kDeleted) && !IsRunningFile(path)) path.resize(path.size() - kDeleted.size());
  return path;
}
