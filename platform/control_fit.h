#pragma once

#include <vector>

#include "toolkit.h"

// Layout descriptions give pixels for this resolution and the toolkit's
// default font: the design's setting.
constexpr double kDesignDpi = 96;

struct PixelSize {
  int width = 0, height = 0;
};

// One control on the client area: its size as the description gives it and
// as it asks to be now, and its largest text under the design's setting and
// now.
struct ControlFit {
  PixelSize designed, natural, textDesigned, textNatural;
};

// How each control on the window's client area fits, under the setting the
// toolkit holds now; designFont names the design's font.
std::vector<ControlFit> MeasureControls(GtkWindow* window, const char* designFont);
