#pragma once

#include <vector>

#include "toolkit.h"

// On any other setting than the design's a form grows by one factor, so that
// its texts and pictures, drawn larger or in a theme's wider frames, still
// show whole.

// The factor for the font resolution alone: dpi over 96 (whole dots per inch;
// X servers derive it from millimetres and land a fraction off), never below 1.
double ResolutionScale(double dpi);
int ScaleLength(int length, double factor);

// The largest factor a window of the designed size may grow by: X takes no
// window longer than 32767 pixels, and one larger than the screen shows no
// more of its texts. The resolution's factor, by which every text is drawn
// larger, holds even on a smaller screen, up to X's limit.
double LargestScale(double resolution, int designedWidth, int designedHeight, int screenWidth, int screenHeight);

// One length as the description gave it: a property of object, or a child
// property of the client area when place is set.
struct DesignedLength {
  GObject* object;
  const char* name;
  int length;
  bool place;
};

// The lengths the description gave a built window and the controls on its
// client area, kept as given: every layout starts from them, so the form
// shrinks back as well as grows.
class FormScale {
 public:
  explicit FormScale(GtkWindow* window);

  // Scales the lengths by the resolution's factor, or by more where that
  // leaves a control's text or picture cut under the toolkit's setting now.
  // Under the design's setting (96 dpi, no theme and no gtkrc file, the
  // default font, icon sizes and icon theme, texts in the design's font) they
  // are as designed, without measuring. Only what the controls show now
  // counts (ContentsOf). It grows no further than LargestScale allows on the
  // window's screen, where a text may then be cut.
  void Apply();

  const std::vector<GtkWidget*>& Controls() const { return controls_; }

  // Whether the last layout had to leave a text or the picture cut, at the
  // largest factor.
  bool Cut() const { return cut_; }

 private:
  void SetFactor(double factor);
  int Designed(const char* name) const;

  GtkWindow* window_;
  std::vector<GtkWidget*> controls_;
  std::vector<DesignedLength> designed_;
  double factor_ = 1;  // the one the lengths have now
  bool cut_ = false;
};
