/*
 * Remembers which default gtkrc files exist, and at each _GTK_READ_RCFILES client message has GTK
 * reparse them all where a remembered one has gone.
 */
#include "settings/vanished_rc_files.h"

#include <algorithm>

namespace {

bool Present(const std::string& file) { return g_file_test(file.c_str(), G_FILE_TEST_EXISTS); }

}  // namespace

VanishedRcFiles::VanishedRcFiles(GtkWidget* window)
    : window_(window), handler_(g_signal_connect(window, "client-event", G_CALLBACK(Asked), this)) {
  g_object_ref(window_);
  Note();
}

VanishedRcFiles::~VanishedRcFiles() {
  g_signal_handler_disconnect(window_, handler_);
  g_object_unref(window_);
}

void VanishedRcFiles::Note() {
  present_.clear();
  for (gchar** file = gtk_rc_get_default_files(); file && *file; ++file) {
    if (Present(*file)) present_.emplace_back(*file);
  }
}

// Before GTK's own handler, which then finds nothing new to read.
gboolean VanishedRcFiles::Asked(GtkWidget* window, GdkEventClient* event, VanishedRcFiles* self) {
  if (event->message_type != gdk_atom_intern_static_string("_GTK_READ_RCFILES")) return FALSE;
  // An empty list passes, and a new or rewritten file is left to GTK's own handler.
  if (!std::ranges::all_of(self->present_, Present)) {
    gtk_rc_reparse_all_for_settings(gtk_widget_get_settings(window), TRUE);
  }
  // Noted even without a reparse, so that a file that has appeared since counts next time.
  self->Note();
  return FALSE;
}
