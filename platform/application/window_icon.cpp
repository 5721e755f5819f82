#include "application/window_icon.h"

#include <algorithm>
#include <memory>

#include "gobject_ptr.h"

namespace {

// GTK keeps the default icon's pictures decoded for as long as the program
// runs. Those up to this width are kept so; a larger one would hold as much
// memory as the rest of the program adds to GTK, so it is decoded for each
// window as the window appears and freed at once.
constexpr int kLargestKeptPicture = 128;

enum class Size { Kept, Large };

// One picture of the icon, or nothing when it is not of the size asked for;
// its header tells that before the costly decoding, so the data goes in a
// piece at a time. The pictures are PNG: naming the type spares GIO's content
// sniffing, which would read the whole MIME database.
GdkPixbuf* LoadPicture(const char* path, Size size) {
  std::unique_ptr<GBytes, decltype(&g_bytes_unref)> data(
      g_resources_lookup_data(path, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr), g_bytes_unref);
  if (!data) return nullptr;
  GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
  if (!loader) return nullptr;
  struct Check {
    Size wanted;
    bool skip = false;
  } check{size};
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(+[](GdkPixbufLoader*, int width, int, Check* check) {
                     check->skip = (width > kLargestKeptPicture) != (check->wanted == Size::Large);
                   }),
                   &check);

  constexpr gsize kPiece = 1024;
  gsize length = 0;
  const auto* bytes = static_cast<const guchar*>(g_bytes_get_data(data.get(), &length));
  bool written = true;
  for (gsize offset = 0; written && !check.skip && offset < length; offset += kPiece)
    written = gdk_pixbuf_loader_write(loader.get(), bytes + offset, std::min(kPiece, length - offset), nullptr);
  const bool complete = gdk_pixbuf_loader_close(loader.get(), nullptr) && written && !check.skip;
  GdkPixbuf* picture = complete ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
  return picture ? GDK_PIXBUF(g_object_ref(picture)) : nullptr;
}

// The folder's pictures of one size, each with a reference of its own.
GList* LoadPictures(const char* folder, Size size) {
  char** names = g_resources_enumerate_children(folder, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!names) return nullptr;
  GList* pictures = nullptr;
  for (char** name = names; *name; ++name) {
    GCharPtr path(g_strconcat(folder, *name, nullptr));
    if (GdkPixbuf* picture = LoadPicture(path.get(), size)) pictures = g_list_prepend(pictures, picture);
  }
  g_strfreev(names);
  return pictures;
}

bool ShowsDefaultIcon(GtkWindow* window) {
  return gtk_window_get_window_type(window) == GTK_WINDOW_TOPLEVEL && !gtk_window_get_icon(window) &&
         !gtk_window_get_icon_name(window);
}

// Replaces the kept pictures GTK gave a realized window by all of them, the
// large ones decoded only for this.
void SetAllPictures(GtkWindow* window, const char* folder) {
  GList* large = LoadPictures(folder, Size::Large);
  if (!large) return;
  GList* all = g_list_concat(gtk_window_get_default_icon_list(), g_list_copy(large));
  gdk_window_set_icon_list(gtk_widget_get_window(GTK_WIDGET(window)), all);
  g_list_free(all);
  g_list_free_full(large, g_object_unref);
}

gboolean SetAllPicturesOnRealize(GSignalInvocationHint*, guint, const GValue* parameters, gpointer folder) {
  // Emission hooks run after the class handler, which has just set the kept
  // pictures; the hook sees every widget's realize.
  GObject* widget = static_cast<GObject*>(g_value_get_object(&parameters[0]));
  if (GTK_IS_WINDOW(widget) && ShowsDefaultIcon(GTK_WINDOW(widget)))
    SetAllPictures(GTK_WINDOW(widget), static_cast<const char*>(folder));
  return TRUE;
}

}  // namespace

void SetWindowIcon(const char* folder) {
  GList* pictures = LoadPictures(folder, Size::Kept);
  if (!pictures) return;
  gtk_window_set_default_icon_list(pictures);
  g_list_free_full(pictures, g_object_unref);

  // The signal exists once the class does, which may be before any window.
  gpointer windowClass = g_type_class_ref(GTK_TYPE_WINDOW);
  g_signal_add_emission_hook(g_signal_lookup("realize", GTK_TYPE_WINDOW), 0, SetAllPicturesOnRealize,
                             g_strdup(folder), g_free);
  g_type_class_unref(windowClass);
  // GTK 2 passes a new default on only to windows that were shown with one.
  GList* windows = gtk_window_list_toplevels();
  for (GList* window = windows; window; window = window->next) {
    GtkWindow* shown = GTK_WINDOW(window->data);
    if (!gtk_widget_get_realized(GTK_WIDGET(shown)) || !ShowsDefaultIcon(shown)) continue;
    GList* kept = gtk_window_get_default_icon_list();
    gtk_window_set_icon_list(shown, kept);
    g_list_free(kept);
    SetAllPictures(shown, folder);
  }
  g_list_free(windows);
}
