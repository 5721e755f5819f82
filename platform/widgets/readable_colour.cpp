#include "widgets/readable_colour.h"

#include <cmath>

namespace {

double Linear(guint16 channel) {
  const double c = channel / 65535.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const GdkColor& colour) {
  return 0.2126 * Linear(colour.red) + 0.7152 * Linear(colour.green) + 0.0722 * Linear(colour.blue);
}

// Cairo draws a channel of 16 bits with its upper 8, so a colour is judged
// by a channel of 8 bits, repeated to fill 16.
guint16 Between(guint16 from, guint16 to, double at) {
  const long eight = std::lround((from + (to - from) * at) / 257.0);
  return static_cast<guint16>(eight * 257);
}

GdkColor Between(const GdkColor& from, const GdkColor& to, double at) {
  return {0, Between(from.red, to.red, at), Between(from.green, to.green, at), Between(from.blue, to.blue, at)};
}

// Where none on the way reads: the one closest to reading, looked for at every
// level of 8 bits, since contrast need not grow along the way; faint itself
// where none beats it (a text colour as light as the background).
GdkColor BestOnTheWay(const GdkColor& faint, const GdkColor& text, const GdkColor& background) {
  GdkColor best = faint;
  double bestRatio = ContrastRatio(faint, background);
  for (int step = 1; step <= 256; ++step) {
    const GdkColor colour = Between(faint, text, step / 256.0);
    const double ratio = ContrastRatio(colour, background);
    if (ratio > bestRatio) {
      best = colour;
      bestRatio = ratio;
    }
  }
  return best;
}

}  // namespace

double ContrastRatio(const GdkColor& a, const GdkColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::fmax(la, lb) + 0.05) / (std::fmin(la, lb) + 0.05);
}

GdkColor ReadableColour(const GdkColor& faint, const GdkColor& text, const GdkColor& background) {
  if (ContrastRatio(faint, background) >= kReadableContrast) return faint;
  if (ContrastRatio(Between(faint, text, 1), background) < kReadableContrast) {
    return BestOnTheWay(faint, text, background);
  }
  // Halved until a step along the way changes a channel by less than one level
  // of 8 bits.
  double shortOf = 0, reaching = 1;
  while (reaching - shortOf > 1.0 / 512) {
    const double middle = (shortOf + reaching) / 2;
    (ContrastRatio(Between(faint, text, middle), background) >= kReadableContrast ? reaching : shortOf) = middle;
  }
  return Between(faint, text, reaching);
}
