#pragma once

#include <optional>
#include <string>

#include "toolkit.h"

// Keeps the toolkit's font resolution (gtk-xft-dpi) while the program runs at
// the one a fresh start would take: Xft/DPI where the XSETTINGS manager serves
// it, otherwise Xft.dpi among the X resources, otherwise the one of the
// screen's size in millimetres. GTK 2 reads the resources only at start, and
// misses Xft/DPI dropped from XSETTINGS where other settings come or go with
// it. Once the program has set the value, GTK no longer reads XSETTINGS for it
// either: from then on, this watch follows both. Watches for the scope.
class XftDpiWatch {
 public:
  explicit XftDpiWatch(GdkScreen* screen);
  ~XftDpiWatch();
  XftDpiWatch(const XftDpiWatch&) = delete;
  XftDpiWatch& operator=(const XftDpiWatch&) = delete;

 private:
  static GdkFilterReturn Filter(GdkXEvent* xevent, GdkEvent*, gpointer self);
  static gboolean Run(gpointer self);
  void Schedule();
  void Follow();
  int ResourcesXftDpi() const;

  GdkScreen* screen_;
  GdkWindow* resourcesRoot_;
  GtkSettings* settings_;
  gulong settingHandler_ = 0;
  // Those on the server since they last changed; unset until they do.
  std::optional<std::string> resources_;
  guint pending_ = 0;
};
