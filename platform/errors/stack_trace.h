#pragma once

#include <cstdio>
#include <vector>

// Return addresses of the calling thread, innermost first.
using StackTrace = std::vector<void*>;

// The whole stack, or, given one of its return addresses, the part from that
// frame outwards.
StackTrace CaptureStackTrace(void* from = nullptr);
void WriteStackTrace(std::FILE* out, const StackTrace& trace);
