#pragma once

#include <string>
#include <vector>

#include "toolkit.h"

// GTK 2's XSETTINGS client walks the old and the new list of settings in
// step, so where an update adds or drops a setting it misses the changes next
// to it: a new icon theme that comes with the removal of the icon sizes is
// never announced, and GTK goes on drawing the old theme's pictures although
// the setting reads as the new one, as it does in a program started afresh.
// This keeps every setting's value as last seen and announces those that
// changed unannounced, for GTK's own watchers and every other.
class UnannouncedSettings {
 public:
  explicit UnannouncedSettings(GtkSettings* settings);

  // To be called as a setting is announced: announces the others that have
  // changed since they were last seen.
  void AnnounceWith(const char* announced);

 private:
  struct Seen {
    const char* name;
    std::string value;
  };
  std::string ValueOf(GParamSpec* pspec) const;

  GtkSettings* settings_;
  std::vector<Seen> seen_;
};
