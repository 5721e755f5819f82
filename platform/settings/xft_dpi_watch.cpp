#include "settings/xft_dpi_watch.h"

#include <string>

#include "settings/x_resources.h"
#include "settings/xsettings_value.h"

// After the toolkit's headers, whose names X's macros would take.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/randr.h>
#include <gdk/gdkx.h>

namespace {

// After the events already queued, so that GTK has taken what XSETTINGS sent
// (this watch sets the value only where GTK got it wrong), and before the
// layout that a change of settings brings (G_PRIORITY_HIGH_IDLE), which then
// sees the value set.
constexpr int kPriority = G_PRIORITY_HIGH_IDLE - 10;

constexpr const char* kSetting = "gtk-xft-dpi";

// Kept within the setting's range, as GTK keeps the values it reads.
int Valid(GtkSettings* settings, int xftDpi) {
  GParamSpec* pspec = g_object_class_find_property(G_OBJECT_GET_CLASS(settings), kSetting);
  GValue value = G_VALUE_INIT;
  g_value_init(&value, G_TYPE_INT);
  g_value_set_int(&value, xftDpi);
  g_param_value_validate(pspec, &value);
  return g_value_get_int(&value);
}

// The event RandR tells a change of the screen's size with, which GDK asks
// for; none without RandR.
std::optional<int> ScreenChangeEvent(GdkDisplay* display) {
  int opcode = 0, events = 0, errors = 0;
  if (!XQueryExtension(GDK_DISPLAY_XDISPLAY(display), "RANDR", &opcode, &events, &errors)) return std::nullopt;
  return events + RRScreenChangeNotify;
}

}  // namespace

XftDpiWatch::XftDpiWatch(GdkScreen* screen)
    : screen_(screen),
      // Where xrdb keeps the resources, and Xlib reads them.
      resourcesRoot_(gdk_screen_get_root_window(gdk_display_get_screen(gdk_screen_get_display(screen), 0))),
      screenChangeEvent_(ScreenChangeEvent(gdk_screen_get_display(screen))),
      settings_(gtk_settings_get_for_screen(screen)) {
  g_object_ref(settings_);
  announced_ = Current();
  // GTK says so where it takes a new value from XSETTINGS, and where a manager
  // that quits drops its settings, even while it no longer reads the value
  // there because the program has set it.
  settingHandler_ = g_signal_connect_swapped(settings_, "notify::gtk-xft-dpi", G_CALLBACK(+[](XftDpiWatch* self) {
                                               self->announced_ = self->Current();
                                               self->Schedule();
                                             }),
                                             this);
  gdk_window_set_events(resourcesRoot_, GdkEventMask(gdk_window_get_events(resourcesRoot_) | GDK_PROPERTY_CHANGE_MASK));
  // Every window's events: the XSETTINGS manager's window changes with the manager.
  gdk_window_add_filter(nullptr, Filter, this);
}

XftDpiWatch::~XftDpiWatch() {
  gdk_window_remove_filter(nullptr, Filter, this);
  g_signal_handler_disconnect(settings_, settingHandler_);
  g_object_unref(settings_);
  if (pending_) g_source_remove(pending_);
}

GdkFilterReturn XftDpiWatch::Filter(GdkXEvent* xevent, GdkEvent*, gpointer data) {
  auto* self = static_cast<XftDpiWatch*>(data);
  const XEvent& event = *static_cast<XEvent*>(xevent);
  GdkDisplay* display = gdk_screen_get_display(self->screen_);
  if (event.type == PropertyNotify) {
    if (event.xproperty.atom == XA_RESOURCE_MANAGER && event.xproperty.window == GDK_WINDOW_XID(self->resourcesRoot_)) {
      self->resources_ = ServerResources(display);
      self->resourcesChanged_ = true;
      self->Schedule();
    } else if (event.xproperty.atom == gdk_x11_get_xatom_by_name_for_display(display, "_XSETTINGS_SETTINGS")) {
      self->Schedule();
    }
  } else if (event.type == self->screenChangeEvent_) {
    // GDK takes the screen's new millimetres before the watch reads them.
    self->Schedule();
  } else if (event.type == ClientMessage &&
             event.xclient.message_type == gdk_x11_get_xatom_by_name_for_display(display, "MANAGER")) {
    // A manager takes over XSETTINGS, maybe from another.
    self->Schedule();
  }
  return GDK_FILTER_CONTINUE;
}

void XftDpiWatch::Schedule() {
  if (!pending_) pending_ = g_idle_add_full(kPriority, Run, this, nullptr);
}

gboolean XftDpiWatch::Run(gpointer data) {
  auto* self = static_cast<XftDpiWatch*>(data);
  self->pending_ = 0;
  self->Follow();
  return G_SOURCE_REMOVE;
}

void XftDpiWatch::Follow() {
  const std::optional<int> served = ServedXSettingsInteger(screen_, "Xft/DPI");
  const int wanted = Valid(settings_, served ? *served : ResourcesXftDpi());
  const int current = Current();
  if (wanted == current && current == announced_) return;
  g_signal_handler_block(settings_, settingHandler_);
  if (wanted != current) {
    g_object_set(settings_, kSetting, wanted, nullptr);
  } else {
    // GTK took it from XSETTINGS without saying so.
    g_object_notify(G_OBJECT(settings_), kSetting);
  }
  g_signal_handler_unblock(settings_, settingHandler_);
  announced_ = wanted;
}

int XftDpiWatch::Current() const {
  int xftDpi = 0;
  g_object_get(settings_, kSetting, &xftDpi, nullptr);
  return xftDpi;
}

int XftDpiWatch::ResourcesXftDpi() const {
  const std::optional<double> dpi =
      resourcesChanged_ ? XftDpiAmong(resources_) : XftDpiReadAtStart(gdk_screen_get_display(screen_));
  if (dpi) return XftUnits(*dpi);
  return XftUnits(gdk_screen_get_height(screen_) * 25.4 / gdk_screen_get_height_mm(screen_));
}
