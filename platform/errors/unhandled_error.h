#pragma once

#include <string>
#include <string_view>

#include "toolkit.h"

// The text of the unhandled-error dialog for an error's message.
std::string ErrorDialogText(std::string message);

// The message as one line of the diagnostic log: control characters and the
// backslash written as C escapes, so a message cannot start a line of its own
// and every escape reads back one way. Other bytes are kept as they are.
std::string EscapeControlCharacters(std::string_view message);

// The application title: the executable's file name without directory and
// without its extension.
std::string ApplicationTitleFromPath(std::string_view executable);

// Shows the modal error dialog over parent (may be null) and reports whether
// the user chose to go on (OK) rather than to end the program.
bool RunErrorDialog(GtkWindow* parent, const std::string& title, const std::string& text);
