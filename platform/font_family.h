#pragma once

#include "toolkit.h"

// Whether every stretch of text would be drawn in a font of family, as Pango
// matches its fonts, without laying the text out.
bool DrawnInFamily(PangoLayout* text, const char* family);

// Asks Pango now for the fonts of the text's stretches with fonts of their
// own (a hint's italics), without waiting for them. Pango matches fonts on a
// thread of its own, one request after the other, each followed by a sort of
// every installed font (milliseconds where many fonts are installed): asked
// for while the caller works on, they are ready when the text is laid out,
// instead of queued behind the sorts then.
void RequestStretchFonts(PangoLayout* text);
