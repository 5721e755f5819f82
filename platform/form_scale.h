#pragma once

#include <vector>

#include "toolkit.h"

// Layout descriptions give pixels for a screen of 96 dots per inch and the
// toolkit's default font. On any other setting a form grows by one factor,
// so that its texts, drawn larger, still show whole.

constexpr double kDesignDpi = 96;

struct PixelSize {
  int width = 0, height = 0;
};

// One control on the client area: its size as the description gives it and
// as it asks to be now, and its largest text under the design's setting and
// now. A control that asked for more than its designed size under the
// design's setting keeps that shortfall in proportion.
struct ControlFit {
  PixelSize designed, natural, textDesigned, textNatural;
};

// The factor for every length of a description: the font resolution over 96
// (whole dots per inch; X servers derive it from millimetres and land a
// fraction off), or more where a control needs more, never below 1.
double LayoutScale(double dpi, const std::vector<ControlFit>& controls);
int ScaleLength(int length, double factor);

// Scales the lengths the description gave the built window and the controls on
// its client area, for the font resolution and font the toolkit holds now.
void ScaleForm(GtkWindow* window);
