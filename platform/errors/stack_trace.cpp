#include "errors/stack_trace.h"

#include <backtrace.h>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct FreeDeleter {
  void operator()(char* memory) const { std::free(memory); }
};

std::string Demangled(const char* name) {
  int status = -1;
  std::unique_ptr<char, FreeDeleter> demangled(abi::__cxa_demangle(name, nullptr, nullptr, &status));
  return status == 0 ? demangled.get() : name;
}

void IgnoreError(void*, const char*, int) {}

// Reading the debug information costs time and memory, so it waits for the
// first trace that is written; the state lives as long as the process.
backtrace_state* Symbols() {
  static backtrace_state* state = backtrace_create_state(nullptr, 1, IgnoreError, nullptr);
  return state;
}

struct Frame {
  std::string function;
  std::string file;
  int line = 0;
};

// The frame's function and source line, after those of the functions inlined
// into it, innermost first: empty where there is no debug information.
std::vector<Frame> SourceFrames(uintptr_t pc) {
  std::vector<Frame> frames;
  backtrace_pcinfo(
      Symbols(), pc,
      +[](void* data, uintptr_t, const char* file, int line, const char* function) {
        if (function) static_cast<std::vector<Frame>*>(data)->push_back({Demangled(function), file ? file : "", line});
        return 0;
      },
      IgnoreError, &frames);
  return frames;
}

struct Symbol {
  std::string name;
  uintptr_t start = 0;
};

// The function from the symbol table, static ones included; its name has the
// namespace and class the debug information may leave out.
Symbol SymbolAt(uintptr_t pc) {
  Symbol symbol;
  backtrace_syminfo(
      Symbols(), pc,
      +[](void* data, uintptr_t, const char* name, uintptr_t start, uintptr_t) {
        if (name) *static_cast<Symbol*>(data) = {Demangled(name), start};
      },
      IgnoreError, &symbol);
  return symbol;
}

}  // namespace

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

// One line per frame and per function inlined into it: address, function, and
// source file and line where debug information has them, else the offset into
// the function and the module.
void WriteStackTrace(std::FILE* out, const StackTrace& trace) {
  for (void* address : trace) {
    // A return address is the instruction after the call; the call is the
    // one before it.
    const uintptr_t call = reinterpret_cast<uintptr_t>(address) - 1;
    std::vector<Frame> frames = SourceFrames(call);
    const Symbol symbol = SymbolAt(call);
    if (!frames.empty()) {
      if (!symbol.name.empty()) frames.back().function = symbol.name;
      for (const Frame& frame : frames) {
        std::fprintf(out, "  %p  %s", address, frame.function.c_str());
        if (!frame.file.empty()) std::fprintf(out, " at %s:%d", frame.file.c_str(), frame.line);
        std::fputs(&frame == &frames.back() ? "\n" : " (inlined)\n", out);
      }
    } else {
      Dl_info info = {};
      dladdr(address, &info);
      const bool named = !symbol.name.empty();
      const uintptr_t start = named ? symbol.start : reinterpret_cast<uintptr_t>(info.dli_fbase);
      std::fprintf(out, "  %p  %s+0x%jx (%s)\n", address, named ? symbol.name.c_str() : "??",
                   static_cast<uintmax_t>(call + 1 - start), info.dli_fname ? info.dli_fname : "??");
    }
  }
  std::fflush(out);
}
