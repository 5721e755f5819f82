/*
 * Checks that DrawnInFamily accepts a text only if all of it is drawn in the given family. Each
 * case lays out the same sentence with Pango, with its own base font and sometimes an attribute
 * over the last word, and asks about DejaVu Sans.
 */
#include "font_family.h"

#include <gtest/gtest.h>

#include "gobject_ptr.h"

namespace {

// The tests' fonts draw "Sans" in DejaVu Sans, italics in DejaVu Sans Oblique.
TEST(DrawnInFamily, HoldsOnlyWhereEveryStretchOfTheTextMatchesTheFamily) {
  const struct {
    const char* why;
    const char* font;
    PangoAttribute* stretch;  // over "played", or none
    bool drawnInDejaVu;
  } cases[] = {
      {"the default font", "Sans 10", nullptr, true},
      {"an italic stretch, as the hint draws", "Sans 10", pango_attr_style_new(PANGO_STYLE_ITALIC), true},
      {"a bold stretch", "Sans 10", pango_attr_weight_new(PANGO_WEIGHT_BOLD), true},
      {"a stretch in another family", "Sans 10", pango_attr_family_new("Nimbus Mono PS"), false},
      {"the whole text in another family", "Nimbus Mono PS 10", nullptr, false},
      {"another family, an italic stretch", "URW Gothic 10", pango_attr_style_new(PANGO_STYLE_ITALIC), false},
  };
  GObjectPtr<PangoContext> context(pango_font_map_create_context(pango_cairo_font_map_get_default()));
  for (const auto& c : cases) {
    PangoFontDescription* font = pango_font_description_from_string(c.font);
    pango_context_set_font_description(context.get(), font);
    // The context keeps a copy of the description, so this one can go at once.
    pango_font_description_free(font);
    GObjectPtr<PangoLayout> text(pango_layout_new(context.get()));
    pango_layout_set_text(text.get(), "File to be played", -1);
    if (c.stretch) {
      // "File to be " takes 11 bytes, so the attribute starts at "played"; its end is left at the
      // default, the end of the text.
      c.stretch->start_index = 11;
      PangoAttrList* attributes = pango_attr_list_new();
      // The list takes ownership of the attribute, so each one in the table can be used only once
      // and is not freed here.
      pango_attr_list_insert(attributes, c.stretch);
      pango_layout_set_attributes(text.get(), attributes);
      pango_attr_list_unref(attributes);
    }
    EXPECT_EQ(DrawnInFamily(text.get(), "DejaVu Sans"), c.drawnInDejaVu) << c.why;
  }
}

}  // namespace
