#include "grab_shadow.h"

namespace {

GtkWidget* CurrentGrab(GtkWidget* widget) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  GtkWindowGroup* group = gtk_window_get_group(GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr);
  return gtk_window_group_get_current_grab(group);
}

const char* const kFocusWithheld = "grab-shadow-focus-withheld";

// A button without the focus flag leaves no room for a focus line around its
// label; centred, the label is drawn where it was.
void WithholdFocus(GtkWidget* widget, gpointer withhold) {
  if (withhold && gtk_widget_get_can_focus(widget)) {
    gtk_widget_set_can_focus(widget, FALSE);
    g_object_set_data(G_OBJECT(widget), kFocusWithheld, GINT_TO_POINTER(TRUE));
  } else if (!withhold && g_object_get_data(G_OBJECT(widget), kFocusWithheld)) {
    g_object_set_data(G_OBJECT(widget), kFocusWithheld, nullptr);
    gtk_widget_set_can_focus(widget, TRUE);
  }
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), WithholdFocus, withhold);
}

// Only another window's grab counts: a pressed button or an open list holds
// one of its own for a moment.
void OnGrabNotify(GtkWidget* window, gboolean) {
  GtkWidget* grab = CurrentGrab(window);
  const bool dialogUp = grab && GTK_IS_WINDOW(grab) && grab != window;
  WithholdFocus(window, GINT_TO_POINTER(dialogUp));
}

}  // namespace

bool IsShadowedByGrab(GtkWidget* widget) {
  GtkWidget* grab = CurrentGrab(widget);
  return grab && grab != widget && !gtk_widget_is_ancestor(widget, grab);
}

void WithholdFocusWhileShadowed(GtkWindow* window) {
  g_signal_connect(window, "grab-notify", G_CALLBACK(OnGrabNotify), nullptr);
}
