#pragma once

#include <optional>
#include <string>

#include "toolkit.h"

// Runs GTK's Open dialog over parent, opened on fileName: in its folder with
// it selected when that folder can be opened and the name is not longer than
// a file's name may be, otherwise in the working directory with the whole
// name offered. Returns the path chosen, as bytes, or nothing when the dialog
// is cancelled.
std::optional<std::string> RunOpenDialog(GtkWindow* parent, const std::string& fileName);
