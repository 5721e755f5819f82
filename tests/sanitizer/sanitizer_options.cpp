// The sanitizers' settings for the test programs, built in so that a test run
// by hand gets them too.

// Full stacks for every allocation, so that the suppressions can tell the
// toolkit's leaks from ours.
extern "C" const char* __asan_default_options() {
  return "fast_unwind_on_malloc=0:detect_stack_use_after_return=1";
}

extern "C" const char* __lsan_default_options() { return "suppressions=" LEAK_SUPPRESSIONS ":print_suppressions=0"; }

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
