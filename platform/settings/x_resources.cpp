#include "settings/x_resources.h"

// After the toolkit's headers, whose names X's macros would take.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <gdk/gdkx.h>

namespace {

// g_strtod, as GTK reads it: the C decimal point and the locale's both count.
std::optional<double> ReadDpi(const char* value) {
  if (!value) return std::nullopt;
  char* end = nullptr;
  const double dpi = g_strtod(value, &end);
  if (end == value) return std::nullopt;
  return dpi;
}

}  // namespace

std::optional<double> XftDpiAmong(const std::string& resources) {
  XrmInitialize();
  XrmDatabase database = XrmGetStringDatabase(resources.c_str());
  if (!database) return std::nullopt;
  char* type = nullptr;
  XrmValue value{};
  // The names and classes XGetDefault(display, "Xft", "dpi") asks for.
  const std::optional<double> dpi =
      XrmGetResource(database, "Xft.dpi", "Program.Name", &type, &value) ? ReadDpi(value.addr) : std::nullopt;
  XrmDestroyDatabase(database);
  return dpi;
}

std::optional<double> XftDpiReadAtStart(GdkDisplay* display) {
  return ReadDpi(XGetDefault(GDK_DISPLAY_XDISPLAY(display), "Xft", "dpi"));
}

std::string ServerResources(GdkDisplay* display) {
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  Atom type = None;
  int format = 0;
  unsigned long length = 0, left = 0;
  unsigned char* data = nullptr;
  // Where and as Xlib reads them once it has connected.
  XGetWindowProperty(xdisplay, RootWindow(xdisplay, 0), XA_RESOURCE_MANAGER, 0, 100000000L, False, XA_STRING, &type,
                     &format, &length, &left, &data);
  std::string resources;
  if (type == XA_STRING && format == 8 && data) resources.assign(reinterpret_cast<const char*>(data), length);
  if (data) XFree(data);
  return resources;
}
