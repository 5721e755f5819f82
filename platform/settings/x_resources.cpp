#include "settings/x_resources.h"

#include <sys/utsname.h>

#include <cmath>
#include <cstdlib>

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

// HOME as Xlib takes it, read anew each time (GLib keeps the first it read).
std::string HomeFile(const std::string& name) {
  const char* home = std::getenv("HOME");
  return std::string(home ? home : g_get_home_dir()) + "/" + name;
}

// The per-host file, under the name of the host as uname gives it.
std::string HostFile() {
  const char* named = std::getenv("XENVIRONMENT");
  if (named) return named;
  utsname host{};
  uname(&host);
  return HomeFile(std::string(".Xdefaults-") + host.nodename);
}

// Xlib's order when a program first asks for a resource: a file that cannot
// be read adds nothing.
XrmDatabase PutTogether(const std::optional<std::string>& serverResources) {
  XrmDatabase database = serverResources ? XrmGetStringDatabase(serverResources->c_str())
                                         : XrmGetFileDatabase(HomeFile(".Xdefaults").c_str());
  XrmMergeDatabases(XrmGetFileDatabase(HostFile().c_str()), &database);
  return database;
}

}  // namespace

std::optional<double> XftDpiAmong(const std::optional<std::string>& serverResources) {
  XrmInitialize();
  XrmDatabase database = PutTogether(serverResources);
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

int XftUnits(double dpi) {
  const double units = 0.5 + PANGO_SCALE * dpi;
  // GDK casts to int, which C leaves undefined where the value does not fit;
  // the machine's instruction gives one all the same.
  if (units > -1.0 + G_MININT && units < 1.0 + G_MAXINT) return static_cast<int>(units);
#if defined(__x86_64__) || defined(__i386__)
  return G_MININT;
#else
  // Saturated, as AArch64 converts.
  if (std::isnan(units)) return 0;
  return units < 0 ? G_MININT : G_MAXINT;
#endif
}

std::optional<std::string> ServerResources(GdkDisplay* display) {
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  Atom type = None;
  int format = 0;
  unsigned long length = 0, left = 0;
  unsigned char* data = nullptr;
  // Where and as Xlib reads them once it has connected.
  XGetWindowProperty(xdisplay, RootWindow(xdisplay, 0), XA_RESOURCE_MANAGER, 0, 100000000L, False, XA_STRING, &type,
                     &format, &length, &left, &data);
  std::optional<std::string> resources;
  if (type == XA_STRING && format == 8 && data) resources.emplace(reinterpret_cast<const char*>(data), length);
  if (data) XFree(data);
  return resources;
}
