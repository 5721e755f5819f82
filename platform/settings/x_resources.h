#pragma once

#include <optional>
#include <string>

#include "toolkit.h"

// The font resolution, in dots per inch, that the X resources give as
// Xft.dpi, looked up as Xlib's XGetDefault looks it up and read as the toolkit
// reads it; none where they give none. The resources are those Xlib puts
// together for a program that connects now: the server's, given in the format
// xrdb keeps them in (none where the server keeps none, and then those of
// ~/.Xdefaults), with those of the file XENVIRONMENT names, or else of
// ~/.Xdefaults-HOSTNAME, over them.
std::optional<double> XftDpiAmong(const std::optional<std::string>& serverResources);

// The same from the resources Xlib put together when the program first asked
// for one, the ones the toolkit took its resolution from.
std::optional<double> XftDpiReadAtStart(GdkDisplay* display);

// A resolution in 1024ths of a dot per inch, as GDK makes gtk-xft-dpi of it:
// rounded, and converted to an int by this machine's conversion, which gives
// what it gives where the value does not fit.
int XftUnits(double dpi);

// The resources xrdb keeps on the display's server now, as Xlib reads them
// when it connects; none where it keeps none.
std::optional<std::string> ServerResources(GdkDisplay* display);
