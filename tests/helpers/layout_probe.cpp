// A GTK module for the end-to-end tests: loaded into the real program with
// GTK_MODULES, it writes to the file named by LAYOUT_PROBE_OUT, once the first
// window is mapped and again each time that window is laid out, the room each text and picture of the window is drawn in
// and where its ink lands in that room, a line each:
// "ROOM_W ROOM_H INK_X INK_Y INK_W INK_H what". A widget that must get the
// size it asks for (the entry) reports that size as its ink.
#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <cmath>
#include <string>

namespace {

std::string report;

void Add(int roomWidth, int roomHeight, int x, int y, int width, int height, const std::string& what) {
  for (int field : {roomWidth, roomHeight, x, y, width, height}) report += std::to_string(field) + " ";
  report += what + "\n";
}

// Ink of layout drawn with its origin at x, y of the room.
void AddInk(int roomWidth, int roomHeight, int x, int y, PangoLayout* layout, const std::string& what) {
  PangoRectangle ink;
  pango_layout_get_pixel_extents(layout, &ink, nullptr);
  Add(roomWidth, roomHeight, x + ink.x, y + ink.y, ink.width, ink.height, what);
}

// A label draws its layout at its layout offsets, clipped to its allocation.
void AddLabel(GtkWidget* label) {
  int x = 0, y = 0;
  gtk_label_get_layout_offsets(GTK_LABEL(label), &x, &y);
  const GtkAllocation& a = label->allocation;
  AddInk(a.width, a.height, x - a.x, y - a.y, gtk_label_get_layout(GTK_LABEL(label)),
         std::string("label ") + gtk_label_get_text(GTK_LABEL(label)));
}

// Every item of a drop-down list, placed as its cell renderer places it in
// the face of the list, which clips it.
void AddCellView(GtkWidget* view) {
  GtkWidget* combo = gtk_widget_get_parent(view);
  while (combo && !GTK_IS_COMBO_BOX(combo)) combo = gtk_widget_get_parent(combo);
  if (!combo) return;
  GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(combo));
  if (!cells) return;
  GtkCellRenderer* cell = GTK_CELL_RENDERER(cells->data);
  g_list_free(cells);
  int xpad = 0, ypad = 0;
  gtk_cell_renderer_get_padding(cell, &xpad, &ypad);
  const GdkRectangle area{0, 0, view->allocation.width, view->allocation.height};
  GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
  GtkTreeIter iter;
  for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more; more = gtk_tree_model_iter_next(model, &iter)) {
    gchar* text = nullptr;
    gtk_tree_model_get(model, &iter, 0, &text, -1);
    // The list sets each row's text on the renderer before it draws it.
    g_object_set(cell, "text", text, nullptr);
    int x = 0, y = 0;
    gtk_cell_renderer_get_size(cell, view, &area, &x, &y, nullptr, nullptr);
    PangoLayout* layout = gtk_widget_create_pango_layout(view, text);
    AddInk(area.width, area.height, x + xpad, y + ypad, layout, std::string("item ") + text);
    g_object_unref(layout);
    g_free(text);
  }
}

// The entry draws its text in its text window, which is as high as the entry
// asks to be: an entry given less loses its frame and its text's edges. The
// hint is drawn in the text window as the entry's owner draws it.
void AddEntry(GtkWidget* entry) {
  GtkRequisition wanted;
  gtk_widget_get_child_requisition(entry, &wanted);
  Add(entry->allocation.width, entry->allocation.height, 0, 0, 0, wanted.height, "entry");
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
  int textHeight = 0;
  pango_layout_get_pixel_size(layout, nullptr, &textHeight);
  const GtkBorder* inner = gtk_entry_get_inner_border(GTK_ENTRY(entry));
  AddInk(width, height, inner ? inner->left : 2, (height - textHeight) / 2, layout, std::string("hint ") + hint);
  g_object_unref(layout);
  g_free(hint);
}

// The part of a picture's allocation inside the frame of the button holding
// it: a box gives a picture its whole size even where its button is smaller,
// and the picture then runs over the frame.
GdkRectangle RoomInButton(GtkWidget* image) {
  GdkRectangle room = image->allocation;
  GtkWidget* button = gtk_widget_get_ancestor(image, GTK_TYPE_BUTTON);
  if (!button) return room;
  const int border = gtk_container_get_border_width(GTK_CONTAINER(button));
  const int insetX = border + button->style->xthickness, insetY = border + button->style->ythickness;
  const GdkRectangle inside{button->allocation.x + insetX, button->allocation.y + insetY,
                            button->allocation.width - 2 * insetX, button->allocation.height - 2 * insetY};
  if (!gdk_rectangle_intersect(&room, &inside, &room)) room = {inside.x, inside.y, 0, 0};
  return room;
}

// A stock picture, as GtkImage draws it, in the room it has.
void AddImage(GtkWidget* image) {
  if (gtk_image_get_storage_type(GTK_IMAGE(image)) != GTK_IMAGE_STOCK) return;
  gchar* stock = nullptr;
  GtkIconSize size = GTK_ICON_SIZE_INVALID;
  gtk_image_get_stock(GTK_IMAGE(image), &stock, &size);
  // The picture drawn, which is not the size's own where the icon theme lacks it.
  GdkPixbuf* picture = gtk_widget_render_icon(image, stock, size, nullptr);
  if (!picture) return;
  const int width = gdk_pixbuf_get_width(picture), height = gdk_pixbuf_get_height(picture);
  g_object_unref(picture);
  float xalign = 0, yalign = 0;
  int xpad = 0, ypad = 0;
  gtk_misc_get_alignment(GTK_MISC(image), &xalign, &yalign);
  gtk_misc_get_padding(GTK_MISC(image), &xpad, &ypad);
  const GtkAllocation& a = image->allocation;
  const GtkRequisition& r = image->requisition;
  const GdkRectangle room = RoomInButton(image);
  Add(room.width, room.height, a.x - room.x + std::floor(xpad + (a.width - r.width) * xalign),
      a.y - room.y + std::floor(ypad + (a.height - r.height) * yalign), width, height,
      std::string("picture ") + stock);
}

void Walk(GtkWidget* widget) {
  if (GTK_IS_LABEL(widget)) AddLabel(widget);
  if (GTK_IS_CELL_VIEW(widget)) AddCellView(widget);
  if (GTK_IS_ENTRY(widget)) AddEntry(widget);
  if (GTK_IS_IMAGE(widget)) AddImage(widget);
  if (!GTK_IS_CONTAINER(widget)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* child = children; child; child = child->next) Walk(GTK_WIDGET(child->data));
  g_list_free(children);
}

void Report(GtkWidget* window) {
  report.clear();
  Walk(window);
  // Written whole, then renamed, so a reader never sees half of it.
  const std::string out = g_getenv("LAYOUT_PROBE_OUT");
  g_file_set_contents((out + ".part").c_str(), report.c_str(), -1, nullptr);
  g_rename((out + ".part").c_str(), out.c_str());
}

gboolean OnMapped(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
  GtkWidget* widget = GTK_WIDGET(g_value_get_object(&values[0]));
  if (!GTK_IS_WINDOW(widget)) return TRUE;
  Report(widget);
  // After the window's own handler, which has laid out every control in it.
  g_signal_connect_after(widget, "size-allocate", G_CALLBACK(+[](GtkWidget* window, GtkAllocation*) {
                           Report(window);
                         }),
                         nullptr);
  return FALSE;
}

}  // namespace

extern "C" G_MODULE_EXPORT void gtk_module_init(gint*, gchar***) {
  g_type_class_unref(g_type_class_ref(GTK_TYPE_WINDOW));
  g_signal_add_emission_hook(g_signal_lookup("map-event", GTK_TYPE_WIDGET), 0, OnMapped, nullptr, nullptr);
}
