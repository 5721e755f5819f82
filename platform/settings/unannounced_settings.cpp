/*
 * Keeps the last seen value of each readable setting as text, and on an announcement reads them
 * all afresh and emits notify for the others that changed.
 */
#include "settings/unannounced_settings.h"

#include "gobject_ptr.h"

UnannouncedSettings::UnannouncedSettings(GtkSettings* settings) : settings_(settings) {
  guint count = 0;
  GParamSpec** pspecs = g_object_class_list_properties(G_OBJECT_GET_CLASS(settings), &count);
  for (guint i = 0; i < count; ++i) {
    if (pspecs[i]->flags & G_PARAM_READABLE) seen_.push_back({pspecs[i]->name, ValueOf(pspecs[i])});
  }
  // Only the array is freed: the pspecs belong to the class, so the names kept in seen_ stay
  // valid.
  g_free(pspecs);
}

std::string UnannouncedSettings::ValueOf(GParamSpec* pspec) const {
  GValue value = G_VALUE_INIT;
  g_value_init(&value, pspec->value_type);
  g_object_get_property(G_OBJECT(settings_), pspec->name, &value);
  GCharPtr contents(g_strdup_value_contents(&value));
  g_value_unset(&value);
  return contents.get();
}

void UnannouncedSettings::AnnounceWith(const char* announced) {
  std::vector<const char*> missed;
  for (Seen& seen : seen_) {
    std::string now = ValueOf(g_object_class_find_property(G_OBJECT_GET_CLASS(settings_), seen.name));
    if (now == seen.value) continue;
    seen.value = std::move(now);
    // The announced setting is only recorded, as its own notify is already under way.
    if (g_strcmp0(seen.name, announced) != 0) missed.push_back(seen.name);
  }
  // All are up to date before any is announced: the announcements reach this again.
  for (const char* name : missed) g_object_notify(G_OBJECT(settings_), name);
}
