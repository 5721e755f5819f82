#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "toolkit.h"

// GTK 2 reads the gtkrc files again, when a desktop asks it to
// (_GTK_READ_RCFILES), only where one it read has a later time, in whole
// seconds, than when it read it: a file that has gone leaves its styles and
// settings in force, and one written again within that second is not read,
// where a program started afresh reads the files as they are. This makes GTK
// read them all again where one of the default files is not as it was when
// last read, as the window it watches is asked to, for the scope.
class RcFileChanges {
 public:
  explicit RcFileChanges(GtkWidget* window);
  ~RcFileChanges();
  RcFileChanges(const RcFileChanges&) = delete;
  RcFileChanges& operator=(const RcFileChanges&) = delete;

 private:
  // A file as it is now; none where there is none.
  struct State {
    dev_t device;
    ino_t inode;
    off_t size;
    long seconds, nanoseconds;
    bool operator==(const State&) const = default;
  };
  static std::optional<State> StateOf(const std::string& file);
  static gboolean Asked(GtkWidget* window, GdkEventClient* event, RcFileChanges* self);
  static std::vector<std::pair<std::string, std::optional<State>>> Now();

  GtkWidget* window_;
  gulong handler_;
  // The default files as GTK last read them, by name.
  std::vector<std::pair<std::string, std::optional<State>>> read_;
};
