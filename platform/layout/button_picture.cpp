#include "layout/button_picture.h"

#include <algorithm>
#include <vector>

namespace {

constexpr GtkIconSize kSizes[] = {GTK_ICON_SIZE_MENU,          GTK_ICON_SIZE_SMALL_TOOLBAR, GTK_ICON_SIZE_BUTTON,
                                  GTK_ICON_SIZE_LARGE_TOOLBAR, GTK_ICON_SIZE_DND,           GTK_ICON_SIZE_DIALOG};

// The picture GTK draws for the size, which is not always the size's own:
// where the icon theme lacks the stock item, GTK falls back on a built-in
// picture of another size.
GtkRequisition DrawnSize(GtkWidget* image, const char* stockId, GtkIconSize size) {
  GtkRequisition drawn{0, 0};
  if (GdkPixbuf* pixbuf = gtk_widget_render_icon(image, stockId, size, nullptr)) {
    drawn = {gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf)};
    g_object_unref(pixbuf);
  }
  return drawn;
}

// Rendering loads the picture, so the sizes are tried from the largest down,
// and only those whose own size fits the room.
GtkIconSize LargestFitting(GtkWidget* image, const char* stockId, int roomWidth, int roomHeight) {
  struct Candidate {
    GtkIconSize size;
    int area;
  };
  std::vector<Candidate> candidates;
  GtkSettings* settings = gtk_widget_get_settings(image);
  for (GtkIconSize size : kSizes) {
    int width = 0, height = 0;
    if (!gtk_icon_size_lookup_for_settings(settings, size, &width, &height)) continue;
    if (width <= roomWidth && height <= roomHeight) candidates.push_back({size, width * height});
  }
  std::ranges::stable_sort(candidates, std::greater{}, &Candidate::area);
  for (const Candidate& candidate : candidates) {
    const GtkRequisition drawn = DrawnSize(image, stockId, candidate.size);
    if (drawn.width <= roomWidth && drawn.height <= roomHeight) return candidate.size;
  }
  return GTK_ICON_SIZE_MENU;
}

// The room is what the button gives its contents, which it has just allocated.
void FitPicture(GtkWidget* button, GtkAllocation*, gpointer) {
  GtkWidget* image = gtk_button_get_image(GTK_BUTTON(button));
  if (!image) return;
  gchar* stockId = nullptr;
  GtkIconSize current = GTK_ICON_SIZE_MENU;
  gtk_image_get_stock(GTK_IMAGE(image), &stockId, &current);
  if (!stockId) return;
  // The room asks for the smallest picture whichever one it holds, so the
  // button's size, and with it the picture chosen, never depends on the last
  // one. The picture itself keeps its size, which the room gives it whole.
  GtkWidget* room = gtk_bin_get_child(GTK_BIN(button));
  const GtkRequisition smallest = DrawnSize(image, stockId, GTK_ICON_SIZE_MENU);
  int width = 0, height = 0;
  gtk_widget_get_size_request(room, &width, &height);
  if (smallest.width > 0 && (width != smallest.width || height != smallest.height)) {
    gtk_widget_set_size_request(room, smallest.width, smallest.height);
  }
  const GtkIconSize fitting = LargestFitting(image, stockId, room->allocation.width, room->allocation.height);
  // Last: the image frees the name of its stock item as it takes another.
  if (fitting != current) gtk_image_set_from_stock(GTK_IMAGE(image), stockId, fitting);
}

}  // namespace

void SetGrowingPicture(GtkButton* button, const char* stockId) {
  gtk_button_set_image(button, gtk_image_new_from_stock(stockId, GTK_ICON_SIZE_MENU));
  g_signal_connect_after(button, "size-allocate", G_CALLBACK(FitPicture), nullptr);
}

// The button's child holds the picture: the box inside it gives the picture
// its whole width even where the button is narrower, so the picture's own
// allocation cannot tell whether it fits.
ShownContent PictureContent(GtkButton* button) {
  GtkWidget* image = gtk_button_get_image(button);
  gchar* stockId = nullptr;
  if (image) gtk_image_get_stock(GTK_IMAGE(image), &stockId, nullptr);
  const GtkRequisition smallest = stockId ? DrawnSize(image, stockId, GTK_ICON_SIZE_MENU) : GtkRequisition{0, 0};
  return WholeWidget(gtk_bin_get_child(GTK_BIN(button)), smallest);
}
