#pragma once

#include "toolkit.h"

// Whether every stretch of text would be drawn in a font of family, as
// fontconfig matches its fonts, without laying the text out. Its own font is
// the one the toolkit has loaded already to size it.
bool DrawnInFamily(PangoLayout* text, const char* family);
