#include "folder_loads.h"

#include <gtk/gtk.h>

namespace {

// Set on a dialog once its list has loaded since its last change of folder.
constexpr const char* kLoaded = "folder-loads-loaded";

void ForEachDialog(void (*act)(GtkFileChooser*, bool&), bool& result) {
  GList* windows = gtk_window_list_toplevels();
  for (GList* window = windows; window; window = window->next) {
    if (GTK_IS_FILE_CHOOSER_DIALOG(window->data) && gtk_widget_get_mapped(GTK_WIDGET(window->data))) {
      act(GTK_FILE_CHOOSER(window->data), result);
    }
  }
  g_list_free(windows);
}

// The program shows one dialog at a time: a list that has loaded is its.
gboolean OnListLoaded(GSignalInvocationHint*, guint, const GValue*, gpointer) {
  bool unused = false;
  ForEachDialog([](GtkFileChooser* dialog, bool&) { g_object_set_data(G_OBJECT(dialog), kLoaded, dialog); }, unused);
  return TRUE;
}

// The chooser's list (GtkFileSystemModel) is private to the toolkit; its type
// exists once a chooser has made one, which it does before it tells of a
// change of folder.
void WatchLists() {
  static bool watching = false;
  const GType list = g_type_from_name("GtkFileSystemModel");
  if (watching || !list) return;
  g_type_class_unref(g_type_class_ref(list));
  if (const guint signal = g_signal_lookup("finished-loading", list)) {
    g_signal_add_emission_hook(signal, 0, OnListLoaded, nullptr, nullptr);
    watching = true;
  }
}

gboolean OnFolderChanged(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
  WatchLists();
  g_object_set_data(G_OBJECT(g_value_get_object(&values[0])), kLoaded, nullptr);
  return TRUE;
}

}  // namespace

bool FolderLoaded() {
  bool loaded = true;
  ForEachDialog([](GtkFileChooser* dialog, bool& loaded) { loaded = loaded && g_object_get_data(G_OBJECT(dialog), kLoaded); },
                loaded);
  return loaded;
}

void WatchFolderLoads() {
  static bool watching = false;
  if (watching) return;
  watching = true;
  g_type_default_interface_unref(g_type_default_interface_ref(GTK_TYPE_FILE_CHOOSER));
  g_signal_add_emission_hook(g_signal_lookup("current-folder-changed", GTK_TYPE_FILE_CHOOSER), 0, OnFolderChanged,
                             nullptr, nullptr);
}
