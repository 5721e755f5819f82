#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "toolkit.h"

// The integer that XSETTINGS data (a manager's _XSETTINGS_SETTINGS property)
// holds under name, read as GTK 2 reads it: none where it holds none under
// that name, or where GTK throws the whole of it away (cut short, a byte order
// it does not know, two settings of one name).
std::optional<int> XSettingsInteger(std::span<const unsigned char> data, std::string_view name);

// The integer the screen's XSETTINGS manager serves under name now; none
// without a manager.
std::optional<int> ServedXSettingsInteger(GdkScreen* screen, const char* name);
