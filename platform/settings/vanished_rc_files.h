#pragma once

#include <string>
#include <vector>

#include "toolkit.h"

// GTK 2 reads the gtkrc files again, when a desktop asks it to
// (_GTK_READ_RCFILES), only where one it read has been written since: one
// that has gone leaves its styles and settings in force, where a program
// started afresh has none of them. This makes GTK read them all again then,
// as it asks the window it watches for the scope.
class VanishedRcFiles {
 public:
  explicit VanishedRcFiles(GtkWidget* window);
  ~VanishedRcFiles();
  VanishedRcFiles(const VanishedRcFiles&) = delete;
  VanishedRcFiles& operator=(const VanishedRcFiles&) = delete;

 private:
  static gboolean Asked(GtkWidget* window, GdkEventClient* event, VanishedRcFiles* self);
  void Note();

  GtkWidget* window_;
  gulong handler_;
  // The default gtkrc files there were when GTK last read them.
  std::vector<std::string> present_;
};
