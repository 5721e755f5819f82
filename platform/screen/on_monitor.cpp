#include "screen/on_monitor.h"

#include <algorithm>

#include "screen/window_placement.h"

namespace {

// The monitor holding most of the window.
GdkRectangle MonitorOf(GdkWindow* shown) {
  GdkScreen* screen = gdk_window_get_screen(shown);
  GdkRectangle monitor;
  gdk_screen_get_monitor_geometry(screen, gdk_screen_get_monitor_at_window(screen, shown), &monitor);
  return monitor;
}

// A shown window as the window manager frames it: the frame where it stands,
// and the window's own size. GDK measures the frame from the window's size
// on the server, which runs ahead of the size GDK last heard of while a
// resize is under way: both are the server's here.
struct Framed {
  GdkRectangle frame;
  int width, height;

  int AddedWidth() const { return frame.width - width; }
  int AddedHeight() const { return frame.height - height; }
};

Framed FramedNow(GdkWindow* shown) {
  Framed framed{};
  gdk_window_get_frame_extents(shown, &framed.frame);
  gdk_window_get_geometry(shown, nullptr, nullptr, &framed.width, &framed.height, nullptr);
  return framed;
}

const char* const kPending = "on-monitor-pending";

// The size a window is to take on the monitor: a resizable one larger than
// the monitor, with its frame, shrinks to it as far as its contents let it;
// the others keep theirs.
GtkRequisition SizeOnMonitor(GtkWindow* window, const Framed& framed, const GdkRectangle& monitor) {
  if (!gtk_window_get_resizable(window)) return {framed.width, framed.height};
  GtkRequisition least;
  gtk_widget_size_request(GTK_WIDGET(window), &least);
  return {std::max(least.width, std::min(framed.width, monitor.width - framed.AddedWidth())),
          std::max(least.height, std::min(framed.height, monitor.height - framed.AddedHeight()))};
}

gboolean PlaceAfterScreenChange(gpointer data) {
  GtkWindow* window = GTK_WINDOW(data);
  g_object_set_data(G_OBJECT(window), kPending, nullptr);
  if (!gtk_widget_get_visible(GTK_WIDGET(window))) return G_SOURCE_REMOVE;
  GdkWindow* shown = gtk_widget_get_window(GTK_WIDGET(window));
  const Framed framed = FramedNow(shown);
  const GtkRequisition size = SizeOnMonitor(window, framed, MonitorOf(shown));
  if (size.width != framed.width || size.height != framed.height) gtk_window_resize(window, size.width, size.height);
  PlaceOnMonitor(window, size.width, size.height, true);
  return G_SOURCE_REMOVE;
}

// The screen's size and monitors come in several events: the window is placed
// once all have come, and before GTK sizes its windows anew.
void ScheduleAfterScreenChange(GtkWindow* window) {
  if (g_object_get_data(G_OBJECT(window), kPending)) return;
  g_idle_add_full(GTK_PRIORITY_RESIZE - 1, PlaceAfterScreenChange, g_object_ref(window), g_object_unref);
  g_object_set_data(G_OBJECT(window), kPending, GINT_TO_POINTER(TRUE));
}

}  // namespace

void PlaceOnMonitor(GtkWindow* window, int width, int height, bool screenChanged) {
  if (!gtk_widget_get_visible(GTK_WIDGET(window))) return;
  GdkWindow* shown = gtk_widget_get_window(GTK_WIDGET(window));
  const Framed framed = FramedNow(shown);
  const GdkPoint at = PlaceFrame(framed.frame, width + framed.AddedWidth(), height + framed.AddedHeight(),
                                 MonitorOf(shown), screenChanged);
  // With the north-west gravity GTK gives it, a window moves by its frame's corner.
  if (at.x != framed.frame.x || at.y != framed.frame.y) gtk_window_move(window, at.x, at.y);
}

void KeepOnMonitorAsScreenChanges(GtkWindow* window) {
  GdkScreen* screen = gtk_window_get_screen(window);
  for (const char* signal : {"size-changed", "monitors-changed"}) {
    g_signal_connect_object(screen, signal, G_CALLBACK(ScheduleAfterScreenChange), window, G_CONNECT_SWAPPED);
  }
}
