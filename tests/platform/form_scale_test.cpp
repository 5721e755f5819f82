/*
 * Checks the factor by which a form's layout grows, and the rounding of lengths scaled by it. The
 * resolution sets the factor, never below 1, and a control whose text has outgrown its room can
 * raise it.
 */
#include "form_scale.h"

#include <gtest/gtest.h>

namespace {

TEST(LayoutScale, FollowsTheResolutionAndGrowsFurtherOnlyWhereAControlNeedsIt) {
  // Sizes as GTK gives them for a button labelled "Play" designed 95x26,
  // which asks one pixel more than that under the design's setting.
  const ControlFit play{{95, 26}, {38, 27}, {28, 17}, {28, 17}};
  const struct {
    const char* why;
    double dpi;
    // With several controls the most demanding one decides. In the case of 170 / 100, the
    // control's 1.7 beats the 1.5 that 144 dpi gives; in the shortfall case, 54 is set against 27,
    // the designed 26 and the missing pixel, which gives 2.0.
    std::vector<ControlFit> controls;
    // The resolution is rounded to whole dots first, so 96.4 gives 1.0 but 96.6 gives 97 / 96.
    double factor;
  } cases[] = {
      {"the design's setting", 96, {play}, 1.0},
      {"no controls", 96, {}, 1.0},
      {"a fraction off 96, as X servers derive it", 95.98, {play}, 1.0},
      {"just over, still 96 when rounded", 96.4, {play}, 1.0},
      {"97 dpi", 96.6, {play}, 97.0 / 96},
      {"never below the design", 72, {{{95, 26}, {30, 22}, {28, 17}, {21, 12}}}, 1.0},
      {"144 dpi, the texts fit the grown controls", 144, {{{95, 26}, {52, 35}, {28, 17}, {41, 25}}}, 1.5},
      {"192 dpi", 192, {{{95, 26}, {65, 44}, {28, 17}, {55, 34}}}, 2.0},
      {"a larger font at 96 dpi: the taller text needs more",
       96, {play, {{208, 27}, {235, 33}, {136, 17}, {190, 23}}}, 33.0 / 27},
      {"a text wider than the resolution alone makes room for, in a control without room to spare",
       144, {{{100, 20}, {170, 20}, {90, 10}, {160, 15}}}, 170.0 / 100},
      {"a control's room to spare takes a grown text", 96, {{{208, 27}, {150, 27}, {100, 17}, {120, 17}}}, 1.0},
      {"the design's shortfall is kept in proportion, not made good",
       96, {{{95, 26}, {54, 54}, {28, 17}, {28, 44}}}, 2.0},
      {"a length the description leaves open counts for nothing",
       96, {{{0, -1}, {500, 500}, {10, 10}, {400, 400}}}, 1.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(LayoutScale(c.dpi, c.controls), c.factor) << c.why;
}

TEST(ScaleLength, RoundsToTheNearestPixel) {
  const struct {
    int length;
    double factor;
    // 71 x 1.5 is 106.5 and goes up to 107, while 8 x 1.04 is 8.32 and stays 8.
    int scaled;
  } cases[] = {
      {320, 1.0, 320}, {71, 1.5, 107}, {461, 1.5, 692}, {23, 2.0, 46}, {95, 1.25, 119}, {8, 1.04, 8}, {0, 2.0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScaleLength(c.length, c.factor), c.scaled) << c.length << " x " << c.factor;
  }
}

}  // namespace
