#include "font_family.h"

#include <fontconfig/fontconfig.h>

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

}  // namespace

bool DrawnInFamily(PangoLayout* text, const char* family) {
  PangoContext* context = pango_layout_get_context(text);
  PangoFontDescription* base = pango_font_description_copy(pango_context_get_font_description(context));
  if (const PangoFontDescription* own = pango_layout_get_font_description(text)) {
    pango_font_description_merge(base, own, TRUE);
  }
  bool in = LoadedInFamily(context, base, family);
  // Each stretch with fonts of its own (a hint's italics), from the font the
  // itemizer would start it with.
  if (PangoAttrList* attributes = pango_layout_get_attributes(text)) {
    PangoAttrIterator* stretch = pango_attr_list_get_iterator(attributes);
    do {
      PangoFontDescription* font = pango_font_description_copy(base);
      pango_attr_iterator_get_font(stretch, font, nullptr, nullptr);
      if (!pango_font_description_equal(font, base)) in = in && MatchesFamily(context, font, family);
      pango_font_description_free(font);
    } while (in && pango_attr_iterator_next(stretch));
    pango_attr_iterator_destroy(stretch);
  }
  pango_font_description_free(base);
  return in;
}
