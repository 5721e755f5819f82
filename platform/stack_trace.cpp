#include "stack_trace.h"

#include <execinfo.h>
#include <unistd.h>

StackTrace CaptureStackTrace() {
  void* frames[64];
  const int count = backtrace(frames, 64);
  if (count <= 1) return {};
  return StackTrace(frames + 1, frames + count);
}

void WriteStackTrace(std::FILE* out, const StackTrace& trace) {
  // backtrace_symbols_fd allocates nothing, so it still works when memory is short.
  std::fflush(out);
  backtrace_symbols_fd(trace.data(), static_cast<int>(trace.size()), fileno(out));
}
