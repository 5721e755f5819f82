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

// Places a shown window once it is laid out anew, screenChanged where the
// screen's size or monitors changed since it last was: it moves only where
// the size it asks for differs from the one it has, or the screen changed,
// and then as little as the monitor it stands on needs (see PlaceFrame). The
// size asked for is the one it takes where its border style is bsSingle.
void KeepOnMonitor(GtkWindow* window, bool screenChanged);
