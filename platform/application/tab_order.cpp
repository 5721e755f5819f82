/*
 * Lets each control class keep its own "tab-order" property, which TabOrderOf finds by name on a
 * widget of whatever class.
 */
#include "application/tab_order.h"

void InstallTabOrderProperty(GObjectClass* controlClass, guint propertyId) {
  g_object_class_install_property(
      controlClass, propertyId,
      g_param_spec_int("tab-order", "Tab order", "Place of the control when Tab moves the focus", 0,
                       G_MAXINT, 0, G_PARAM_READWRITE));
}

int TabOrderOf(GtkWidget* widget) {
  // Reading a missing property would leave 0, a valid place.
  if (!g_object_class_find_property(G_OBJECT_GET_CLASS(widget), "tab-order")) return -1;
  int order = 0;
  g_object_get(widget, "tab-order", &order, nullptr);
  return order;
}
