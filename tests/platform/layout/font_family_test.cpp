/*
 * Checks that DrawnInFamilyAsAsked accepts a text only if it is drawn in the given family and also
 * at the size, style and shape asked for. Each case wraps its own fontconfig rules around the
 * tests' configuration, builds a separate font map from them and lays out the same sentence. The
 * rules thus change what fontconfig hands out in one case without reaching the others.
 */
#include "layout/font_family.h"

#include <gtest/gtest.h>
#include <pango/pangofc-fontmap.h>

#include <cstdlib>
#include <string>

#include "gobject_ptr.h"

namespace {

// The tests' fonts, with rules of a user's own fontconfig file after them.
GObjectPtr<PangoFontMap> FontsWithRules(const std::string& rules) {
  const char* tests = std::getenv("FONTCONFIG_FILE");
  // The include comes first so that the case's rules act on top of it. With ignore_missing set to
  // "no", an absent file is an error and fails the load instead of leaving no fonts.
  const std::string file = std::string("<?xml version=\"1.0\"?><fontconfig><include ignore_missing=\"no\">") +
                           (tests ? tests : "/etc/fonts/fonts.conf") + "</include>" + rules + "</fontconfig>";
  FcConfig* config = FcConfigCreate();
  EXPECT_TRUE(FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(file.c_str()), FcTrue));
  // Loading only reads the rules and font directories; the fonts themselves are gathered here, so
  // this has to come before the map uses the configuration.
  FcConfigBuildFonts(config);
  GObjectPtr<PangoFontMap> fonts(pango_cairo_font_map_new());
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fonts.get()), config);
  // Drops this function's reference; the font map holds its own.
  FcConfigDestroy(config);
  return fonts;
}

// What the rules edit in the font fontconfig hands out for italics, or for any font.
std::string ForItalics(const std::string& edit) {
  // Rules for the target "font" edit the font after it has been chosen. Oblique ranks above italic
  // on fontconfig's slant scale, so more_eq also catches DejaVu Sans Oblique.
  return "<match target=\"font\"><test name=\"slant\" compare=\"more_eq\"><const>italic</const></test>" + edit +
         "</match>";
}
std::string ForAll(const std::string& edit) { return "<match target=\"font\">" + edit + "</match>"; }

// The tests' fonts draw "Sans" in DejaVu Sans, italics in DejaVu Sans Oblique.
TEST(DrawnInFamilyAsAsked, HoldsOnlyWhereEveryStretchIsDrawnInTheFamilyAtItsOwnSizeStyleAndShape) {
  // Multiplies the size already chosen, so the font keeps its family and style but is drawn at 1.5
  // times the size asked for.
  const std::string larger =
      "<edit name=\"pixelsize\" mode=\"assign\"><times><name>pixelsize</name><double>1.5</double></times></edit>";
  // The four numbers are xx, xy, yx and yy, so 1.5 in first place stretches the glyphs across and
  // leaves their height alone. In the sheared rule below, 0.6 as yx lifts the ink further the more
  // it lies to the right.
  const std::string wider =
      "<edit name=\"matrix\" mode=\"assign\"><times><name>matrix</name><matrix><double>1.5</double><double>0</double>"
      "<double>0</double><double>1</double></matrix></times></edit>";
  // Text rising to the right, its ink above the line.
  const std::string sheared =
      "<edit name=\"matrix\" mode=\"assign\"><times><name>matrix</name><matrix><double>1</double><double>0</double>"
      "<double>0.6</double><double>1</double></matrix></times></edit>";
  // Thickens the strokes while family, size and slant stay as asked, so the family's name alone
  // would not reveal it.
  const std::string bolder = "<edit name=\"embolden\" mode=\"assign\"><bool>true</bool></edit>";
  // The target "pattern" changes the request before a font is chosen, so italics are asked for but
  // an upright font is found.
  const std::string upright = "<match target=\"pattern\"><edit name=\"slant\" mode=\"assign\"><const>roman</const>"
                              "</edit></match>";
  // For italic requests, puts another family ahead of all those asked for; the strong binding
  // makes it win over the rest of the match.
  const std::string otherItalics =
      "<match target=\"pattern\"><test name=\"slant\" compare=\"more_eq\"><const>italic</const></test>"
      "<edit name=\"family\" mode=\"prepend_first\" binding=\"strong\"><string>URW Bookman</string></edit></match>";
  const struct {
    const char* why;
    const char* font;
    PangoAttribute* stretch;  // over "played", or none
    // Complete match elements: a bare edit has to go through ForItalics or ForAll first, while the
    // last two rules above already carry their own.
    std::string rules;
    // A rule counts only where it touches the text: larger italics leave a text without italics as
    // asked, but fail one with an italic stretch.
    bool asAsked;
  } cases[] = {
      {"the default font", "Sans 10", nullptr, "", true},
      {"an italic stretch, as the hint draws", "Sans 10", pango_attr_style_new(PANGO_STYLE_ITALIC), "", true},
      {"a bold stretch", "Sans 10", pango_attr_weight_new(PANGO_WEIGHT_BOLD), "", true},
      {"a size in pixels", "Sans 13px", nullptr, "", true},
      {"a stretch in another family", "Sans 10", pango_attr_family_new("Nimbus Mono PS"), "", false},
      {"the whole text in another family", "Nimbus Mono PS 10", nullptr, "", false},
      {"another family, an italic stretch", "URW Gothic 10", pango_attr_style_new(PANGO_STYLE_ITALIC), "", false},
      {"every font drawn half as large again", "Sans 10", nullptr, ForAll(larger), false},
      {"every font through a wider matrix", "Sans 10", nullptr, ForAll(wider), false},
      {"every font sheared vertically", "Sans 10", nullptr, ForAll(sheared), false},
      {"every font emboldened", "Sans 10", nullptr, ForAll(bolder), false},
      {"italics larger", "Sans 10", pango_attr_style_new(PANGO_STYLE_ITALIC), ForItalics(larger), false},
      {"italics larger, none asked for", "Sans 10", nullptr, ForItalics(larger), true},
      {"italics through a wider matrix", "Sans 10", pango_attr_style_new(PANGO_STYLE_ITALIC), ForItalics(wider),
       false},
      {"italics from another family", "Sans 10", pango_attr_style_new(PANGO_STYLE_ITALIC), otherItalics, false},
      {"italics drawn upright", "Sans 10", pango_attr_style_new(PANGO_STYLE_ITALIC), upright, false},
  };
  for (const auto& c : cases) {
    // A fresh map per case, so that fonts chosen under one case's rules are not reused in the
    // next.
    GObjectPtr<PangoFontMap> fonts = FontsWithRules(c.rules);
    GObjectPtr<PangoContext> context(pango_font_map_create_context(fonts.get()));
    PangoFontDescription* font = pango_font_description_from_string(c.font);
    pango_context_set_font_description(context.get(), font);
    pango_font_description_free(font);
    GObjectPtr<PangoLayout> text(pango_layout_new(context.get()));
    pango_layout_set_text(text.get(), "File to be played", -1);
    if (c.stretch) {
      // Starts the attribute at "played", after the 11 bytes of "File to be ", and lets it run to
      // the end.
      c.stretch->start_index = 11;
      PangoAttrList* attributes = pango_attr_list_new();
      // Hands the attribute over to the list, which frees it with itself.
      pango_attr_list_insert(attributes, c.stretch);
      pango_layout_set_attributes(text.get(), attributes);
      pango_attr_list_unref(attributes);
    }
    EXPECT_EQ(DrawnInFamilyAsAsked(text.get(), "DejaVu Sans"), c.asAsked) << c.why;
  }
}

}  // namespace
