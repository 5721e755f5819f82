#pragma once

#include <cstdio>
#include <vector>

// Return addresses of the calling thread, innermost first, without the frame of
// CaptureStackTrace itself.
using StackTrace = std::vector<void*>;

StackTrace CaptureStackTrace();
void WriteStackTrace(std::FILE* out, const StackTrace& trace);
