#pragma once

#include "toolkit.h"

// On any other setting than the design's a form grows by one factor, so that
// its texts and pictures, drawn larger or in a theme's wider frames, still
// show whole.

// The factor for the font resolution alone: dpi over 96 (whole dots per inch;
// X servers derive it from millimetres and land a fraction off), never below 1.
double ResolutionScale(double dpi);
int ScaleLength(int length, double factor);

// Scales the lengths the description gave the built window and the controls
// on its client area by the resolution's factor, or by more where that
// leaves a control's text or picture cut under the toolkit's setting now.
// Under the design's setting (96 dpi, no theme and no gtkrc file, the default
// font, icon sizes and icon theme) it leaves them as they are without
// measuring.
void ScaleForm(GtkWindow* window);
