#include "settings_watch.h"

#include <string>

namespace {

constexpr const char* kWatched[] = {"gtk-xft-dpi", "gtk-font-name", "gtk-theme-name", "gtk-icon-theme-name",
                                    "gtk-icon-sizes"};

// After the event that brought the settings and the other events already
// queued, but before the toolkit sizes and draws the widgets anew: the window
// takes its new size once and is drawn once.
constexpr int kPriority = G_PRIORITY_HIGH_IDLE;

}  // namespace

SettingsWatch::SettingsWatch(GtkWidget* widget, std::function<void()> changed)
    : changed_(std::move(changed)), widget_(widget), settings_(gtk_widget_get_settings(widget)) {
  g_object_ref(settings_);
  for (const char* name : kWatched) {
    const std::string signal = std::string("notify::") + name;
    settingsHandlers_.push_back(g_signal_connect_swapped(settings_, signal.c_str(), G_CALLBACK(Changed), this));
  }
  // GTK reads the gtkrc files again when a desktop asks it to, and styles
  // every widget anew.
  widgetHandlers_.push_back(g_signal_connect(widget, "style-set", G_CALLBACK(StyleSet), this));
  widgetHandlers_.push_back(g_signal_connect_swapped(widget, "destroy", G_CALLBACK(+[](SettingsWatch* self) {
                                                       self->Stop();
                                                     }),
                                                     this));
}

SettingsWatch::~SettingsWatch() {
  Stop();
  g_object_unref(settings_);
}

void SettingsWatch::WatchContents(GtkWidget* control) {
  controlHandlers_.emplace_back(control,
                                g_signal_connect_swapped(control, "contents-changed", G_CALLBACK(Changed), this));
}

void SettingsWatch::Changed(SettingsWatch* self) {
  if (!self->pending_) self->pending_ = g_idle_add_full(kPriority, Run, self, nullptr);
}

// The first style a widget gets is no change.
void SettingsWatch::StyleSet(GtkWidget*, GtkStyle* previous, SettingsWatch* self) {
  if (previous) Changed(self);
}

gboolean SettingsWatch::Run(gpointer data) {
  auto* self = static_cast<SettingsWatch*>(data);
  self->pending_ = 0;
  self->changed_();
  return G_SOURCE_REMOVE;
}

void SettingsWatch::Stop() {
  for (gulong handler : settingsHandlers_) g_signal_handler_disconnect(settings_, handler);
  settingsHandlers_.clear();
  for (auto [control, handler] : controlHandlers_) g_signal_handler_disconnect(control, handler);
  controlHandlers_.clear();
  if (widget_) {
    for (gulong handler : widgetHandlers_) g_signal_handler_disconnect(widget_, handler);
    widgetHandlers_.clear();
    widget_ = nullptr;
  }
  if (pending_) g_source_remove(pending_);
  pending_ = 0;
}
