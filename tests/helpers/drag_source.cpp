// Acts as a file manager in drag-and-drop tests: a window at the top left of
// the screen whose button, dragged, offers the URIs given on the command line
// as text/uri-list (and as text, as file managers do). When a drag ends it
// prints whether the target took the drop: "taken" or "refused".
#include <gtk/gtk.h>

#include <cstdio>
#include <vector>

namespace {

std::vector<gchar*> uris;
bool refused = false;

void GiveData(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint info, guint, gpointer) {
  if (info == 0) {
    gtk_selection_data_set_uris(data, uris.data());
  } else {
    gchar* text = g_strjoinv("\n", uris.data());
    gtk_selection_data_set_text(data, text, -1);
    g_free(text);
  }
}

void Refused(GtkWidget*, GdkDragContext*, GtkDragResult, gpointer) { refused = true; }

// A target that takes the data may still refuse the drop when it finishes it.
void Ended(GtkWidget*, GdkDragContext* context, gpointer) {
  std::printf("%s\n", refused || !gdk_drag_drop_succeeded(context) ? "refused" : "taken");
  std::fflush(stdout);
  refused = false;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  for (int i = 1; i < argc; ++i) uris.push_back(argv[i]);
  uris.push_back(nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "drag source");
  gtk_window_move(GTK_WINDOW(window), 0, 0);
  GtkWidget* button = gtk_button_new_with_label("drag me");
  gtk_widget_set_size_request(button, 120, 60);
  gtk_container_add(GTK_CONTAINER(window), button);
  const GtkTargetEntry targets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0},
                                    {const_cast<gchar*>("text/plain"), 0, 1}};
  gtk_drag_source_set(button, GDK_BUTTON1_MASK, targets, 2, GDK_ACTION_COPY);
  g_signal_connect(button, "drag-data-get", G_CALLBACK(GiveData), nullptr);
  g_signal_connect(button, "drag-failed", G_CALLBACK(Refused), nullptr);
  g_signal_connect(button, "drag-end", G_CALLBACK(Ended), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
