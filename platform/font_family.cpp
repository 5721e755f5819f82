#include "font_family.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "gobject_ptr.h"

namespace {

bool LoadedInFamily(PangoContext* context, const PangoFontDescription* font, const char* family) {
  GObjectPtr<PangoFont> loaded(pango_context_load_font(context, font));
  if (!loaded) return false;
  PangoFontDescription* described = pango_font_describe(loaded.get());
  const bool in = g_strcmp0(pango_font_description_get_family(described), family) == 0;
  pango_font_description_free(described);
  return in;
}

FcPattern* PatternOf(const PangoFontDescription* font, PangoLanguage* language) {
  FcPattern* pattern = FcPatternCreate();
  const char* named = pango_font_description_get_family(font);
  gchar** families = g_strsplit(named ? named : "", ",", -1);
  for (gchar** family = families; *family; ++family) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(g_strstrip(*family)));
  }
  g_strfreev(families);
  const PangoStyle style = pango_font_description_get_style(font);
  FcPatternAddInteger(pattern, FC_SLANT,
                      style == PANGO_STYLE_ITALIC    ? FC_SLANT_ITALIC
                      : style == PANGO_STYLE_OBLIQUE ? FC_SLANT_OBLIQUE
                                                     : FC_SLANT_ROMAN);
  FcPatternAddDouble(pattern, FC_WEIGHT, FcWeightFromOpenTypeDouble(pango_font_description_get_weight(font)));
  FcPatternAddDouble(pattern, FC_SIZE, pango_font_description_get_size(font) / double(PANGO_SCALE));
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(pango_language_to_string(language)));
  return pattern;
}

// Asked of fontconfig itself: Pango would queue the match behind its sorting
// of every font for the fonts asked for before, milliseconds where many fonts
// are installed.
bool MatchesFamily(PangoContext* context, const PangoFontDescription* font, const char* family) {
  FcPattern* pattern = PatternOf(font, pango_context_get_language(context));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* matched = nullptr;
  const bool in = match && FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch &&
                  g_strcmp0(reinterpret_cast<const char*>(matched), family) == 0;
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return in;
}

using Font = std::unique_ptr<PangoFontDescription, decltype(&pango_font_description_free)>;
using Fonts = std::vector<Font>;

// The text's own font, then each other font one of its stretches starts with
// (a hint's italics), as the itemizer would ask for it.
Fonts StretchFonts(PangoLayout* text) {
  Fonts fonts;
  PangoFontDescription* own = pango_font_description_copy(pango_context_get_font_description(pango_layout_get_context(text)));
  if (const PangoFontDescription* layouts = pango_layout_get_font_description(text)) {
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
  const Fonts fonts = StretchFonts(text);
  if (!LoadedInFamily(context, fonts.front().get(), family)) return false;
  for (auto font = fonts.begin() + 1; font != fonts.end(); ++font) {
    if (!MatchesFamily(context, font->get(), family)) return false;
  }
  return true;
}

void RequestStretchFonts(PangoLayout* text) {
  PangoContext* context = pango_layout_get_context(text);
  const Fonts fonts = StretchFonts(text);
  for (auto font = fonts.begin() + 1; font != fonts.end(); ++font) {
    g_object_unref(pango_context_load_fontset(context, font->get(), pango_context_get_language(context)));
  }
}
