#include "form_scale.h"

#include <gtest/gtest.h>

namespace {

TEST(LayoutScale, FollowsTheResolutionAndGrowsFurtherOnlyForATextThatGrewMore) {
  const TextGrowth same{{28, 17}, {28, 17}};
  const struct {
    const char* why;
    double dpi;
    std::vector<TextGrowth> texts;
    double factor;
  } cases[] = {
      {"the design's setting", 96, {same}, 1.0},
      {"no texts", 96, {}, 1.0},
      {"a fraction off 96, as X servers derive it", 95.98, {same}, 1.0},
      {"just over, still 96 when rounded", 96.4, {same}, 1.0},
      {"97 dpi", 96.6, {same}, 97.0 / 96},
      {"never below the design", 72, {{{28, 17}, {21, 13}}}, 1.0},
      {"144 dpi", 144, {{{28, 17}, {41, 25}}}, 1.5},
      {"192 dpi", 192, {{{28, 17}, {55, 34}}}, 2.0},
      {"a text wider than the resolution alone makes it", 144, {same, {{136, 17}, {214, 25}}}, 214.0 / 136},
      {"a larger font at 96 dpi, taller", 96, {{{28, 17}, {37, 24}}}, 24.0 / 17},
      {"a larger font at 96 dpi, wider", 96, {same, {{136, 17}, {190, 23}}}, 190.0 / 136},
      {"an empty text only has a height", 96, {{{0, 17}, {0, 20}}}, 20.0 / 17},
      {"a text that shows nothing counts for nothing", 120, {{{0, 0}, {5, 5}}}, 1.25},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(LayoutScale(c.dpi, c.texts), c.factor) << c.why;
}

TEST(ScaleLength, RoundsToTheNearestPixel) {
  const struct {
    int length;
    double factor;
    int scaled;
  } cases[] = {
      {320, 1.0, 320}, {71, 1.5, 107}, {461, 1.5, 692}, {23, 2.0, 46}, {95, 1.25, 119}, {8, 1.04, 8}, {0, 2.0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScaleLength(c.length, c.factor), c.scaled) << c.length << " x " << c.factor;
  }
}

}  // namespace
