/*
 * Registers a button type that adds a tab order property to GtkButton and reports its label to the
 * layout code.
 */
#include "widgets/button.h"

#include "layout/control_contents.h"
#include "application/tab_order.h"

namespace {

enum { PROP_0, PROP_TAB_ORDER };

void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  if (id == PROP_TAB_ORDER) {
    reinterpret_cast<TButton*>(object)->tabOrder = g_value_get_int(value);
  } else {
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
}

void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  if (id == PROP_TAB_ORDER) {
    g_value_set_int(value, reinterpret_cast<TButton*>(object)->tabOrder);
  } else {
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
}

// A button shows its label.
void Contents(GtkWidget* control, std::vector<ShownContent>& into) {
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(control));
  // A button that holds nothing, or something other than a label, adds no entry.
  if (child && GTK_IS_LABEL(child)) into.push_back(LabelText(GTK_LABEL(child)));
}

void ClassInit(gpointer klass, gpointer) {
  GObjectClass* object = G_OBJECT_CLASS(klass);
  object->set_property = SetProperty;
  object->get_property = GetProperty;
  InstallTabOrderProperty(object, PROP_TAB_ORDER);
}

}  // namespace

// Registers the type on the first call and returns the same one afterwards. There is no instance
// initialiser: GObject fills new instances with zeros, so tabOrder starts at 0.
GType TButton::Type() {
  static GType type = 0;
  if (!type) {
    type = g_type_register_static_simple(GTK_TYPE_BUTTON, "TButton", sizeof(TButtonClass), ClassInit,
                                         sizeof(TButton), nullptr, GTypeFlags(0));
    AddShowsContents(type, Contents);
  }
  return type;
}
