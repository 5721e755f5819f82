/*
 * Checks the text that WriteStackTrace prints, both for traces carried by caught exceptions and
 * for a bare code address. The helpers throw at known places and return the trace; Written turns
 * it into a string for matching. Addresses and line numbers change with the build, so the patterns
 * fix only their form.
 */
#include "errors/stack_trace.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "errors/exception.h"
#include "process/process.h"
#include "toolkit.h"
#include "test_support.h"

[[gnu::noinline]] StackTrace RaiseInExternalFunction() {
  try {
    throw Exception("external");
  } catch (const Exception& e) {
    return e.RaisedAt();
  }
}

namespace {

// Internal linkage puts "(anonymous namespace)::" before the printed name, and noinline keeps the
// function a frame of its own.
[[gnu::noinline]] StackTrace RaiseInInternalFunction() {
  try {
    throw Exception("internal");
  } catch (const Exception& e) {
    return e.RaisedAt();
  }
}

StackTrace RaiseInLauncher() {
  TempDir dir;
  // PATH holds nothing but an empty directory, so mplayer is not found even on a machine that has
  // it, and Execute throws.
  ScopedEnv path{"PATH", dir.Path()};
  try {
    TProcess process;
    process.Executable = "mplayer";
    process.Execute();
  } catch (const Exception& e) {
    return e.RaisedAt();
  }
  // Reached only if nothing was thrown; the test rejects an empty trace.
  return {};
}

std::string Written(const StackTrace& trace) {
  char* text = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  WriteStackTrace(out, trace);
  // The buffer and its size are final only after the stream is closed, so closing comes before
  // reading. The buffer is then the caller's to free.
  std::fclose(out);
  std::string written(text, size);
  std::free(text);
  return written;
}

TEST(WriteStackTrace, NamesTheRaisingFunctionWithItsSourceLine) {
  const struct {
    StackTrace trace;
    const char* frame;
  } cases[] = {
      {RaiseInExternalFunction(), "^  0x[0-9a-f]+  RaiseInExternalFunction\\(\\) at [^\n]*/stack_trace_test\\.cpp:[1-9]"},
      {RaiseInInternalFunction(),
       "^  0x[0-9a-f]+  \\(anonymous namespace\\)::RaiseInInternalFunction\\(\\) at [^\n]*/stack_trace_test\\.cpp:[1-9]"},
      // Unoptimised, the error's inherited constructor is a frame of its own
      // before the launcher's; optimised, the raising part may be split off
      // as a clone.
      {RaiseInLauncher(),
       "(^|\n)  0x[0-9a-f]+  TProcess::Execute\\(\\)( \\[clone [.a-z0-9]+\\])? at [^\n]*/platform/process/process\\.cpp:[1-9]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    ASSERT_FALSE(c.trace.empty());
    const std::string written = Written(c.trace);
    EXPECT_THAT(written, testing::ContainsRegex(c.frame)) << written;
  }
}

TEST(WriteStackTrace, FramesWithoutDebugInformationNameTheirSymbolAndModule) {
  // GTK comes without its debug information.
  const auto inGtkMain = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(&gtk_main) + 1);
  // An address one byte into the function has to print as offset 0x1, and the pattern must match
  // the whole output, a single line.
  EXPECT_THAT(Written({inGtkMain}), testing::MatchesRegex("  0x[0-9a-f]+  gtk_main\\+0x1 \\([^\n]*/libgtk-x11-2\\.0\\.so[^\n]*\\)\n"));
}

}  // namespace
