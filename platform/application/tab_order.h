#pragma once

#include "toolkit.h"

// Controls carry a "tab-order"; their form moves keyboard focus through them in
// that order. Each control class installs the property under its own id.
void InstallTabOrderProperty(GObjectClass* controlClass, guint propertyId);

// The control's place in the tab order, or -1 for a widget that takes none.
int TabOrderOf(GtkWidget* widget);
