#pragma once

#include "toolkit.h"

// The contrast WCAG 2 asks of normal text against its background.
inline constexpr double kReadableContrast = 4.5;

// The contrast ratio of two colours as WCAG 2 defines it (relative luminance
// in sRGB), from 1 for equal luminance to 21 for black on white.
double ContrastRatio(const GdkColor& a, const GdkColor& b);

// A subdued colour made readable: faint itself where it has
// kReadableContrast against background, otherwise the nearest colour on the
// way from faint to text that has it, as a screen of 8 bits a channel shows
// it. Where none has, the colour on the way that reads best, which is faint
// itself where none reads better (a text colour equal to the background).
GdkColor ReadableColour(const GdkColor& faint, const GdkColor& text, const GdkColor& background);
