#pragma once

// Gives back the memory the toolkit keeps for fonts no text uses any more.
// Pango keeps the fonts it matched, and cairo the last 256 fonts let go, each
// with every glyph it drew: after texts drawn thousands of pixels high,
// hundreds of megabytes, which would otherwise stay until hundreds of other
// fonts had been used. Costs the next drawing of each text its glyphs again.
void ReleaseUnusedFonts();
