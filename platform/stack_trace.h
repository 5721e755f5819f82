#pragma once

#include <cstdio>
#include <vector>

// Return addresses of the calling thread, innermost first, without the frame of
// CaptureStackTrace itself and the skip frames below it.
using StackTrace = std::vector<void*>;

StackTrace CaptureStackTrace(int skip = 0);
void WriteStackTrace(std::FILE* out, const StackTrace& trace);
