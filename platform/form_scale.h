#pragma once

#include <vector>

#include "toolkit.h"

// Layout descriptions give pixels for a screen of 96 dots per inch and the
// toolkit's default font. On any other setting a form grows by one factor,
// so that its texts, drawn larger, still show whole.

constexpr double kDesignDpi = 96;

// A text's size in pixels under the design's setting and under the present one.
struct TextSize {
  int width = 0, height = 0;
};
struct TextGrowth {
  TextSize designed, natural;
};

// The factor for every length of a description: the font resolution over 96
// (whole dots per inch; X servers derive it from millimetres and land a
// fraction off), or more where a text grew more, never below 1.
double LayoutScale(double dpi, const std::vector<TextGrowth>& texts);
int ScaleLength(int length, double factor);

// Scales the lengths the description gave the built window and the controls on
// its client area, for the font resolution and font the toolkit holds now.
void ScaleForm(GtkWindow* window);
