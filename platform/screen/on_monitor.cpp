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
// and the widths the frame adds to the window. GDK measures the frame from
// the window's size on the server, which runs ahead of the size GDK last
// heard of while a resize is under way: both are the server's here.
struct Framed {
  GdkRectangle frame;
  int addedWidth, addedHeight;
};

Framed FramedNow(GdkWindow* shown) {
  GdkRectangle frame;
  gdk_window_get_frame_extents(shown, &frame);
  int width = 0, height = 0;
  gdk_window_get_geometry(shown, nullptr, nullptr, &width, &height, nullptr);
  return {frame, frame.width - width, frame.height - height};
}

const char* const kPending = "on-monitor-pending";

gboolean PlaceAfterScreenChange(gpointer data) {
  GtkWindow* window = GTK_WINDOW(data);
  g_object_set_data(G_OBJECT(window), kPending, nullptr);
  if (!gtk_widget_get_visible(GTK_WIDGET(window))) return G_SOURCE_REMOVE;
  GdkWindow* shown = gtk_widget_get_window(GTK_WIDGET(window));
  const GdkRectangle monitor = MonitorOf(shown);
  const Framed framed = FramedNow(shown);
  int width = gdk_window_get_width(shown), height = gdk_window_get_height(shown);
  if (gtk_window_get_resizable(window)) {
    GtkRequisition least;
    gtk_widget_size_request(GTK_WIDGET(window), &least);
    width = std::max(least.width, std::min(width, monitor.width - framed.addedWidth));
    height = std::max(least.height, std::min(height, monitor.height - framed.addedHeight));
    if (width != gdk_window_get_width(shown) || height != gdk_window_get_height(shown)) {
      gtk_window_resize(window, width, height);
    }
  }
  PlaceOnMonitor(window, width, height, true);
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
  const GdkPoint at = PlaceFrame(framed.frame, width + framed.addedWidth, height + framed.addedHeight,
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
