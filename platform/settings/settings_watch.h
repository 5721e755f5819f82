#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "toolkit.h"
#include "settings/rc_file_changes.h"
#include "settings/unannounced_settings.h"

// Calls changed once the toolkit's settings that decide how large a widget's
// texts and pictures are drawn have changed: the resolution, the font, the
// theme, the icon theme or icon sizes, or the gtkrc files read again, which
// may restyle one of the widget's controls alone; and once the size or the
// monitors of the widget's screen have changed, which bound how large a
// window may grow and where it may stand (screenChanged says so). A desktop
// sends one switch as several settings in a row, and a screen changes in
// several events, maybe with a new resolution: those that arrive together
// make one call. Watches while the widget lives and the watch is in scope.
class SettingsWatch {
 public:
  SettingsWatch(GtkWidget* widget, std::function<void(bool screenChanged)> changed);
  ~SettingsWatch();
  SettingsWatch(const SettingsWatch&) = delete;
  SettingsWatch& operator=(const SettingsWatch&) = delete;

  // Calls changed, in the same way, when control shows what it left out
  // before (its "contents-changed", see ContentsChanged).
  void WatchContents(GtkWidget* control);

 private:
  static void Changed(SettingsWatch* self);
  static void Announced(GtkSettings*, GParamSpec* pspec, SettingsWatch* self);
  static gboolean StyleSet(GSignalInvocationHint*, guint count, const GValue* values, gpointer self);
  static void ScreenChanged(SettingsWatch* self);
  static gboolean Run(gpointer self);
  void Stop();

  std::function<void(bool screenChanged)> changed_;
  GtkWidget* widget_;
  GtkSettings* settings_;
  GdkScreen* screen_;
  UnannouncedSettings unannounced_;
  RcFileChanges rcFiles_;
  std::vector<gulong> settingsHandlers_;
  std::vector<gulong> screenHandlers_;
  std::vector<gulong> widgetHandlers_;
  gulong styleHook_ = 0;
  std::vector<std::pair<GtkWidget*, gulong>> controlHandlers_;
  guint pending_ = 0;
  bool screenChanged_ = false;
};
