#include "stack_trace.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdlib>

[[gnu::noinline]] StackTrace CaptureStackTrace(int skip) {
  void* frames[64];
  const int count = backtrace(frames, 64);
  const int first = 1 + skip;
  if (count <= first) return {};
  return StackTrace(frames + first, frames + count);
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
