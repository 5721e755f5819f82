#include "widgets/grab_shadow.h"

namespace {

// A menu, a list that drops down or a drag holds a grab only while it is
// open, in a popup window of its own, over whatever grab came before it.
bool HeldByPopup(GtkWidget* holder) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(holder);
  return !GTK_IS_WINDOW(toplevel) || gtk_window_get_window_type(GTK_WINDOW(toplevel)) == GTK_WINDOW_POPUP;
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

void OnGrabNotify(GtkWidget* window, gboolean) {
  WithholdFocus(window, GINT_TO_POINTER(IsShadowedByGrab(window)));
}

}  // namespace

// The whole stack of grabs counts, not just the newest: a dialog's own menu or
// list lies over the dialog's grab, and a pressed button of the window over
// it too. GTK 2 offers no call for the stack but its window group's field.
bool IsShadowedByGrab(GtkWidget* widget) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  GtkWindowGroup* group = gtk_window_get_group(GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr);
  for (GSList* grab = group->grabs; grab; grab = grab->next) {
    auto* holder = GTK_WIDGET(grab->data);
    if (!HeldByPopup(holder) && gtk_widget_get_toplevel(holder) != toplevel) return true;
  }
  return false;
}

void WithholdFocusWhileShadowed(GtkWindow* window) {
  g_signal_connect(window, "grab-notify", G_CALLBACK(OnGrabNotify), nullptr);
}

FocusAsUnshadowed::FocusAsUnshadowed(GtkWindow* window)
    : window_(GTK_WIDGET(window)), shadowed_(IsShadowedByGrab(window_)) {
  if (shadowed_) WithholdFocus(window_, GINT_TO_POINTER(FALSE));
}

FocusAsUnshadowed::~FocusAsUnshadowed() {
  if (shadowed_) WithholdFocus(window_, GINT_TO_POINTER(TRUE));
}
