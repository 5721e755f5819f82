#pragma once

#include "toolkit.h"

// Layout descriptions give pixels for this resolution and the toolkit's
// default font: the design's setting.
constexpr double kDesignDpi = 96;
// The family the default font "Sans" is on most machines, and the design's;
// fontconfig may pick another for "Sans" (Noto Sans, where it is installed).
constexpr const char* kDesignFamily = "DejaVu Sans";

// How GTK places a text's logical box (its padding included) along one axis
// of the room it is drawn and clipped in: at (room - box) * align, rounded
// down, and where that is negative at the room's start unless centred.
struct Placement {
  int box, inkStart, inkSize;  // the ink begins inkStart from the box's start
  double align;
  bool centredWhenShort;
};

// The smallest room in which the ink lands whole; 0 where no room does.
int RoomForInk(const Placement& text);

// The factor the lengths of control must be scaled by, instead of the factor
// they have now, for all it shows to fit whole: at least factor. Allocates
// the control at its requested size to see the room each content gets.
double FactorToFit(GtkWidget* control, double factor);

// Whether every text of control would be drawn in the design's family just as
// it asks (DrawnInFamilyAsAsked); the texts are not laid out.
bool DrawnInDesignFont(GtkWidget* control);
