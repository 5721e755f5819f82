#pragma once

#include "toolkit.h"

// Whether another widget's grab shadows widget, as a modal dialog's does the
// rest of the program: GTK then gives it no pointer or key input, and it
// takes no action either, however the action reaches it (a screen reader's
// press goes past the grab).
bool IsShadowedByGrab(GtkWidget* widget);
