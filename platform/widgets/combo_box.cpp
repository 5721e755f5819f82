/*
 * Builds a drop-down list on GtkComboBoxText that can be given its selection before its items
 * exist and that refuses changes under another window's grab. SetItemIndex and SetText select at
 * once when the item is there; otherwise they leave the request on the instance, and
 * ParserFinished settles it. Two signal handlers, connected as the instance is made, guard the
 * list: one stops it opening, the other puts back takenIndex, the last item accepted. Contents
 * hands the layout code the text of every item.
 */
#include "widgets/combo_box.h"

#include <utility>

#include "layout/control_contents.h"
#include "widgets/grab_shadow.h"
#include "application/tab_order.h"

namespace {

enum { PROP_0, PROP_TAB_ORDER, PROP_STYLE, PROP_ITEM_INDEX, PROP_TEXT, PROP_ITEM_HEIGHT };

// Not -1, which is a valid request for no selection.
constexpr int kNoPendingIndex = -2;
const char* const kPendingText = "t-combo-box-pending-text";

GtkBuildableIface* parentBuildable = nullptr;

// GObject keeps the pointer to the values rather than a copy, so the array is static; the zero
// entry ends it.
GType StyleType() {
  static GType type = 0;
  if (!type) {
    static const GEnumValue values[] = {{csDropDownList, "csDropDownList", "csDropDownList"},
                                        {0, nullptr, nullptr}};
    type = g_enum_register_static("TComboBoxStyle", values);
  }
  return type;
}

GtkComboBox* AsComboBox(TComboBox* self) { return GTK_COMBO_BOX(self); }

int ItemCount(TComboBox* self) {
  GtkTreeModel* model = gtk_combo_box_get_model(AsComboBox(self));
  return model ? gtk_tree_model_iter_n_children(model, nullptr) : 0;
}

// The first of several equal items wins; -1 where none matches or there is no model.
int IndexOfText(TComboBox* self, const char* text) {
  GtkTreeModel* model = gtk_combo_box_get_model(AsComboBox(self));
  GtkTreeIter iter;
  int index = 0;
  for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more;
       more = gtk_tree_model_iter_next(model, &iter), ++index) {
    gchar* item = nullptr;
    gtk_tree_model_get(model, &iter, 0, &item, -1);
    const bool same = g_strcmp0(item, text) == 0;
    g_free(item);
    if (same) return index;
  }
  return -1;
}

// On an empty list, index 2 waits for ParserFinished. An index of -1 is below every count, so it
// clears the selection at once and drops an index still waiting.
void SetItemIndex(TComboBox* self, int index) {
  if (index < ItemCount(self)) {
    gtk_combo_box_set_active(AsComboBox(self), index);
    self->pendingItemIndex = kNoPendingIndex;
  } else {
    self->pendingItemIndex = index;
  }
}

// Finding the item also drops a text left waiting by an earlier call. Otherwise a copy waits,
// owned by the object, which frees it when it is replaced or cleared.
void SetText(TComboBox* self, const char* text) {
  const int index = IndexOfText(self, text);
  if (index >= 0) {
    gtk_combo_box_set_active(AsComboBox(self), index);
    g_object_set_data(G_OBJECT(self), kPendingText, nullptr);
  } else {
    g_object_set_data_full(G_OBJECT(self), kPendingText, g_strdup(text), g_free);
  }
}

// Reaches only the cell renderers the box has at the time of the call. A height of 0 becomes -1,
// which lets a renderer work out its own.
void SetItemHeight(TComboBox* self, int height) {
  self->itemHeight = height;
  GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(self));
  for (GList* cell = cells; cell; cell = cell->next) {
    gtk_cell_renderer_set_fixed_size(GTK_CELL_RENDERER(cell->data), -1, height > 0 ? height : -1);
  }
  g_list_free(cells);
}

// Runs the parent's step first, then applies what is waiting. The text comes after the index, so
// where both waited and the text is found, the text decides. A request that still matches no item
// is dropped.
void ParserFinished(GtkBuildable* buildable, GtkBuilder* builder) {
  if (parentBuildable->parser_finished) parentBuildable->parser_finished(buildable, builder);
  auto* self = reinterpret_cast<TComboBox*>(buildable);
  if (self->pendingItemIndex != kNoPendingIndex && self->pendingItemIndex < ItemCount(self)) {
    gtk_combo_box_set_active(AsComboBox(self), self->pendingItemIndex);
  }
  self->pendingItemIndex = kNoPendingIndex;
  if (auto* text = static_cast<const char*>(g_object_get_data(G_OBJECT(self), kPendingText))) {
    const int index = IndexOfText(self, text);
    if (index >= 0) gtk_combo_box_set_active(AsComboBox(self), index);
    // Frees the string that text points to, so it must stay behind the last use.
    g_object_set_data(G_OBJECT(self), kPendingText, nullptr);
  }
}

void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  auto* self = reinterpret_cast<TComboBox*>(object);
  switch (id) {
    case PROP_TAB_ORDER: self->tabOrder = g_value_get_int(value); break;
    // There is a single style, so setting it changes nothing.
    case PROP_STYLE: break;
    case PROP_ITEM_INDEX: SetItemIndex(self, g_value_get_int(value)); break;
    case PROP_TEXT: SetText(self, g_value_get_string(value)); break;
    case PROP_ITEM_HEIGHT: SetItemHeight(self, g_value_get_int(value)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
}

void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  auto* self = reinterpret_cast<TComboBox*>(object);
  switch (id) {
    case PROP_TAB_ORDER: g_value_set_int(value, self->tabOrder); break;
    case PROP_STYLE: g_value_set_enum(value, csDropDownList); break;
    case PROP_ITEM_INDEX: g_value_set_int(value, self->ItemIndex()); break;
    case PROP_TEXT:
      // The text comes newly allocated; the value takes it over and frees it.
      g_value_take_string(value, gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(self)));
      break;
    case PROP_ITEM_HEIGHT: g_value_set_int(value, self->itemHeight); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
}

// A modal dialog's grab stops only the pointer and the keys; a screen reader's
// press, click and selection get past it, and so does the "popup" action signal.
void StayClosedUnderGrab(GtkComboBox* box) {
  // Stopping the emission keeps the signal's class handler, which opens the list, from running.
  if (IsShadowedByGrab(GTK_WIDGET(box))) g_signal_stop_emission_by_name(box, "popup");
}

// GTK tells of a new item only once it is taken: under a grab it is put back
// before anyone else hears of it.
void KeepItemUnderGrab(GtkComboBox* box, TComboBox* self) {
  if (!IsShadowedByGrab(GTK_WIDGET(box))) {
    self->takenIndex = gtk_combo_box_get_active(box);
    return;
  }
  g_signal_stop_emission_by_name(box, "changed");
  // Setting the item emits "changed" again and re-enters this handler. With item 1 taken and 3
  // asked for, the outer call sets 1; the inner one finds 1 active, stops its own emission and
  // sets nothing, which ends the recursion.
  if (gtk_combo_box_get_active(box) != self->takenIndex) gtk_combo_box_set_active(box, self->takenIndex);
}

void InstanceInit(GTypeInstance* instance, gpointer) {
  auto* self = reinterpret_cast<TComboBox*>(instance);
  self->pendingItemIndex = kNoPendingIndex;
  // Without this the zeroed field would name the first item as the one taken.
  self->takenIndex = -1;
  // First, so that no other handler runs for a refused change.
  g_signal_connect(self, "popup", G_CALLBACK(StayClosedUnderGrab), nullptr);
  g_signal_connect(self, "changed", G_CALLBACK(KeepItemUnderGrab), self);
}

void ClassInit(gpointer klass, gpointer) {
  GObjectClass* object = G_OBJECT_CLASS(klass);
  object->set_property = SetProperty;
  object->get_property = GetProperty;
  // Without G_PARAM_CONSTRUCT the defaults given below are not applied to a new instance; its
  // starting values come from InstanceInit and the zeroed memory.
  const auto rw = G_PARAM_READWRITE;
  InstallTabOrderProperty(object, PROP_TAB_ORDER);
  g_object_class_install_property(
      object, PROP_STYLE,
      g_param_spec_enum("style", "Style", "Kind of list", StyleType(), csDropDownList, rw));
  g_object_class_install_property(
      object, PROP_ITEM_INDEX,
      g_param_spec_int("item-index", "Item index", "The selected item, -1 for none", -1, G_MAXINT, -1, rw));
  g_object_class_install_property(
      object, PROP_TEXT, g_param_spec_string("text", "Text", "Text of the selected item", nullptr, rw));
  g_object_class_install_property(
      object, PROP_ITEM_HEIGHT,
      g_param_spec_int("item-height", "Item height", "Height of an item, 0 for the toolkit's", 0, G_MAXINT,
                       0, rw));
}

// Every item may be the one shown, in the cell of the list's face.
void Contents(GtkWidget* control, std::vector<ShownContent>& into) {
  GtkWidget* face = gtk_bin_get_child(GTK_BIN(control));
  GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(control));
  GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(control));
  GtkTreeIter iter;
  // Without a face or a cell renderer the loop does not start and nothing is reported.
  for (gboolean more = face && cells && gtk_tree_model_get_iter_first(model, &iter); more;
       more = gtk_tree_model_iter_next(model, &iter)) {
    gchar* text = nullptr;
    gtk_tree_model_get(model, &iter, 0, &text, -1);
    ShownContent item;
    item.room = face;
    item.text.reset(gtk_widget_create_pango_layout(face, text));
    // Alignment and padding come from the first renderer, for every item alike.
    gtk_cell_renderer_get_alignment(GTK_CELL_RENDERER(cells->data), &item.xalign, &item.yalign);
    gtk_cell_renderer_get_padding(GTK_CELL_RENDERER(cells->data), &item.xpad, &item.ypad);
    into.push_back(std::move(item));
    g_free(text);
  }
  g_list_free(cells);
}

void BuildableInit(gpointer iface, gpointer) {
  // The parent's table is kept so that ParserFinished can still call the step it replaces.
  parentBuildable = static_cast<GtkBuildableIface*>(g_type_interface_peek_parent(iface));
  static_cast<GtkBuildableIface*>(iface)->parser_finished = ParserFinished;
}

}  // namespace

// The cast is there only because GTK's getter takes a pointer to non-const.
int TComboBox::ItemIndex() const {
  return gtk_combo_box_get_active(GTK_COMBO_BOX(const_cast<TComboBox*>(this)));
}

GType TComboBox::Type() {
  static GType type = 0;
  if (!type) {
    const GTypeInfo info = {sizeof(TComboBoxClass), nullptr, nullptr, ClassInit, nullptr, nullptr,
                            sizeof(TComboBox),      0,       InstanceInit, nullptr};
    type = g_type_register_static(GTK_TYPE_COMBO_BOX_TEXT, "TComboBox", &info, GTypeFlags(0));
    const GInterfaceInfo buildable = {BuildableInit, nullptr, nullptr};
    // The parent type is buildable already; adding the interface again gives this type its own
    // table, where BuildableInit can replace an entry.
    g_type_add_interface_static(type, GTK_TYPE_BUILDABLE, &buildable);
    AddShowsContents(type, Contents);
  }
  return type;
}
