// A GTK module for the end-to-end tests: loaded into the real program with
// GTK_MODULES, it writes to the file named by LAYOUT_PROBE_OUT, once the first
// window is mapped, the room each text of the window gets and the size its
// ink takes, a line each: "ROOM_W ROOM_H INK_W INK_H what".
#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <string>

namespace {

std::string report;

void Add(int roomWidth, int roomHeight, PangoLayout* layout, const std::string& what) {
  PangoRectangle ink;
  pango_layout_get_pixel_extents(layout, &ink, nullptr);
  report += std::to_string(roomWidth) + " " + std::to_string(roomHeight) + " " + std::to_string(ink.width) + " " +
            std::to_string(ink.height) + " " + what + "\n";
}

// A label's text is drawn at its layout offsets; the ink must lie inside the
// label's allocation.
void AddLabel(GtkWidget* label) {
  PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(label));
  PangoRectangle ink;
  pango_layout_get_pixel_extents(layout, &ink, nullptr);
  int x = 0, y = 0;
  gtk_label_get_layout_offsets(GTK_LABEL(label), &x, &y);
  const GtkAllocation& a = label->allocation;
  // Ink outside the allocation counts as missing room.
  const int left = x + ink.x - a.x, top = y + ink.y - a.y;
  const int right = a.x + a.width - (x + ink.x + ink.width), bottom = a.y + a.height - (y + ink.y + ink.height);
  const int roomWidth = ink.width + std::min(0, left) + std::min(0, right);
  const int roomHeight = ink.height + std::min(0, top) + std::min(0, bottom);
  report += std::to_string(roomWidth) + " " + std::to_string(roomHeight) + " " + std::to_string(ink.width) + " " +
            std::to_string(ink.height) + " label " + gtk_label_get_text(GTK_LABEL(label)) + "\n";
}

// Every item of a drop-down list, as its cell shows it in the cell's room.
void AddCellView(GtkWidget* view) {
  GtkWidget* combo = gtk_widget_get_parent(view);
  while (combo && !GTK_IS_COMBO_BOX(combo)) combo = gtk_widget_get_parent(combo);
  if (!combo) return;
  GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(combo));
  int xpad = 0, ypad = 0;
  if (cells) gtk_cell_renderer_get_padding(GTK_CELL_RENDERER(cells->data), &xpad, &ypad);
  g_list_free(cells);
  GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
  GtkTreeIter iter;
  for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more; more = gtk_tree_model_iter_next(model, &iter)) {
    gchar* text = nullptr;
    gtk_tree_model_get(model, &iter, 0, &text, -1);
    PangoLayout* layout = gtk_widget_create_pango_layout(view, text);
    Add(view->allocation.width - 2 * xpad, view->allocation.height - 2 * ypad, layout, std::string("item ") + text);
    g_object_unref(layout);
    g_free(text);
  }
}

// The entry draws its text in its text window, which is as high as the entry
// asks to be: an entry given less loses the text's lower part.
void AddEntry(GtkWidget* entry) {
  GtkRequisition wanted;
  gtk_widget_get_child_requisition(entry, &wanted);
  report += "0 " + std::to_string(entry->allocation.height) + " 0 " + std::to_string(wanted.height) + " entry\n";
  GtkWidget* owner = gtk_widget_get_parent(entry);
  if (!owner || !g_object_class_find_property(G_OBJECT_GET_CLASS(owner), "text-hint")) return;
  gchar* hint = nullptr;
  g_object_get(owner, "text-hint", &hint, nullptr);
  int width = 0, height = 0;
  gdk_drawable_get_size(gtk_entry_get_text_window(GTK_ENTRY(entry)), &width, &height);
  PangoLayout* layout = gtk_widget_create_pango_layout(entry, hint);
  PangoAttrList* italic = pango_attr_list_new();
  pango_attr_list_insert(italic, pango_attr_style_new(PANGO_STYLE_ITALIC));
  pango_layout_set_attributes(layout, italic);
  pango_attr_list_unref(italic);
  Add(width, height, layout, std::string("hint ") + hint);
  g_object_unref(layout);
  g_free(hint);
}

void Walk(GtkWidget* widget) {
  if (GTK_IS_LABEL(widget)) AddLabel(widget);
  if (GTK_IS_CELL_VIEW(widget)) AddCellView(widget);
  if (GTK_IS_ENTRY(widget)) AddEntry(widget);
  if (!GTK_IS_CONTAINER(widget)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* child = children; child; child = child->next) Walk(GTK_WIDGET(child->data));
  g_list_free(children);
}

gboolean OnMapped(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
  GtkWidget* widget = GTK_WIDGET(g_value_get_object(&values[0]));
  if (!GTK_IS_WINDOW(widget)) return TRUE;
  Walk(widget);
  // Written whole, then renamed, so a reader never sees half of it.
  const std::string out = g_getenv("LAYOUT_PROBE_OUT");
  g_file_set_contents((out + ".part").c_str(), report.c_str(), -1, nullptr);
  g_rename((out + ".part").c_str(), out.c_str());
  return FALSE;
}

}  // namespace

extern "C" G_MODULE_EXPORT void gtk_module_init(gint*, gchar***) {
  g_type_class_unref(g_type_class_ref(GTK_TYPE_WINDOW));
  g_signal_add_emission_hook(g_signal_lookup("map-event", GTK_TYPE_WIDGET), 0, OnMapped, nullptr, nullptr);
}
