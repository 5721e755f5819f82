#pragma once

#include "toolkit.h"

// The top-level window of a form, named "TForm" in layout descriptions. Beyond
// GtkWindow's own properties it takes the designed screen position ("left",
// "top": where it opens), the client size ("client-width", "client-height"),
// the border style ("border-style": bsSizeable or bsSingle, a fixed size) and
// whether files may be dropped on it ("allow-drop-files"). A drop of local files
// emits "drop-files" with their paths, in the order given. The drag source
// is told the drop was refused when it names no local file, and while another
// window of the program holds the input, as a modal dialog does.
struct TFormWindow {
  GtkWindow parent;
  int left;
  int top;
  int clientWidth;
  int clientHeight;
  int borderStyle;
  gboolean allowDropFiles;

  static GType Type();
};

struct TFormWindowClass {
  GtkWindowClass parent;
};

enum TFormBorderStyle { bsSizeable, bsSingle };

// Keeps a shown window's top-left corner where it is, moving it only as far as
// its requested size needs to be wholly on the screen.
void KeepOnScreen(GtkWindow* window);
