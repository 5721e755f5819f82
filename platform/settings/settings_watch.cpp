#include "settings/settings_watch.h"

#include <algorithm>
#include <utility>

namespace {

constexpr const char* kWatched[] = {"gtk-xft-dpi", "gtk-font-name", "gtk-theme-name", "gtk-icon-theme-name",
                                    "gtk-icon-sizes"};

// After the event that brought the settings, the other events already queued
// and the toolkit's own restyling after a new icon theme (until then it hands
// out the old theme's pictures), but before it sizes and draws the widgets
// anew: the window takes its new size once and is drawn once.
constexpr int kPriority = GTK_PRIORITY_RESIZE - 1;

}  // namespace

SettingsWatch::SettingsWatch(GtkWidget* widget, std::function<void(bool screenChanged)> changed)
    : changed_(std::move(changed)),
      widget_(widget),
      settings_(gtk_widget_get_settings(widget)),
      screen_(gtk_widget_get_screen(widget)),
      unannounced_(settings_),
      rcFiles_(widget) {
  g_object_ref(settings_);
  settingsHandlers_.push_back(g_signal_connect(settings_, "notify", G_CALLBACK(Announced), this));
  // Monitors may change within a screen of the same size, as when one is turned.
  for (const char* signal : {"size-changed", "monitors-changed"}) {
    screenHandlers_.push_back(g_signal_connect_swapped(screen_, signal, G_CALLBACK(ScreenChanged), this));
  }
  // GTK reads the gtkrc files again when a desktop asks it to, and styles
  // every widget anew: a style for one class of controls changes theirs
  // alone, also those of the controls' own parts.
  styleHook_ = g_signal_add_emission_hook(g_signal_lookup("style-set", GTK_TYPE_WIDGET), 0, StyleSet, this, nullptr);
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

void SettingsWatch::Announced(GtkSettings*, GParamSpec* pspec, SettingsWatch* self) {
  self->unannounced_.AnnounceWith(pspec->name);
  if (std::ranges::any_of(kWatched, [&](const char* name) { return g_strcmp0(name, pspec->name) == 0; })) {
    Changed(self);
  }
}

// The first style a widget gets is no change.
gboolean SettingsWatch::StyleSet(GSignalInvocationHint*, guint count, const GValue* values, gpointer data) {
  auto* self = static_cast<SettingsWatch*>(data);
  GtkWidget* widget = GTK_WIDGET(g_value_get_object(&values[0]));
  const bool restyled = count > 1 && g_value_get_object(&values[1]);
  if (restyled && self->widget_ && gtk_widget_get_toplevel(widget) == self->widget_) Changed(self);
  return TRUE;
}

void SettingsWatch::ScreenChanged(SettingsWatch* self) {
  self->screenChanged_ = true;
  Changed(self);
}

gboolean SettingsWatch::Run(gpointer data) {
  auto* self = static_cast<SettingsWatch*>(data);
  self->pending_ = 0;
  self->changed_(std::exchange(self->screenChanged_, false));
  return G_SOURCE_REMOVE;
}

void SettingsWatch::Stop() {
  for (gulong handler : settingsHandlers_) g_signal_handler_disconnect(settings_, handler);
  settingsHandlers_.clear();
  for (gulong handler : screenHandlers_) g_signal_handler_disconnect(screen_, handler);
  screenHandlers_.clear();
  for (auto [control, handler] : controlHandlers_) g_signal_handler_disconnect(control, handler);
  controlHandlers_.clear();
  if (styleHook_) g_signal_remove_emission_hook(g_signal_lookup("style-set", GTK_TYPE_WIDGET), styleHook_);
  styleHook_ = 0;
  if (widget_) {
    for (gulong handler : widgetHandlers_) g_signal_handler_disconnect(widget_, handler);
    widgetHandlers_.clear();
    widget_ = nullptr;
  }
  if (pending_) g_source_remove(pending_);
  pending_ = 0;
}
