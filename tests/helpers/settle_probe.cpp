// A GTK module for the end-to-end tests: loaded into the real program with
// GTK_MODULES, it deletes the property _QUORVANE_SETTLE from a window of the
// program once the program has settled after the property was set: it has
// handled every event and idle task ahead of the lowest priority, the X
// server has carried out all it asked, and no event waits; where the
// property is 2, the Open dialog has also loaded its folder. A test sets the
// property and waits for it to go, rather than for a quiet while.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xatom.h>

#include "folder_loads.h"

namespace {

Atom settle = 0;

struct Asked {
  Window window;
  bool folder;
};

gboolean Answer(gpointer data) {
  const auto* asked = static_cast<Asked*>(data);
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  XSync(display, False);
  // What the server sent back meanwhile is handled first.
  if (XPending(display)) return G_SOURCE_CONTINUE;
  // A folder comes in from the chooser's threads, not as an event; looked at
  // again a little later rather than in a busy loop.
  if (asked->folder && !FolderLoaded()) {
    g_timeout_add_full(G_PRIORITY_LOW, 20, [](gpointer asked) {
      g_idle_add_full(G_PRIORITY_LOW, Answer, asked, nullptr);
      return G_SOURCE_REMOVE;
    }, data, nullptr);
    return G_SOURCE_REMOVE;
  }
  gdk_error_trap_push();
  XDeleteProperty(display, asked->window, settle);
  XSync(display, False);
  gdk_error_trap_pop();
  delete asked;
  return G_SOURCE_REMOVE;
}

GdkFilterReturn OnEvent(GdkXEvent* native, GdkEvent*, gpointer) {
  const XEvent* event = static_cast<XEvent*>(native);
  if (event->type != PropertyNotify || event->xproperty.atom != settle || event->xproperty.state != PropertyNewValue) {
    return GDK_FILTER_CONTINUE;
  }
  Display* display = event->xproperty.display;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  gdk_error_trap_push();
  XGetWindowProperty(display, event->xproperty.window, settle, 0, 1, False, XA_INTEGER, &type, &format, &count, &left,
                     &data);
  gdk_error_trap_pop();
  const bool folder = data && format == 32 && count == 1 && *reinterpret_cast<long*>(data) == 2;
  if (data) XFree(data);
  g_idle_add_full(G_PRIORITY_LOW, Answer, new Asked{event->xproperty.window, folder}, nullptr);
  return GDK_FILTER_CONTINUE;
}

}  // namespace

extern "C" G_MODULE_EXPORT void gtk_module_init(gint*, gchar***) {
  settle = gdk_x11_get_xatom_by_name("_QUORVANE_SETTLE");
  gdk_window_add_filter(nullptr, OnEvent, nullptr);
  WatchFolderLoads();
}
