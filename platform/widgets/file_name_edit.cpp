#include "widgets/file_name_edit.h"

#include <cstring>
#include <string>

#include "layout/button_picture.h"
#include "layout/control_contents.h"
#include "gobject_ptr.h"
#include "widgets/grab_shadow.h"
#include "widgets/open_dialog.h"
#include "widgets/readable_colour.h"
#include "application/tab_order.h"

namespace {

enum {
  PROP_0,
  PROP_TAB_ORDER,
  PROP_FILE_NAME,
  PROP_TEXT_HINT,
  PROP_BUTTON_WIDTH,
  PROP_NUM_GLYPHS,
  PROP_MAX_LENGTH,
  PROP_FILTER_INDEX,
  PROP_HIDE_DIRECTORIES
};

GObjectClass* parentClass = nullptr;
GtkBuildableIface* parentBuildable = nullptr;
guint browseSignal = 0;

// The room GtkEntry leaves around its text inside its frame: its own inner
// border, else its style's, else 2 pixels.
GtkBorder InnerBorder(GtkEntry* entry) {
  if (const GtkBorder* own = gtk_entry_get_inner_border(entry)) return *own;
  GtkBorder* themed = nullptr;
  gtk_widget_style_get(GTK_WIDGET(entry), "inner-border", &themed, nullptr);
  const GtkBorder border = themed ? *themed : GtkBorder{2, 2, 2, 2};
  if (themed) gtk_border_free(themed);
  return border;
}

void ShowFileName(TFileNameEdit* self) {
  const char* name = self->fileName ? self->fileName : "";
  GCharPtr shown(self->hideDirectories ? g_path_get_basename(name) : g_strdup(name));
  GCharPtr display(g_filename_display_name(*name ? shown.get() : ""));
  self->settingText = TRUE;
  gtk_entry_set_text(self->entry, display.get());
  self->settingText = FALSE;
}

// GTK 2's entry holds at most this many characters and drops whatever part
// of an insertion does not fit.
constexpr glong kEntryCapacity = GTK_ENTRY_BUFFER_MAX_SIZE - 1;

// Keeps aside the whole name an insertion makes when the entry cannot hold it,
// with the text the entry will show instead.
void KeepOverlongInsertion(GtkEditable* editable, const gchar* text, gint length, gint* position,
                           TFileNameEdit* self) {
  g_clear_pointer(&self->overlongName, g_free);
  g_clear_pointer(&self->overlongShown, g_free);
  if (self->settingText) return;
  const char* current = gtk_entry_get_text(GTK_ENTRY(editable));
  const gsize bytes = length < 0 ? strlen(text) : length;
  const glong room = kEntryCapacity - g_utf8_strlen(current, -1);
  if (g_utf8_strlen(text, bytes) <= room) return;
  const char* at = g_utf8_offset_to_pointer(current, *position);
  const char* fitting = room > 0 ? g_utf8_offset_to_pointer(text, room) : text;
  std::string whole(current, at), shown(current, at);
  whole.append(text, bytes).append(at);
  shown.append(text, fitting).append(at);
  self->overlongName = g_strdup(whole.c_str());
  self->overlongShown = g_strdup(shown.c_str());
}

// A modal dialog's grab stops only the pointer and the keys; a screen reader's
// edits and the entry's action signals get past it. Every change of the text
// inserts or deletes, so under a grab those stop, all but the control's own.
bool RefusesEdits(TFileNameEdit* self) { return !self->settingText && IsShadowedByGrab(GTK_WIDGET(self)); }

void RefuseInsertionUnderGrab(GtkEditable* editable, gchar*, gint, gint*, TFileNameEdit* self) {
  if (RefusesEdits(self)) g_signal_stop_emission_by_name(editable, "insert-text");
}

void RefuseDeletionUnderGrab(GtkEditable* editable, gint, gint, TFileNameEdit* self) {
  if (RefusesEdits(self)) g_signal_stop_emission_by_name(editable, "delete-text");
}

void OnTextChanged(GtkEditable* editable, TFileNameEdit* self) {
  if (self->settingText) return;
  const char* text = gtk_entry_get_text(GTK_ENTRY(editable));
  g_free(self->fileName);
  if (self->overlongName && g_strcmp0(text, self->overlongShown) == 0) {
    self->fileName = g_steal_pointer(&self->overlongName);
    g_clear_pointer(&self->overlongShown, g_free);
  } else {
    self->fileName = g_strdup(text);
  }
}

// The hint as the entry shows it, in italics; the caller owns it.
PangoLayout* HintLayout(GtkWidget* entry, const char* hint) {
  PangoLayout* layout = gtk_widget_create_pango_layout(entry, hint);
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_style_new(PANGO_STYLE_ITALIC));
  pango_layout_set_attributes(layout, attributes);
  pango_attr_list_unref(attributes);
  return layout;
}

// GTK 2 has no placeholder text, so the hint is drawn over the empty entry.
gboolean DrawHint(GtkWidget* entry, GdkEventExpose* event, TFileNameEdit* self) {
  GdkWindow* textWindow = gtk_entry_get_text_window(GTK_ENTRY(entry));
  if (!self->textHint || !*self->textHint || event->window != textWindow ||
      gtk_widget_has_focus(entry) || gtk_entry_get_text_length(GTK_ENTRY(entry)) > 0) {
    return FALSE;
  }
  PangoLayout* layout = HintLayout(entry, self->textHint);

  int height = 0, textHeight = 0;
  gdk_drawable_get_size(textWindow, nullptr, &height);
  pango_layout_get_pixel_size(layout, nullptr, &textHeight);

  // Grey as the theme greys text, unless that is too faint on the entry's
  // background, which themes paint in its base colour (Adwaita's picture for it too).
  const GtkStyle* style = gtk_widget_get_style(entry);
  const GtkStateType state = gtk_widget_get_state(entry);
  const GdkColor colour = ReadableColour(style->text[GTK_STATE_INSENSITIVE], style->text[state], style->base[state]);
  cairo_t* cr = gdk_cairo_create(textWindow);
  gdk_cairo_set_source_color(cr, &colour);
  cairo_move_to(cr, InnerBorder(GTK_ENTRY(entry)).left, (height - textHeight) / 2);
  pango_cairo_show_layout(cr, layout);
  cairo_destroy(cr);
  g_object_unref(layout);
  if (!self->hintDrawn) {
    self->hintDrawn = TRUE;
    ContentsChanged(GTK_WIDGET(self));
  }
  return FALSE;
}

void Browse(TFileNameEdit* self) {
  if (IsShadowedByGrab(GTK_WIDGET(self))) return;
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(self));
  // Another X client may destroy the window while the dialog runs; its
  // entry is gone then and takes no answer.
  bool destroyed = false;
  g_object_ref(self);
  const gulong watch = g_signal_connect_swapped(self, "destroy", G_CALLBACK(+[](bool* flag) { *flag = true; }),
                                                &destroyed);
  const auto chosen = RunOpenDialog(GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr, self->FileName());
  if (!destroyed) {
    g_signal_handler_disconnect(self, watch);
    if (chosen) self->SetFileName(chosen->c_str());
  }
  g_object_unref(self);
}

void OnButtonClicked(GtkButton*, TFileNameEdit* self) { g_signal_emit(self, browseSignal, 0); }

void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  auto* self = reinterpret_cast<TFileNameEdit*>(object);
  switch (id) {
    case PROP_TAB_ORDER: self->tabOrder = g_value_get_int(value); break;
    case PROP_FILE_NAME: self->SetFileName(g_value_get_string(value)); break;
    case PROP_TEXT_HINT:
      g_free(self->textHint);
      self->textHint = g_value_dup_string(value);
      // What the hint tells a sighted user, the entry's name tells a screen reader.
      atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(self->entry)), self->textHint ? self->textHint : "");
      gtk_widget_queue_draw(GTK_WIDGET(self->entry));
      break;
    case PROP_BUTTON_WIDTH: gtk_widget_set_size_request(GTK_WIDGET(self->button), g_value_get_int(value), -1); break;
    case PROP_NUM_GLYPHS: break;
    case PROP_MAX_LENGTH: gtk_entry_set_max_length(self->entry, g_value_get_int(value)); break;
    case PROP_FILTER_INDEX: break;
    case PROP_HIDE_DIRECTORIES:
      self->hideDirectories = g_value_get_boolean(value);
      ShowFileName(self);
      break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
}

void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  auto* self = reinterpret_cast<TFileNameEdit*>(object);
  switch (id) {
    case PROP_TAB_ORDER: g_value_set_int(value, self->tabOrder); break;
    case PROP_FILE_NAME: g_value_set_string(value, self->fileName); break;
    case PROP_TEXT_HINT: g_value_set_string(value, self->textHint); break;
    case PROP_BUTTON_WIDTH: {
      int width = -1;
      gtk_widget_get_size_request(GTK_WIDGET(self->button), &width, nullptr);
      g_value_set_int(value, width);
      break;
    }
    case PROP_NUM_GLYPHS: g_value_set_int(value, 1); break;
    case PROP_MAX_LENGTH: g_value_set_int(value, gtk_entry_get_max_length(self->entry)); break;
    case PROP_FILTER_INDEX: g_value_set_int(value, 0); break;
    case PROP_HIDE_DIRECTORIES: g_value_set_boolean(value, self->hideDirectories); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
}

void Finalize(GObject* object) {
  auto* self = reinterpret_cast<TFileNameEdit*>(object);
  g_free(self->fileName);
  g_free(self->overlongName);
  g_free(self->overlongShown);
  g_free(self->textHint);
  parentClass->finalize(object);
}

// GTK 2 makes an entry's text window as high as the entry asks to be, not as
// high as it is, so the entry asks for the control's height: its text and the
// hint get the whole height inside the frame, and grow with the layout.
void PassHeightToEntry(TFileNameEdit* self, GParamSpec*, gpointer) {
  int height = -1;
  gtk_widget_get_size_request(GTK_WIDGET(self), nullptr, &height);
  gtk_widget_set_size_request(GTK_WIDGET(self->entry), -1, height);
}

// The entry and its browse button are the parts of this one control.
void InstanceInit(GTypeInstance* instance, gpointer) {
  auto* self = reinterpret_cast<TFileNameEdit*>(instance);
  self->fileName = g_strdup("");
  self->entry = GTK_ENTRY(gtk_entry_new());
  self->button = GTK_BUTTON(gtk_button_new());
  SetGrowingPicture(self->button, GTK_STOCK_OPEN);
  // The control is one stop in the tab order: its entry.
  gtk_widget_set_can_focus(GTK_WIDGET(self->button), FALSE);
  // A file dropped on the entry goes to the form, which takes its path,
  // rather than into the text as a URI.
  gtk_drag_dest_unset(GTK_WIDGET(self->entry));
  // The button shows only a picture; a screen reader needs its name.
  atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(self->button)), "Browse");
  // Shown from the start, so the layout can measure them before the window shows.
  gtk_widget_show(GTK_WIDGET(self->entry));
  gtk_widget_show(GTK_WIDGET(self->button));
  gtk_box_pack_start(GTK_BOX(self), GTK_WIDGET(self->entry), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(self), GTK_WIDGET(self->button), FALSE, FALSE, 0);
  g_signal_connect(self->entry, "insert-text", G_CALLBACK(RefuseInsertionUnderGrab), self);
  g_signal_connect(self->entry, "delete-text", G_CALLBACK(RefuseDeletionUnderGrab), self);
  g_signal_connect(self->entry, "insert-text", G_CALLBACK(KeepOverlongInsertion), self);
  g_signal_connect(self->entry, "changed", G_CALLBACK(OnTextChanged), self);
  g_signal_connect_after(self->entry, "expose-event", G_CALLBACK(DrawHint), self);
  g_signal_connect(self->button, "clicked", G_CALLBACK(OnButtonClicked), self);
  g_signal_connect(self, "notify::height-request", G_CALLBACK(PassHeightToEntry), nullptr);
}

void ClassInit(gpointer klass, gpointer) {
  parentClass = G_OBJECT_CLASS(g_type_class_peek_parent(klass));
  GObjectClass* object = G_OBJECT_CLASS(klass);
  object->set_property = SetProperty;
  object->get_property = GetProperty;
  object->finalize = Finalize;
  // What the browse button does, offered to key bindings.
  browseSignal = g_signal_new_class_handler("browse", G_TYPE_FROM_CLASS(klass),
                                            GSignalFlags(G_SIGNAL_RUN_LAST | G_SIGNAL_ACTION), G_CALLBACK(Browse),
                                            nullptr, nullptr, nullptr, G_TYPE_NONE, 0);
  const auto rw = G_PARAM_READWRITE;
  InstallTabOrderProperty(object, PROP_TAB_ORDER);
  g_object_class_install_property(
      object, PROP_FILE_NAME, g_param_spec_string("file-name", "File name", "The file, as bytes", "", rw));
  g_object_class_install_property(
      object, PROP_TEXT_HINT,
      g_param_spec_string("text-hint", "Text hint", "Shown while the entry is empty and unfocused", nullptr, rw));
  g_object_class_install_property(
      object, PROP_BUTTON_WIDTH,
      g_param_spec_int("button-width", "Button width", "Width of the browse button", -1, G_MAXINT, -1, rw));
  // GTK draws a button's picture for every state itself, so one picture is all
  // a browse button can carry.
  g_object_class_install_property(
      object, PROP_NUM_GLYPHS,
      g_param_spec_int("num-glyphs", "Number of glyphs", "Pictures on the browse button", 1, 1, 1, rw));
  g_object_class_install_property(
      object, PROP_MAX_LENGTH,
      g_param_spec_int("max-length", "Maximum length", "Longest text, 0 for no limit", 0, G_MAXINT, 0, rw));
  // The Open dialog is offered no filters, so the only filter index is the first.
  g_object_class_install_property(
      object, PROP_FILTER_INDEX,
      g_param_spec_int("filter-index", "Filter index", "Filter chosen in the Open dialog", 0, 0, 0, rw));
  g_object_class_install_property(
      object, PROP_HIDE_DIRECTORIES,
      g_param_spec_boolean("hide-directories", "Hide directories", "Show only the name part of a picked file",
                           FALSE, rw));
}

// The entry and the browse button are "entry" and "button" to a layout
// description, which can then describe them, to a screen reader say.
GObject* GetInternalChild(GtkBuildable* buildable, GtkBuilder* builder, const gchar* name) {
  auto* self = reinterpret_cast<TFileNameEdit*>(buildable);
  if (g_strcmp0(name, "entry") == 0) return G_OBJECT(self->entry);
  if (g_strcmp0(name, "button") == 0) return G_OBJECT(self->button);
  return parentBuildable->get_internal_child(buildable, builder, name);
}

// The hint is drawn in the entry's text window, inside its frame, from the
// inner border on and centred across the window's height (DrawHint).
ShownContent HintContent(TFileNameEdit* self) {
  GtkWidget* entry = GTK_WIDGET(self->entry);
  ShownContent hint;
  hint.room = entry;
  hint.text.reset(HintLayout(entry, self->textHint));
  hint.xalign = 0;
  // Where the focus is drawn outside the frame, the text window is inside both.
  gboolean interiorFocus = TRUE;
  int focusWidth = 0;
  gtk_widget_style_get(entry, "interior-focus", &interiorFocus, "focus-line-width", &focusWidth, nullptr);
  const int focus = interiorFocus ? 0 : focusWidth;
  hint.xinset = entry->style->xthickness + focus;
  hint.yinset = entry->style->ythickness + focus;
  hint.xpad = InnerBorder(self->entry).left;
  return hint;
}


// The entry needs its whole height for its text, the browse button its picture.
// The hint's italics are a font that nothing else in a window needs: measured
// before the window shows, Pango would match it, sort every installed font
// for it and hint its glyphs first: 10 to 20% of the start-up where many fonts
// are installed. So the hint counts from its first drawing on, which loads
// the font anyway; where it then does not fit, the window grows at once.
void Contents(GtkWidget* control, std::vector<ShownContent>& into) {
  auto* self = reinterpret_cast<TFileNameEdit*>(control);
  GtkRequisition entry;
  gtk_widget_get_child_requisition(GTK_WIDGET(self->entry), &entry);
  into.push_back(WholeWidget(GTK_WIDGET(self->entry), entry));
  if (gtk_button_get_image(self->button)) into.push_back(PictureContent(self->button));
  if (self->hintDrawn && self->textHint && *self->textHint) into.push_back(HintContent(self));
}

void BuildableInit(gpointer iface, gpointer) {
  parentBuildable = static_cast<GtkBuildableIface*>(g_type_interface_peek_parent(iface));
  static_cast<GtkBuildableIface*>(iface)->get_internal_child = GetInternalChild;
}

}  // namespace

std::string TFileNameEdit::FileName() const { return fileName ? fileName : ""; }

void TFileNameEdit::SetFileName(const char* name) {
  g_free(fileName);
  fileName = g_strdup(name ? name : "");
  ShowFileName(this);
}

GType TFileNameEdit::Type() {
  static GType type = 0;
  if (!type) {
    const GTypeInfo info = {sizeof(TFileNameEditClass), nullptr, nullptr, ClassInit, nullptr, nullptr,
                            sizeof(TFileNameEdit),      0,       InstanceInit, nullptr};
    type = g_type_register_static(GTK_TYPE_HBOX, "TFileNameEdit", &info, GTypeFlags(0));
    const GInterfaceInfo buildable = {BuildableInit, nullptr, nullptr};
    g_type_add_interface_static(type, GTK_TYPE_BUILDABLE, &buildable);
    AddShowsContents(type, Contents);
  }
  return type;
}
