#pragma once

#include "toolkit.h"

// Moves a shown window as PlaceFrame says, for the size width x height it is
// about to take, on the monitor it stands on, counting the frame and title
// bar a window manager draws around it.
void PlaceOnMonitor(GtkWindow* window, int width, int height, bool screenChanged);

// Brings a window that keeps its own size, a dialog say, wholly onto the
// monitor it stands on after every change of the screen's size or monitors,
// for as long as it lives; a resizable one larger than that monitor shrinks
// to it first, as far as its contents let it.
void KeepOnMonitorAsScreenChanges(GtkWindow* window);
