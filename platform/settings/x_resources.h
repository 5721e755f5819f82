#pragma once

#include <optional>
#include <string>

#include "toolkit.h"

// The font resolution, in dots per inch, that X resources (in the format xrdb
// keeps them in) give as Xft.dpi, looked up as Xlib's XGetDefault looks it up
// and read as the toolkit reads it; none where they give none.
std::optional<double> XftDpiAmong(const std::string& resources);

// The same from the resources Xlib read when the program connected to the
// display, the ones the toolkit took its resolution from.
std::optional<double> XftDpiReadAtStart(GdkDisplay* display);

// The resources xrdb keeps on the display's server now; empty where there are
// none.
std::string ServerResources(GdkDisplay* display);
