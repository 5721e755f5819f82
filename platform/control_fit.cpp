/*
 * Measures each direct child of a window's GtkFixed, so a layout can compare what the design gave
 * a control with what it needs now. For each child, AddTexts walks the widgets inside it and feeds
 * their texts to one TextMeasure, which lays every text out twice, and NaturalSize asks the
 * toolkit for the unforced size. The results come back in the container's order of children.
 */
#include "control_fit.h"

#include <algorithm>

#include "file_name_edit.h"
#include "gobject_ptr.h"

namespace {

PixelSize SizeOf(PangoLayout* layout) {
  PixelSize size;
  pango_layout_get_pixel_size(layout, &size.width, &size.height);
  return size;
}

PixelSize Larger(PixelSize a, PixelSize b) { return {std::max(a.width, b.width), std::max(a.height, b.height)}; }

// The largest of a control's texts, as the control draws them now and as it
// would draw them under the design's setting.
class TextMeasure {
 public:
  TextMeasure(GtkWidget* window, const char* designFont)
      : designContext_(gtk_widget_create_pango_context(window)),
        designFont_(pango_font_description_from_string(designFont)) {
    // Resolution and font are fixed here, so the designed sizes do not move when the desktop's
    // settings do.
    pango_cairo_context_set_resolution(designContext_.get(), kDesignDpi);
    pango_context_set_font_description(designContext_.get(), designFont_);
  }
  ~TextMeasure() { pango_font_description_free(designFont_); }
  TextMeasure(const TextMeasure&) = delete;
  TextMeasure& operator=(const TextMeasure&) = delete;

  // Both layouts get the same text and attributes, so they differ only by their contexts. Width
  // and height grow separately: texts of 80x15 and 50x20 give 80x20, a size neither has alone.
  void Add(GtkWidget* widget, const char* text, PangoAttrList* attributes) {
    GObjectPtr<PangoLayout> now(gtk_widget_create_pango_layout(widget, text));
    GObjectPtr<PangoLayout> design(pango_layout_new(designContext_.get()));
    pango_layout_set_text(design.get(), text, -1);
    pango_layout_set_attributes(now.get(), attributes);
    pango_layout_set_attributes(design.get(), attributes);
    natural = Larger(natural, SizeOf(now.get()));
    designed = Larger(designed, SizeOf(design.get()));
  }

  // Both stay 0x0 for a control without texts.
  PixelSize designed, natural;

 private:
  GObjectPtr<PangoContext> designContext_;
  PangoFontDescription* designFont_;
};

void AddItems(TextMeasure& measure, GtkComboBox* combo) {
  GtkTreeModel* model = gtk_combo_box_get_model(combo);
  if (!model) return;
  const int columns = gtk_tree_model_get_n_columns(model);
  GtkTreeIter iter;
  for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more; more = gtk_tree_model_iter_next(model, &iter)) {
    for (int column = 0; column < columns; ++column) {
      // Every string column counts, whether or not the combo box displays it.
      if (gtk_tree_model_get_column_type(model, column) != G_TYPE_STRING) continue;
      gchar* text = nullptr;
      gtk_tree_model_get(model, &iter, column, &text, -1);
      if (text) measure.Add(GTK_WIDGET(combo), text, nullptr);
      // The model hands out a copy of the string, which is the caller's to free.
      g_free(text);
    }
  }
}

// Goes down through containers, so a label nested in a button counts towards that button's largest
// text.
void AddTexts(TextMeasure& measure, GtkWidget* widget) {
  // Measured in the style it will be drawn with, which a widget otherwise
  // takes only when it is realized.
  gtk_widget_ensure_style(widget);
  if (GTK_IS_LABEL(widget)) {
    measure.Add(widget, gtk_label_get_text(GTK_LABEL(widget)),
                pango_layout_get_attributes(gtk_label_get_layout(GTK_LABEL(widget))));
  } else if (GTK_IS_ENTRY(widget)) {
    // An empty text still has the height of a line.
    measure.Add(widget, gtk_entry_get_text(GTK_ENTRY(widget)), nullptr);
  } else if (GTK_IS_COMBO_BOX(widget)) {
    AddItems(measure, GTK_COMBO_BOX(widget));
  }
  // Checked apart from the chain above, because the hint counts in addition to the texts found
  // there and in the children.
  if (G_TYPE_CHECK_INSTANCE_TYPE(widget, TFileNameEdit::Type())) {
    auto* edit = reinterpret_cast<TFileNameEdit*>(widget);
    if (edit->textHint) {
      gtk_widget_ensure_style(GTK_WIDGET(edit->entry));
      PangoAttrList* italic = HintAttributes();
      measure.Add(GTK_WIDGET(edit->entry), edit->textHint, italic);
      pango_attr_list_unref(italic);
    }
  }
  if (!GTK_IS_CONTAINER(widget)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* child = children; child; child = child->next) AddTexts(measure, GTK_WIDGET(child->data));
  g_list_free(children);
}

// The size the control asks for without the one its description gives.
PixelSize NaturalSize(GtkWidget* control) {
  int width = -1, height = -1;
  gtk_widget_get_size_request(control, &width, &height);
  // With -1 for both, the widget reports its own need; a set request would be returned in its
  // place. The old request is put back afterwards, since MeasureControls reads it as the designed
  // size.
  gtk_widget_set_size_request(control, -1, -1);
  GtkRequisition natural;
  gtk_widget_size_request(control, &natural);
  gtk_widget_set_size_request(control, width, height);
  return {natural.width, natural.height};
}

}  // namespace

// Returns an empty list when the window has no child or its child is not a GtkFixed.
std::vector<ControlFit> MeasureControls(GtkWindow* window, const char* designFont) {
  std::vector<ControlFit> controls;
  GtkWidget* client = gtk_bin_get_child(GTK_BIN(window));
  if (!client || !GTK_IS_FIXED(client)) return controls;
  GList* children = gtk_container_get_children(GTK_CONTAINER(client));
  for (GList* child = children; child; child = child->next) {
    GtkWidget* control = GTK_WIDGET(child->data);
    // A new measure for each control keeps one control's large text from counting for the next.
    TextMeasure measure(GTK_WIDGET(window), designFont);
    AddTexts(measure, control);
    ControlFit fit;
    // A dimension with no request set comes back as -1, not 0.
    gtk_widget_get_size_request(control, &fit.designed.width, &fit.designed.height);
    fit.natural = NaturalSize(control);
    fit.textDesigned = measure.designed;
    fit.textNatural = measure.natural;
    controls.push_back(fit);
  }
  g_list_free(children);
  return controls;
}
