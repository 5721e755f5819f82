#include "screen/window_placement.h"

#include <algorithm>

namespace {

// The start holds while the whole length fits in the span; otherwise it
// moves just enough to be in it, its beginning first.
int FitInSpan(int start, int length, int spanStart, int spanLength) {
  return std::max(spanStart, std::min(start, spanStart + spanLength - length));
}

}  // namespace

GdkPoint PlaceFrame(const GdkRectangle& shown, int width, int height, const GdkRectangle& monitor,
                    bool screenChanged) {
  if (!screenChanged && width == shown.width && height == shown.height) return {shown.x, shown.y};
  return {FitInSpan(shown.x, width, monitor.x, monitor.width), FitInSpan(shown.y, height, monitor.y, monitor.height)};
}
