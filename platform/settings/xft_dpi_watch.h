#pragma once

#include <optional>
#include <string>

#include "toolkit.h"

// Keeps the toolkit's font resolution (gtk-xft-dpi) while the program runs at
// the one a fresh start would take: Xft/DPI where the XSETTINGS manager serves
// it, otherwise Xft.dpi among the X resources, otherwise the one of the
// screen's size in millimetres, as it is now (`xrandr --dpi` changes it, and
// GTK says nothing). GTK 2 reads the resources only at start, and
// takes Xft/DPI dropped from XSETTINGS without saying so where other settings
// come or go with it. Once the program has set the value, GTK no longer reads
// XSETTINGS for it either: from then on, this watch follows both. Watches for
// the scope; made once the toolkit has made its settings, as the first window
// does.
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
  int Current() const;
  int ResourcesXftDpi() const;

  GdkScreen* screen_;
  GdkWindow* resourcesRoot_;
  // Where the screen's changes of size, in pixels or millimetres, are told.
  std::optional<int> screenChangeEvent_;
  GtkSettings* settings_;
  gulong settingHandler_ = 0;
  // Whether the resources on the server have changed since the program
  // connected, and those on it since: none where it keeps none.
  bool resourcesChanged_ = false;
  std::optional<std::string> resources_;
  guint pending_ = 0;
  // The value GTK last said it has: GTK may take another without saying so.
  int announced_ = 0;
};
