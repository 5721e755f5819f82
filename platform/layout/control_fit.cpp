#include "layout/control_fit.h"

#include <algorithm>
#include <cmath>

#include "layout/control_contents.h"
#include "layout/font_family.h"

namespace {

// A length along one axis of a box.
struct Axis {
  int GtkAllocation::*length;
  int GtkRequisition::*requested;
  float ShownContent::*align;
  int ShownContent::*pad;
  int PangoRectangle::*start;
  int PangoRectangle::*extent;
  int ShownContent::*inset;
  bool vertical;
};
constexpr Axis kAxes[] = {
    {&GtkAllocation::width, &GtkRequisition::width, &ShownContent::xalign, &ShownContent::xpad, &PangoRectangle::x,
     &PangoRectangle::width, &ShownContent::xinset, false},
    {&GtkAllocation::height, &GtkRequisition::height, &ShownContent::yalign, &ShownContent::ypad,
     &PangoRectangle::y, &PangoRectangle::height, &ShownContent::yinset, true},
};

bool InkFits(int room, const Placement& text) {
  int offset = static_cast<int>(std::floor((room - text.box) * text.align));
  if (!text.centredWhenShort) offset = std::max(0, offset);
  return offset + text.inkStart >= 0 && offset + text.inkStart + text.inkSize <= room;
}

// The room the content needs along the axis.
int Needed(const ShownContent& content, const Axis& axis) {
  if (!content.text) return content.least.*axis.requested;
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(content.text.get(), &ink, &logical);
  const int pad = content.*axis.pad;
  return RoomForInk({logical.*axis.extent + 2 * pad, ink.*axis.start - logical.*axis.start + pad, ink.*axis.extent,
                     content.*axis.align, content.centredWhenShort && axis.vertical});
}

// The length along the axis that the layout gives the nearest of the room's
// parents up to the control; 0 for none. The room's own request is the
// toolkit's (a list's face asks for its widest item).
int LaidOutLength(GtkWidget* room, GtkWidget* control, const Axis& axis) {
  for (GtkWidget* widget = room == control ? room : gtk_widget_get_parent(room);;
       widget = gtk_widget_get_parent(widget)) {
    GtkRequisition size{-1, -1};
    gtk_widget_get_size_request(widget, &size.width, &size.height);
    const int length = size.*axis.requested;
    if (length > 0) return length;
    if (widget == control) return 0;
  }
}

}  // namespace

int RoomForInk(const Placement& text) {
  // Past this a larger room moves the ink no further from the edge it crosses.
  const int limit = 2 * (std::max(text.box, text.inkSize) + std::abs(text.inkStart)) + 2;
  for (int room = std::max(1, text.inkSize); room <= limit; ++room) {
    if (InkFits(room, text)) return room;
  }
  return 0;
}

double FactorToFit(GtkWidget* control, double factor) {
  // Where nothing else makes the toolkit lay the window out again (the
  // factor stays), the control goes back to its place.
  GtkAllocation placed = control->allocation;
  GtkRequisition requested;
  gtk_widget_size_request(control, &requested);
  GtkAllocation allocation{0, 0, requested.width, requested.height};
  gtk_widget_size_allocate(control, &allocation);
  double fitting = factor;
  for (const ShownContent& content : ContentsOf(control)) {
    for (const Axis& axis : kAxes) {
      const int room = content.room->allocation.*axis.length - 2 * content.*axis.inset;
      const int needed = Needed(content, axis);
      const int laidOut = LaidOutLength(content.room, control, axis);
      // What the layout gives around the room stays as it grows.
      if (needed > room && laidOut > 0) fitting = std::max(fitting, factor * (laidOut + needed - room) / laidOut);
    }
  }
  gtk_widget_size_allocate(control, &placed);
  return fitting;
}

bool DrawnInDesignFont(GtkWidget* control) {
  for (const ShownContent& content : ContentsOf(control)) {
    if (content.text && !DrawnInFamilyAsAsked(content.text.get(), kDesignFamily)) return false;
  }
  return true;
}
