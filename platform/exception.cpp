#include "exception.h"

// Out of line, so the trace can leave out exactly this constructor's frame and
// start where the error was raised.
[[gnu::noinline]] Exception::Exception(const std::string& message)
    : std::runtime_error(message), trace_(CaptureStackTrace(1)) {}
