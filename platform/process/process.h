#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "errors/exception.h"

class EProcess : public Exception {
  using Exception::Exception;
};

struct TStrings : std::vector<std::string> {
  void Add(std::string item) { push_back(std::move(item)); }
};

// The first directory of pathVariable (split at ':', empty parts skipped) that
// holds an entry called name, joined with it. Whether the entry can be run is
// left to the start.
std::optional<std::string> ExeSearch(std::string_view name, const char* pathVariable);

// Notes which signals the program was started with ignored (under nohup, say),
// for its children to keep ignoring. SIGCHLD is the exception: reaping the
// children needs it, so an ignored SIGCHLD goes back to its default here and
// every child gets it at its default. Call it before the toolkit or anything
// else changes a disposition; until it is called, none counts as ignored.
void RecordSignalsIgnoredAtStart();

// Starts a program as an independent child: located on PATH, given the
// program's own name and the parameters as its argument vector, sharing the
// standard streams, environment and working directory. It gets no other
// descriptor and an empty signal mask. A signal ignored at start (SIGCHLD
// aside) is ignored in it too, unless this program has since handled that
// signal itself; every other signal is at its default, whatever this program
// does with it. Nobody waits for it, yet it is reaped when
// it ends.
class TProcess {
 public:
  std::string Executable;
  TStrings Parameters;

  // Throws EProcess when the program is not found, no process can be created,
  // or the located file cannot be run.
  void Execute();

  pid_t ProcessID() const { return processId_; }

 private:
  pid_t processId_ = 0;
};
