#include "layout/font_caches.h"

#include <malloc.h>
#include <pango/pangofc-fontmap.h>

#include "toolkit.h"

namespace {

// cairo's own count: a font let go waits among this many before it goes.
constexpr int kFontsKept = 256;

// Lets go of as many fonts of no glyphs as cairo keeps, which pushes out the
// others.
void PushOutKeptFonts() {
  cairo_font_face_t* face = cairo_toy_font_face_create("Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  for (int i = 0; i < kFontsKept; ++i) {
    cairo_matrix_t size;
    // Sizes no text is drawn at, so none of them replaces a font in use.
    cairo_matrix_init_scale(&size, 1.0 + (i + 1) / 1024.0, 1.0);
    cairo_scaled_font_destroy(cairo_scaled_font_create(face, &size, &identity, options));
  }
  cairo_font_options_destroy(options);
  cairo_font_face_destroy(face);
}

}  // namespace

void ReleaseUnusedFonts() {
  PangoFontMap* fonts = pango_cairo_font_map_get_default();
  if (PANGO_IS_FC_FONT_MAP(fonts)) pango_fc_font_map_cache_clear(PANGO_FC_FONT_MAP(fonts));
  PushOutKeptFonts();
  malloc_trim(0);
}
