#pragma once

#include "toolkit.h"

// A push button, "TButton" in layout descriptions, with a place in the tab order.
struct TButton {
  GtkButton parent;
  int tabOrder;

  static GType Type();
};

struct TButtonClass {
  GtkButtonClass parent;
};
