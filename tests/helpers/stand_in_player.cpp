// Stands in for the media player in tests: records what it was started with
// into $STAND_IN_RECORD/<pid>, then uses its terminal as the real player does
// if $STAND_IN_TERMINAL says how: "set" sets it up for its keys, "read" waits
// for a key; then lingers $STAND_IN_SECONDS seconds if set.
//   <pid>.args    the argument vector, each element followed by a NUL byte
//   <pid>.fds     the open descriptors, one per line: number, access (r, w or
//                 rw) and target
//   <pid>.status  its parent, blocked and ignored signals (from /proc)
#include <dirent.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

void WriteRecord(const std::string& directory, const std::string& name, const std::string& content) {
  // Renamed into place, so a test that sees the file sees all of it.
  const std::string path = directory + "/" + name;
  const std::string partial = path + ".partial";
  std::ofstream(partial, std::ios::binary) << content;
  std::rename(partial.c_str(), path.c_str());
}

// What the descriptor was opened for: a standard stream opened the wrong way
// fails only when the player first uses it.
const char* Access(int fd) {
  switch (fcntl(fd, F_GETFL) & O_ACCMODE) {
    case O_RDONLY: return "r";
    case O_WRONLY: return "w";
    case O_RDWR: return "rw";
    default: return "?";
  }
}

std::string OpenDescriptors() {
  std::ostringstream out;
  DIR* fds = opendir("/proc/self/fd");
  const int own = dirfd(fds);
  while (dirent* entry = readdir(fds)) {
    if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own) continue;
    char target[4096] = {};
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    if (readlink(link.c_str(), target, sizeof target - 1) < 0) target[0] = '?';
    out << entry->d_name << ' ' << Access(std::atoi(entry->d_name)) << ' ' << target << '\n';
  }
  closedir(fds);
  return out.str();
}

std::string SignalStatus() {
  std::ifstream status("/proc/self/status");
  std::ostringstream out;
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("PPid:", 0) == 0 || line.rfind("SigBlk:", 0) == 0 || line.rfind("SigIgn:", 0) == 0) {
      out << line << '\n';
    }
  }
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  const char* directory = std::getenv("STAND_IN_RECORD");
  if (!directory) return 2;
  std::string args;
  for (int i = 0; i < argc; ++i) args.append(argv[i]).push_back('\0');
  const std::string pid = std::to_string(getpid());
  // Descriptors first: the records themselves open files.
  const std::string fds = OpenDescriptors();
  WriteRecord(directory, pid + ".fds", fds);
  WriteRecord(directory, pid + ".status", SignalStatus());
  WriteRecord(directory, pid + ".args", args);
  // From a background job, the terminal stops the process here until the job
  // is brought to the foreground.
  const std::string terminal = std::getenv("STAND_IN_TERMINAL") ? std::getenv("STAND_IN_TERMINAL") : "";
  termios settings;
  if (terminal == "set" && tcgetattr(STDIN_FILENO, &settings) == 0) tcsetattr(STDIN_FILENO, TCSANOW, &settings);
  char key;
  if (terminal == "read") (void)!read(STDIN_FILENO, &key, 1);
  if (const char* seconds = std::getenv("STAND_IN_SECONDS")) sleep(std::atoi(seconds));
  return 0;
}
