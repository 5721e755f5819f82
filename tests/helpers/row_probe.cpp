// A GTK module for the end-to-end tests: loaded into the real program with
// GTK_MODULES, on F12 it writes to the file named by ROW_PROBE_OUT where on
// the screen the rows of the lists of the window that got the key lie, and
// the items of a selector's menu, a line each: "X Y text", the middle of the
// row's first column (of the item) and its first text.
#include <gdk/gdkkeysyms.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <string>

namespace {

std::string RowText(GtkTreeModel* model, GtkTreeIter* row) {
  for (int column = 0; column < gtk_tree_model_get_n_columns(model); ++column) {
    if (gtk_tree_model_get_column_type(model, column) != G_TYPE_STRING) continue;
    gchar* text = nullptr;
    gtk_tree_model_get(model, row, column, &text, -1);
    const std::string result = text ? text : "";
    g_free(text);
    return result;
  }
  return "";
}

void AddRows(GtkTreeView* view, std::string& report) {
  GtkTreeModel* model = gtk_tree_view_get_model(view);
  GtkTreeViewColumn* first = gtk_tree_view_get_column(view, 0);
  if (!model || !first) return;
  int x = 0, y = 0;
  gdk_window_get_origin(gtk_tree_view_get_bin_window(view), &x, &y);
  GtkTreeIter row;
  for (gboolean more = gtk_tree_model_get_iter_first(model, &row); more; more = gtk_tree_model_iter_next(model, &row)) {
    GtkTreePath* path = gtk_tree_model_get_path(model, &row);
    GdkRectangle cell;
    gtk_tree_view_get_cell_area(view, path, first, &cell);
    gtk_tree_path_free(path);
    report += std::to_string(x + cell.x + cell.width / 2) + " " + std::to_string(y + cell.y + cell.height / 2) + " " +
              RowText(model, &row) + "\n";
  }
}

// A selector's menu shows each of its rows in a cell view of its own.
void AddItem(GtkMenuItem* item, std::string& report) {
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(item));
  if (!GTK_IS_CELL_VIEW(child)) return;
  GtkTreeModel* model = nullptr;
  g_object_get(child, "model", &model, nullptr);
  GtkTreePath* path = gtk_cell_view_get_displayed_row(GTK_CELL_VIEW(child));
  GtkTreeIter row;
  if (model && path && gtk_tree_model_get_iter(model, &row, path)) {
    int x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(item)), &x, &y);
    GtkAllocation area;
    gtk_widget_get_allocation(GTK_WIDGET(item), &area);
    report += std::to_string(x + area.x + area.width / 2) + " " + std::to_string(y + area.y + area.height / 2) + " " +
              RowText(model, &row) + "\n";
  }
  if (path) gtk_tree_path_free(path);
  if (model) g_object_unref(model);
}

void Walk(GtkWidget* widget, std::string& report) {
  if (!gtk_widget_get_mapped(widget)) return;
  if (GTK_IS_TREE_VIEW(widget)) AddRows(GTK_TREE_VIEW(widget), report);
  if (GTK_IS_MENU_ITEM(widget)) AddItem(GTK_MENU_ITEM(widget), report);
  if (!GTK_IS_CONTAINER(widget)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* child = children; child; child = child->next) Walk(GTK_WIDGET(child->data), report);
  g_list_free(children);
}

gint OnKey(GtkWidget* receiver, GdkEventKey* event, gpointer) {
  if (event->keyval != GDK_KEY_F12) return FALSE;
  if (event->type == GDK_KEY_PRESS) {
    std::string report;
    Walk(gtk_widget_get_toplevel(receiver), report);
    // Written whole, then renamed, so a reader never sees half of it.
    const std::string out = g_getenv("ROW_PROBE_OUT");
    g_file_set_contents((out + ".part").c_str(), report.c_str(), -1, nullptr);
    g_rename((out + ".part").c_str(), out.c_str());
  }
  return TRUE;
}

}  // namespace

extern "C" G_MODULE_EXPORT void gtk_module_init(gint*, gchar***) { gtk_key_snooper_install(OnKey, nullptr); }
