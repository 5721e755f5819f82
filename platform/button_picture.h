#pragma once

#include "toolkit.h"

// Gives button a stock picture at the largest of the theme's icon sizes whose
// picture, as GTK draws it, the button's room holds whole, so the picture
// grows with a grown layout; at least the size of a menu's pictures.
void SetGrowingPicture(GtkButton* button, const char* stockId);

// The room the picture at the smallest of those sizes needs, as GTK draws it.
GtkRequisition SmallestPicture(GtkButton* button);
