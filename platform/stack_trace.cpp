#include "stack_trace.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdlib>

StackTrace CaptureStackTrace(void* from) {
  void* frames[64];
  const int count = backtrace(frames, 64);
  StackTrace trace(frames, frames + count);
  // How many frames lie above the caller's depends on the build (a sanitizer
  // adds one), so the caller names where its part begins.
  const auto start = std::find(trace.begin(), trace.end(), from);
  if (start != trace.end()) trace.erase(trace.begin(), start);
  return trace;
}

// One line per frame: address, function and offset where the symbol is known
// (the program exports its own), and the module.
void WriteStackTrace(std::FILE* out, const StackTrace& trace) {
  for (void* address : trace) {
    Dl_info info = {};
    dladdr(address, &info);
    int status = -1;
    char* demangled = info.dli_sname ? abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status) : nullptr;
    const char* function = status == 0 ? demangled : info.dli_sname;
    const auto offset = static_cast<char*>(address) - static_cast<char*>(function ? info.dli_saddr : info.dli_fbase);
    std::fprintf(out, "  %p  %s+0x%tx (%s)\n", address, function ? function : "??", offset,
                 info.dli_fname ? info.dli_fname : "??");
    std::free(demangled);
  }
  std::fflush(out);
}
