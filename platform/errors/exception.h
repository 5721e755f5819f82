#pragma once

#include <stdexcept>
#include <string>

#include "errors/stack_trace.h"

// An error that reaches the user: its message is shown, and where it was raised
// goes to the diagnostic log.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message);

  const StackTrace& RaisedAt() const { return trace_; }

 private:
  StackTrace trace_;
};

// Ends an action on purpose: logged, never shown.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
};
