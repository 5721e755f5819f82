#pragma once

#include <string>
#include <string_view>

// The path of the running program's executable, whatever name it was started
// under; fallback only where the system does not tell it.
std::string ExecutablePath(std::string_view fallback);
