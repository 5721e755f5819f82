/*
 * Keeps a button's stock picture matched to the button's allocated size. SetGrowingPicture starts
 * at the menu size and connects FitPicture, which chooses again at each allocation, while
 * SmallestPicture gives the size of that starting picture.
 */
#include "button_picture.h"

namespace {

constexpr GtkIconSize kSizes[] = {GTK_ICON_SIZE_MENU,          GTK_ICON_SIZE_SMALL_TOOLBAR, GTK_ICON_SIZE_BUTTON,
                                  GTK_ICON_SIZE_LARGE_TOOLBAR, GTK_ICON_SIZE_DND,           GTK_ICON_SIZE_DIALOG};

// The room is what the button gives its picture beyond what it asks around it.
void FitPicture(GtkWidget* button, GtkAllocation* allocation, gpointer) {
  GtkWidget* image = gtk_button_get_image(GTK_BUTTON(button));
  if (!image) return;
  gchar* stockId = nullptr;
  GtkIconSize current = GTK_ICON_SIZE_MENU;
  gtk_image_get_stock(GTK_IMAGE(image), &stockId, &current);
  if (!stockId) return;
  // A button that asks for 40 pixels with a picture asking for 16 spends 24 on the rest; allocated
  // 60, it leaves 36.
  const int roomWidth = allocation->width - (button->requisition.width - image->requisition.width);
  const int roomHeight = allocation->height - (button->requisition.height - image->requisition.height);
  GtkSettings* settings = gtk_widget_get_settings(button);
  GtkIconSize fitting = GTK_ICON_SIZE_MENU;
  int fittingArea = 0;
  for (GtkIconSize size : kSizes) {
    int width = 0, height = 0;
    if (!gtk_icon_size_lookup_for_settings(settings, size, &width, &height)) continue;
    // When no size fits, the menu size set above stands.
    if (width <= roomWidth && height <= roomHeight && width * height > fittingArea) {
      fitting = size;
      fittingArea = width * height;
    }
  }
  // Setting a picture queues another resize, so setting it when nothing changed would keep the
  // layout running without end.
  if (fitting != current) gtk_image_set_from_stock(GTK_IMAGE(image), stockId, fitting);
}

}  // namespace

void SetGrowingPicture(GtkButton* button, const char* stockId) {
  gtk_button_set_image(button, gtk_image_new_from_stock(stockId, GTK_ICON_SIZE_MENU));
  g_signal_connect_after(button, "size-allocate", G_CALLBACK(FitPicture), nullptr);
}

GtkRequisition SmallestPicture(GtkButton* button) {
  GtkRequisition size{0, 0};
  gtk_icon_size_lookup_for_settings(gtk_widget_get_settings(GTK_WIDGET(button)), GTK_ICON_SIZE_MENU, &size.width,
                                    &size.height);
  return size;
}
