/*
 * Lets layout code ask a control what it shows without knowing its type, through a GObject
 * interface that holds one function. AddShowsContents puts that function in a control type's
 * interface table, ContentsOf calls it to fill a list, and ContentsChanged sends word the other
 * way. The interface type is registered on first use.
 */
#include "layout/control_contents.h"

GType ShowsContentsType() {
  static GType type = 0;
  if (!type) {
    type = g_type_register_static_simple(
        G_TYPE_INTERFACE, "ShowsContents", sizeof(ShowsContentsIface),
        [](gpointer iface, gpointer) {
          // Runs once for the interface, not once per implementing type, so the signal is created
          // a single time.
          g_signal_new("contents-changed", G_TYPE_FROM_INTERFACE(iface), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                       nullptr, G_TYPE_NONE, 0);
        },
        0, nullptr, GTypeFlags(0));
  }
  return type;
}

void AddShowsContents(GType type, ContentsFunction contents) {
  const GInterfaceInfo info = {
      [](gpointer iface, gpointer data) {
        static_cast<ShowsContentsIface*>(iface)->contents = reinterpret_cast<ContentsFunction>(data);
      },
      nullptr, reinterpret_cast<gpointer>(contents)};
  g_type_add_interface_static(type, ShowsContentsType(), &info);
}

std::vector<ShownContent> ContentsOf(GtkWidget* control) {
  std::vector<ShownContent> contents;
  if (!G_TYPE_CHECK_INSTANCE_TYPE(control, ShowsContentsType())) return contents;
  auto* iface = static_cast<ShowsContentsIface*>(g_type_interface_peek(G_OBJECT_GET_CLASS(control),
                                                                       ShowsContentsType()));
  iface->contents(control, contents);
  return contents;
}

// The control's type must have the interface, since the signal is found by name through it.
void ContentsChanged(GtkWidget* control) { g_signal_emit_by_name(control, "contents-changed"); }

ShownContent WholeWidget(GtkWidget* widget, GtkRequisition least) {
  ShownContent content;
  content.room = widget;
  content.least = least;
  return content;
}

ShownContent LabelText(GtkLabel* label) {
  ShownContent content;
  content.room = GTK_WIDGET(label);
  // The label keeps its own reference to the layout; the one added here is released by
  // content.text.
  content.text.reset(static_cast<PangoLayout*>(g_object_ref(gtk_label_get_layout(label))));
  gtk_misc_get_alignment(GTK_MISC(label), &content.xalign, &content.yalign);
  gtk_misc_get_padding(GTK_MISC(label), &content.xpad, &content.ypad);
  content.centredWhenShort = true;
  return content;
}
