#include "widgets/open_dialog.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "gobject_ptr.h"
#include "screen/on_monitor.h"
#include "widgets/file_chooser_parts.h"

namespace {

// Whether the dialog showed hidden files once mapped (as 1 or 2), kept when
// it selects a hidden file.
const char* const kShowedHidden = "open-dialog-showed-hidden";

void NoteShowHidden(GtkWidget* dialog) {
  const bool shown = gtk_file_chooser_get_show_hidden(GTK_FILE_CHOOSER(dialog));
  g_object_set_data(G_OBJECT(dialog), kShowedHidden, GINT_TO_POINTER(shown ? 2 : 1));
}

// Selecting a hidden file that is there turns on the showing of hidden files,
// a setting the chooser saves for all the user's GTK 2 programs; the dialog's
// own setting, read as it maps, is put back at the end.
void SelectFile(GtkWidget* dialog, const char* path) {
  GCharPtr name(g_path_get_basename(path));
  if (name.get()[0] == '.' || g_str_has_suffix(name.get(), "~")) {
    g_signal_connect_after(dialog, "map", G_CALLBACK(NoteShowHidden), nullptr);
  }
  gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(dialog), path);
}

// The location field takes a leading "~" for a home folder; "./" keeps a bare
// name a file of the folder shown.
gchar* AsLocationText(const char* name) { return g_strconcat(name[0] == '~' ? "./" : "", name, nullptr); }

// Selecting a file puts its bare name into the location field, where a
// leading "~" would name a home folder.
void KeepSelectedNameLocal(GtkWidget* dialog) {
  GtkEntry* field = LocationField(dialog);
  if (!field) return;
  const char* text = gtk_entry_get_text(field);
  if (text[0] != '~' || strchr(text, '/')) return;
  GCharPtr local(AsLocationText(text));
  gtk_entry_set_text(field, local.get());
}

// The name to type and the folder it is offered in, kept on the dialog until
// the dialog is gone.
const char* const kOfferedName = "open-dialog-offered-name";
const char* const kOfferedIn = "open-dialog-offered-in";
// Set once the chooser has settled on that folder.
const char* const kFolderSettled = "open-dialog-folder-settled";
// Set once the name has been typed, and when that switched the dialog from its
// path bar to its location field.
const char* const kTyped = "open-dialog-typed";
const char* const kRestorePathBar = "open-dialog-restore-path-bar";

// Types the name, the way the chooser's "location-popup" key binding does,
// once the dialog is mapped, which restores the saved location mode, and has
// settled on the folder.
void TypeOfferedName(GtkWidget* dialog) {
  if (!gtk_widget_get_mapped(dialog) || !g_object_get_data(G_OBJECT(dialog), kFolderSettled)) return;
  if (!g_object_get_data(G_OBJECT(dialog), kTyped)) {
    g_object_set_data(G_OBJECT(dialog), kTyped, GINT_TO_POINTER(TRUE));
    GtkToggleButton* button = LocationButton(dialog);
    if (button && !gtk_toggle_button_get_active(button)) {
      g_object_set_data(G_OBJECT(dialog), kRestorePathBar, GINT_TO_POINTER(TRUE));
    }
  }
  if (GtkWidget* target = LocationBindingTarget(dialog)) {
    g_signal_emit_by_name(target, "location-popup", g_object_get_data(G_OBJECT(dialog), kOfferedName));
  }
}

// The chooser settles on a folder in more than one step, and a step may
// empty or replace the location field; the name is typed after each.
void OnFolderChanged(GtkWidget* dialog) {
  GCharPtr folder(gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog)));
  if (g_strcmp0(folder.get(), static_cast<const char*>(g_object_get_data(G_OBJECT(dialog), kOfferedIn))) != 0) return;
  g_object_set_data(G_OBJECT(dialog), kFolderSettled, GINT_TO_POINTER(TRUE));
  TypeOfferedName(dialog);
}

// Selects a file no folder holds (no name is longer than NAME_MAX), so that
// the toolkit selects nothing.
void SelectNothing(GtkWidget* dialog, const char* folder) {
  const std::string none(NAME_MAX + 1, 'x');
  GCharPtr path(g_build_filename(folder, none.c_str(), nullptr));
  SelectFile(dialog, path.get());
}

// Offers name in the working directory, typed into the location field, where
// a relative name is relative to it; naming a folder also takes the chooser
// out of its recently-used list, where nothing can be typed.
void OfferName(GtkWidget* dialog, const char* name) {
  gchar* workingDirectory = g_get_current_dir();
  g_object_set_data_full(G_OBJECT(dialog), kOfferedIn, workingDirectory, g_free);
  g_object_set_data_full(G_OBJECT(dialog), kOfferedName, AsLocationText(name), g_free);
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), workingDirectory);
  // Once a folder has loaded, the chooser selects its first file, whose name
  // replaces the typed one, unless a selection is still pending. A file of
  // this folder is selected itself, there or not; "." and ".." would select
  // another folder, and a name with a folder part a file elsewhere.
  if (strchr(name, '/') || strcmp(name, ".") == 0 || strcmp(name, "..") == 0) {
    SelectNothing(dialog, workingDirectory);
  } else {
    GCharPtr path(g_build_filename(workingDirectory, name, nullptr));
    SelectFile(dialog, path.get());
  }
  g_signal_connect(dialog, "current-folder-changed", G_CALLBACK(OnFolderChanged), nullptr);
  g_signal_connect_after(dialog, "map", G_CALLBACK(TypeOfferedName), nullptr);
}

// Whether the dialog can list the folder: the user may read and enter it.
bool CanOpenFolder(const char* folder) {
  return g_file_test(folder, G_FILE_TEST_IS_DIR) && faccessat(AT_FDCWD, folder, R_OK | X_OK, AT_EACCESS) == 0;
}

// Opens on the file when its folder can be opened and may hold it. Otherwise
// the whole name is offered, as if typed: accepting it returns that name or
// gets the toolkit's word on why not, never another file of the same name.
void Preset(GtkWidget* dialog, const char* fileName) {
  const char* slash = strrchr(fileName, '/');
  if (slash && strlen(slash + 1) <= NAME_MAX) {
    GCharPtr folder(g_strndup(fileName, slash - fileName + 1));
    if (CanOpenFolder(folder.get())) {
      // The folder as the kernel finds it: ".." after a link leads to the
      // parent of the link's target, not back beside the link.
      const std::unique_ptr<char, decltype(&free)> resolved(realpath(folder.get(), nullptr), free);
      if (!resolved) return;
      if (slash[1]) {
        GCharPtr path(g_build_filename(resolved.get(), slash + 1, nullptr));
        SelectFile(dialog, path.get());
      } else {
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), resolved.get());
      }
      return;
    }
  }
  if (*fileName) OfferName(dialog, fileName);
}

void RestoreShowHidden(GtkWidget* dialog) {
  if (const int showed = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(dialog), kShowedHidden))) {
    gtk_file_chooser_set_show_hidden(GTK_FILE_CHOOSER(dialog), showed == 2);
  }
}

// Its location field also shows names as text, which loses the bytes of a
// name that is not UTF-8.
void RestoreLocationMode(GtkWidget* dialog) {
  if (!g_object_get_data(G_OBJECT(dialog), kRestorePathBar)) return;
  if (GtkToggleButton* button = LocationButton(dialog)) gtk_toggle_button_set_active(button, FALSE);
}

}  // namespace

std::optional<std::string> RunOpenDialog(GtkWindow* parent, const std::string& fileName) {
  GtkWidget* dialog =
      gtk_file_chooser_dialog_new("Open File", parent, GTK_FILE_CHOOSER_ACTION_OPEN, GTK_STOCK_CANCEL,
                                  GTK_RESPONSE_CANCEL, GTK_STOCK_OPEN, GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  KeepOnMonitorAsScreenChanges(GTK_WINDOW(dialog));
  Preset(dialog, fileName.c_str());
  g_signal_connect(dialog, "selection-changed", G_CALLBACK(KeepSelectedNameLocal), nullptr);
  std::optional<std::string> chosen;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    GCharPtr path(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
    if (path) chosen = path.get();
  }
  // The chooser saves its settings as it unmaps, on destruction, in a file all
  // the user's GTK 2 programs share; leave them as the user had them.
  RestoreShowHidden(dialog);
  RestoreLocationMode(dialog);
  gtk_widget_destroy(dialog);
  return chosen;
}
