#pragma once

#include "toolkit.h"

// Where the top-left corner of a window's frame goes: the window with the
// border and title bar a window manager draws around it, where one does.
// shown is the frame where it stands; width and height, the size it is about
// to take. It stays where it is unless its size changes or the screen changed
// under it. Then it moves only as far as it must to be wholly on the monitor;
// on a monitor smaller than it, its top-left corner goes to the monitor's.
GdkPoint PlaceFrame(const GdkRectangle& shown, int width, int height, const GdkRectangle& monitor,
                    bool screenChanged);
