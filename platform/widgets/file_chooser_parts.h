#pragma once

#include "toolkit.h"

// Parts of GTK 2's file chooser dialog that the toolkit keeps private, found
// by their types and places; nullptr where the dialog has none.

// The part that takes the location key bindings ("location-popup").
GtkWidget* LocationBindingTarget(GtkWidget* dialog);

// The location field, where a file's name is typed.
GtkEntry* LocationField(GtkWidget* dialog);

// The button beside the path bar that shows the location field. It stays
// pressed while the field is hidden for recently used files or a search.
GtkToggleButton* LocationButton(GtkWidget* dialog);
