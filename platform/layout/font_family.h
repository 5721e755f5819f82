#pragma once

#include "toolkit.h"

// Whether every stretch of text would be drawn just as it asks, in a font of
// family: at the size, slant and weight it asks for, neither transformed nor
// emboldened, as Pango matches its fonts after fontconfig's rules. The text is
// not laid out.
bool DrawnInFamilyAsAsked(PangoLayout* text, const char* family);
