#pragma once

#include <string>

#include "toolkit.h"

// A single-line entry with a browse button, "TFileNameEdit" in layout
// descriptions. Its file name follows every change of the text, and the browse
// button sets both from the standard Open dialog. The file name is kept as
// bytes, so a picked name that is not UTF-8 survives; the text shows its
// display form. While the text is empty and the entry lacks the focus, the
// "text-hint" is drawn in it.
struct TFileNameEdit {
  GtkHBox parent;
  GtkEntry* entry;
  GtkButton* button;
  gchar* fileName;
  gchar* textHint;
  int tabOrder;
  gboolean hideDirectories;
  gboolean settingText;

  static GType Type();

  std::string FileName() const;
  void SetFileName(const char* fileName);
};

struct TFileNameEditClass {
  GtkHBoxClass parent;
};
