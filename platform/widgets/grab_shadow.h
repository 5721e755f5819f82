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

// For its scope, the widgets of window whose focus a dialog's grab withholds
// may take it again. A focusable button keeps room for its focus line, so a
// layout measured in this scope is the one the window has without a dialog.
class FocusAsUnshadowed {
 public:
  explicit FocusAsUnshadowed(GtkWindow* window);
  ~FocusAsUnshadowed();
  FocusAsUnshadowed(const FocusAsUnshadowed&) = delete;
  FocusAsUnshadowed& operator=(const FocusAsUnshadowed&) = delete;

 private:
  GtkWidget* window_;
  bool shadowed_;
};
