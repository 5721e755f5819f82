/*
 * Snapshots the default gtkrc files at construction and at each _GTK_READ_RCFILES client message,
 * and has GTK reparse them all where a snapshot differs from the one before.
 */
#include "settings/rc_file_changes.h"

#include <sys/stat.h>

RcFileChanges::RcFileChanges(GtkWidget* window)
    : window_(window), handler_(g_signal_connect(window, "client-event", G_CALLBACK(Asked), this)), read_(Now()) {
  g_object_ref(window_);
}

RcFileChanges::~RcFileChanges() {
  g_signal_handler_disconnect(window_, handler_);
  g_object_unref(window_);
}

std::optional<RcFileChanges::State> RcFileChanges::StateOf(const std::string& file) {
  struct stat status {};
  // As GTK looks at them: a link as itself.
  if (lstat(file.c_str(), &status) != 0) return std::nullopt;
  // A file replaced by one of the same size within the same second can still differ by inode or
  // nanoseconds.
  return State{status.st_dev, status.st_ino, status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
}

std::vector<std::pair<std::string, std::optional<RcFileChanges::State>>> RcFileChanges::Now() {
  std::vector<std::pair<std::string, std::optional<State>>> files;
  // A missing file keeps its entry, with no state, so one that appears or goes makes the lists
  // differ.
  for (gchar** file = gtk_rc_get_default_files(); file && *file; ++file) files.emplace_back(*file, StateOf(*file));
  return files;
}

// Before GTK's own handler, which then finds nothing new to read.
gboolean RcFileChanges::Asked(GtkWidget* window, GdkEventClient* event, RcFileChanges* self) {
  if (event->message_type != gdk_atom_intern_static_string("_GTK_READ_RCFILES")) return FALSE;
  auto now = Now();
  if (now != self->read_) gtk_rc_reparse_all_for_settings(gtk_widget_get_settings(window), TRUE);
  self->read_ = std::move(now);
  return FALSE;
}
