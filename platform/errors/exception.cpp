#include "errors/exception.h"

// Out of line and never inlined, so that its return address is the place
// where the error was raised, and the trace starts there.
[[gnu::noinline]] Exception::Exception(const std::string& message)
    : std::runtime_error(message), trace_(CaptureStackTrace(__builtin_return_address(0))) {}
