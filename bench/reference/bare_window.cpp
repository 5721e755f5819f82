// The floor the program's start-up is measured against: the same window with
// the same three controls, built by plain GTK 2 calls. No layer, no layout
// description, no icon, no handlers.
#include "toolkit.h"

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);

  // The window starts hidden; nothing appears until gtk_widget_show_all, so it is mapped once with
  // all its controls in place.
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Quorvane");
  gtk_window_move(GTK_WINDOW(window), 243, 461);
  gtk_widget_set_size_request(window, 320, 71);
  // A GTK 2 window that cannot be resized takes the size its widgets request, so the request above
  // fixes it at 320x71.
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  // A GtkFixed puts each child at the pixel position given, so the numbers below must keep the
  // controls apart.
  GtkWidget* client = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(window), client);

  GtkWidget* fileNameEdit = gtk_hbox_new(FALSE, 0);
  GtkWidget* browse = gtk_button_new();
  gtk_button_set_image(GTK_BUTTON(browse), gtk_image_new_from_stock(GTK_STOCK_OPEN, GTK_ICON_SIZE_MENU));
  gtk_widget_set_size_request(browse, 23, -1);
  // The entry alone expands, taking what the button leaves: 303 - 23 = 280 pixels.
  gtk_box_pack_start(GTK_BOX(fileNameEdit), gtk_entry_new(), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(fileNameEdit), browse, FALSE, FALSE, 0);
  gtk_widget_set_size_request(fileNameEdit, 303, 27);
  gtk_fixed_put(GTK_FIXED(client), fileNameEdit, 8, 8);

  GtkWidget* comboBox = gtk_combo_box_text_new();
  gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(comboBox), "Black and White (aa)");
  gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(comboBox), "Color (caca)");
  gtk_combo_box_set_active(GTK_COMBO_BOX(comboBox), 0);
  gtk_widget_set_size_request(comboBox, 208, 27);
  gtk_fixed_put(GTK_FIXED(client), comboBox, 8, 39);

  GtkWidget* play = gtk_button_new_with_label("Play");
  gtk_widget_set_size_request(play, 95, 26);
  // Play starts where the combo box ends (8 + 208 = 216) and ends level with the file row (216 +
  // 95 = 8 + 303 = 311).
  gtk_fixed_put(GTK_FIXED(client), play, 216, 40);

  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
