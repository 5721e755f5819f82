#pragma once

#include <vector>

#include "gobject_ptr.h"
#include "toolkit.h"

// What a control shows that must fit whole: a text, or a widget that needs a
// size (an entry, a picture).
struct ShownContent {
  // The text is drawn in this widget's allocation and clipped there; without
  // a text the widget itself must get at least the size least.
  GtkWidget* room = nullptr;
  GObjectPtr<PangoLayout> text;
  GtkRequisition least{0, 0};
  // Where the text's logical box sits in the room: at (room - box) * align,
  // the box being the text's logical size and the padding around it. Where
  // the room is too short, the box starts at the room's start, but a one-line
  // label's box stays centred across its height and starts above the room.
  float xalign = 0.5f, yalign = 0.5f;
  int xpad = 0, ypad = 0;
  // The text is clipped this far inside the room's edges, left and right,
  // top and bottom: an entry's frame around the window it draws its text in.
  int xinset = 0, yinset = 0;
  bool centredWhenShort = false;
};

using ContentsFunction = void (*)(GtkWidget* control, std::vector<ShownContent>& into);

// A control implements this interface to tell the layout what it shows. Its
// signal "contents-changed" tells that it shows more than it did when last
// asked (see ContentsChanged).
struct ShowsContentsIface {
  GTypeInterface parent;
  ContentsFunction contents;
};

GType ShowsContentsType();

// Gives a control type the interface, telling what it shows by contents.
void AddShowsContents(GType type, ContentsFunction contents);

// Everything control shows; nothing for a widget without the interface.
std::vector<ShownContent> ContentsOf(GtkWidget* control);

// Tells the layout that control now shows contents it left out before: a
// text drawn only later, in a font of its own that measuring would otherwise
// have to load before the window shows.
void ContentsChanged(GtkWidget* control);

// A widget that must get at least the given size.
ShownContent WholeWidget(GtkWidget* widget, GtkRequisition least);

// The text of a one-line label.
ShownContent LabelText(GtkLabel* label);
