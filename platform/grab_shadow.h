#pragma once

#include "toolkit.h"

// Whether another window's grab shadows widget, as a modal dialog's does the
// rest of the program: GTK then gives it no pointer or key input, and it
// takes no action either, however the action reaches it (a screen reader's
// press goes past the grab). Grabs of widget's own window do not count, nor
// those of popups (menus, the lists of selectors, drags) unless they lie over
// another window's.
bool IsShadowedByGrab(GtkWidget* widget);

// While another window's grab shadows window (a modal dialog is up), none of
// its widgets can take the focus, which a screen reader could otherwise move
// there, raising the window over the dialog.
void WithholdFocusWhileShadowed(GtkWindow* window);
