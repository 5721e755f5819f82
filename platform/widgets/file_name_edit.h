#pragma once

#include <string>

#include "toolkit.h"

// A single-line entry with a browse button, "TFileNameEdit" in layout
// descriptions. Its file name follows every change of the text, and the browse
// button sets both from the standard Open dialog. The file name is kept as
// bytes, so a picked name that is not UTF-8 survives; the text shows its
// display form. The file name has no length limit, although GTK 2's entry
// shows at most 65534 characters of it. While the text is empty and the entry
// lacks the focus, the "text-hint" is drawn in it, in italics and the theme's
// grey for insensitive text, moved toward the text colour where that grey
// would not read (see ReadableColour); the layout measures the hint from the
// first time it is drawn. The action signal "browse" does what
// the browse button does, for a key to be bound to it. While another window's
// grab shadows the control (a modal dialog is up), browsing does nothing and
// the text changes only through SetFileName. A layout description reaches the
// entry and the button as the internal children "entry" and "button".
struct TFileNameEdit {
  GtkHBox parent;
  GtkEntry* entry;
  GtkButton* button;
  gchar* fileName;
  gchar* overlongName;
  gchar* overlongShown;
  gchar* textHint;
  int tabOrder;
  gboolean hideDirectories;
  gboolean settingText;
  gboolean hintDrawn;

  static GType Type();

  std::string FileName() const;
  void SetFileName(const char* fileName);
};

struct TFileNameEditClass {
  GtkHBoxClass parent;
};
