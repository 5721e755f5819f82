#pragma once

#include "layout/control_contents.h"
#include "toolkit.h"

// Gives button a stock picture at the largest of the theme's icon sizes whose
// picture, as GTK draws it, the room inside the button holds whole, so the
// picture grows with a grown layout; at least the size of a menu's pictures.
void SetGrowingPicture(GtkButton* button, const char* stockId);

// The picture must show whole inside the button's frame: at least at the
// smallest of those sizes, as GTK draws it.
ShownContent PictureContent(GtkButton* button);
