/*
 * Answers whether a text would be drawn wholly in one family with nothing altered by font
 * matching. It collects the distinct fonts the text's stretches ask for, loads each through the
 * layout's own context, and compares what fontconfig settled on with the request. One mismatch
 * decides the answer.
 */
#include "layout/font_family.h"

#include <pango/pangofc-font.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "gobject_ptr.h"

namespace {

// Pixels per em, as Pango asks fontconfig for the font.
double AskedPixelSize(PangoContext* context, const PangoFontDescription* font) {
  // Pango stores sizes times 1024: 10 points is 10240 here, and at 96 dpi gives 10 * 96 / 72 =
  // 13.33 pixels.
  const double size = static_cast<double>(pango_font_description_get_size(font)) / PANGO_SCALE;
  if (pango_font_description_get_size_is_absolute(font)) return size;
  double dpi = pango_cairo_context_get_resolution(context);
  // A context without a resolution of its own reports a negative one; the font map's then applies.
  if (dpi <= 0) dpi = pango_cairo_font_map_get_resolution(PANGO_CAIRO_FONT_MAP(pango_context_get_font_map(context)));
  return size * dpi / 72;
}

// A pattern without a matrix or an embolden entry counts as plain.
bool Untransformed(FcPattern* pattern) {
  FcMatrix* matrix = nullptr;
  FcBool embolden = FcFalse;
  if (FcPatternGetMatrix(pattern, FC_MATRIX, 0, &matrix) == FcResultMatch &&
      (matrix->xx != 1 || matrix->xy != 0 || matrix->yx != 0 || matrix->yy != 1)) {
    return false;
  }
  return FcPatternGetBool(pattern, FC_EMBOLDEN, 0, &embolden) != FcResultMatch || !embolden;
}

// Pango's match, as the text will be drawn: fontconfig's rules may have
// changed its size or slant, or drawn it through a matrix.
bool LoadedAsAsked(PangoContext* context, const PangoFontDescription* font, const char* family) {
  GObjectPtr<PangoFont> loaded(pango_context_load_font(context, font));
  if (!loaded || !PANGO_IS_FC_FONT(loaded.get())) return false;
  FcPattern* pattern = pango_fc_font_get_pattern(PANGO_FC_FONT(loaded.get()));
  FcChar8* name = nullptr;
  double pixels = 0;
  // A missing family or size counts as a mismatch. The tolerance absorbs rounding only: 13.33
  // pixels turned into 14 by a rule fails.
  if (FcPatternGetString(pattern, FC_FAMILY, 0, &name) != FcResultMatch ||
      g_strcmp0(reinterpret_cast<const char*>(name), family) != 0 ||
      FcPatternGetDouble(pattern, FC_PIXEL_SIZE, 0, &pixels) != FcResultMatch ||
      std::abs(pixels - AskedPixelSize(context, font)) > 0.01 || !Untransformed(pattern)) {
    return false;
  }
  PangoFontDescription* described = pango_font_describe(loaded.get());
  // Italic and oblique count as the same slant, but weights must be equal.
  const bool slanted = pango_font_description_get_style(described) != PANGO_STYLE_NORMAL;
  const bool asStyled = slanted == (pango_font_description_get_style(font) != PANGO_STYLE_NORMAL) &&
                        pango_font_description_get_weight(described) == pango_font_description_get_weight(font);
  pango_font_description_free(described);
  return asStyled;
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
    // TRUE lets the layout's fields replace the context's; fields it leaves unset keep the
    // context's values.
    pango_font_description_merge(own, layouts, TRUE);
  }
  fonts.emplace_back(own, pango_font_description_free);
  PangoAttrList* attributes = pango_layout_get_attributes(text);
  if (!attributes) return fonts;
  PangoAttrIterator* stretch = pango_attr_list_get_iterator(attributes);
  do {
    // Attributes change only the fields they name, so each stretch starts from a fresh copy of the
    // text's own font. The pointer stays good while the vector grows, since only its owner moves.
    Font font(pango_font_description_copy(own), pango_font_description_free);
    pango_attr_iterator_get_font(stretch, font.get(), nullptr, nullptr);
    // The iterator lends the family's name.
    pango_font_description_set_family(font.get(), pango_font_description_get_family(font.get()));
    const bool known = std::any_of(fonts.begin(), fonts.end(), [&](const Font& other) {
      return pango_font_description_equal(other.get(), font.get());
    });
    if (!known) fonts.push_back(std::move(font));
  } while (pango_attr_iterator_next(stretch));
  pango_attr_iterator_destroy(stretch);
  return fonts;
}

}  // namespace

bool DrawnInFamilyAsAsked(PangoLayout* text, const char* family) {
  PangoContext* context = pango_layout_get_context(text);
  const Fonts fonts = StretchFonts(text);
  // The list holds at least the text's own font, so even an empty text is checked.
  return std::all_of(fonts.begin(), fonts.end(),
                     [&](const Font& font) { return LoadedAsAsked(context, font.get(), family); });
}
