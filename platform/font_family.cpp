/*
 * Finds out which fonts Pango would pick for a layout by loading them, not by shaping the text.
 * The layout's font and its attributes are resolved into a list of distinct descriptions, each is
 * loaded through the layout's own context, and the family that comes back is compared with the
 * wanted one. One other family, or one font that cannot be loaded, makes the answer false.
 */
#include "font_family.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "gobject_ptr.h"

namespace {

// Pango's match, as the text will be drawn.
bool LoadedInFamily(PangoContext* context, const PangoFontDescription* font, const char* family) {
  GObjectPtr<PangoFont> loaded(pango_context_load_font(context, font));
  if (!loaded) return false;
  PangoFontDescription* described = pango_font_describe(loaded.get());
  const bool in = g_strcmp0(pango_font_description_get_family(described), family) == 0;
  pango_font_description_free(described);
  return in;
}

using Font = std::unique_ptr<PangoFontDescription, decltype(&pango_font_description_free)>;
using Fonts = std::vector<Font>;

// The text's own font, then each other font one of its stretches starts with
// (a hint's italics), as the itemizer would ask for it.
Fonts StretchFonts(PangoLayout* text) {
  Fonts fonts;
  PangoContext* context = pango_layout_get_context(text);
  PangoFontDescription* own = pango_font_description_copy(pango_context_get_font_description(context));
  if (const PangoFontDescription* layouts = pango_layout_get_font_description(text)) {
    // TRUE lets the fields the layout sets replace the context's; the rest stay as the context has
    // them.
    pango_font_description_merge(own, layouts, TRUE);
  }
  fonts.emplace_back(own, pango_font_description_free);
  PangoAttrList* attributes = pango_layout_get_attributes(text);
  if (!attributes) return fonts;
  PangoAttrIterator* stretch = pango_attr_list_get_iterator(attributes);
  do {
    Font font(pango_font_description_copy(own), pango_font_description_free);
    pango_attr_iterator_get_font(stretch, font.get(), nullptr, nullptr);
    // The iterator lends the family's name.
    pango_font_description_set_family(font.get(), pango_font_description_get_family(font.get()));
    // A stretch without font attributes resolves to a copy of the text's own font and is dropped
    // here, so equal descriptions are loaded once.
    const bool known = std::any_of(fonts.begin(), fonts.end(), [&](const Font& other) {
      return pango_font_description_equal(other.get(), font.get());
    });
    if (!known) fonts.push_back(std::move(font));
  } while (pango_attr_iterator_next(stretch));
  pango_attr_iterator_destroy(stretch);
  return fonts;
}

}  // namespace

bool DrawnInFamily(PangoLayout* text, const char* family) {
  PangoContext* context = pango_layout_get_context(text);
  // Holds at least the text's own font, so a text without attributes is still tested.
  const Fonts fonts = StretchFonts(text);
  return std::all_of(fonts.begin(), fonts.end(),
                     [&](const Font& font) { return LoadedInFamily(context, font.get(), family); });
}
