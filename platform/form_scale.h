#pragma once

#include <vector>

#include "control_fit.h"
#include "toolkit.h"

// On any other setting than the design's a form grows by one factor, so that
// its texts, drawn larger, still show whole.

// The factor for every length of a description: the font resolution over 96
// (whole dots per inch; X servers derive it from millimetres and land a
// fraction off), or more where a control needs more room for its grown text,
// never below 1. A control that asked for more than its designed size under
// the design's setting keeps that shortfall in proportion.
double LayoutScale(double dpi, const std::vector<ControlFit>& controls);
int ScaleLength(int length, double factor);

// Scales the lengths the description gave the built window and the controls on
// its client area, for the font resolution and font the toolkit holds now.
void ScaleForm(GtkWindow* window);
