#include "grab_shadow.h"

bool IsShadowedByGrab(GtkWidget* widget) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  GtkWindowGroup* group = gtk_window_get_group(GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr);
  GtkWidget* grab = gtk_window_group_get_current_grab(group);
  return grab && grab != widget && !gtk_widget_is_ancestor(widget, grab);
}
