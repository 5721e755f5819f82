#pragma once

#include "toolkit.h"

// Whether every stretch of text would be drawn in a font of family, as Pango
// matches its fonts, without laying the text out.
bool DrawnInFamily(PangoLayout* text, const char* family);
