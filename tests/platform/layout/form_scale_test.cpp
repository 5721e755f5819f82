/*
 * Checks the arithmetic behind the size of a form: the factor the resolution asks for, the least
 * room a text's ink needs, the rounding of scaled lengths and the largest factor a screen allows.
 * The tests are tables of plain numbers, so no window is opened.
 */
#include "layout/form_scale.h"

#include <gtest/gtest.h>

#include "layout/control_fit.h"

namespace {

TEST(ResolutionScale, IsTheResolutionOver96InWholeDotsPerInchNeverBelow1) {
  const struct {
    // 96.6 rounds to 97 dots and gives 97 / 96, while 72 would give 0.75 and is held at 1.
    double dpi, factor;
  } cases[] = {
      {96, 1.0}, {95.98, 1.0}, {96.4, 1.0}, {96.6, 97.0 / 96}, {72, 1.0}, {144, 1.5}, {192, 2.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ResolutionScale(c.dpi), c.factor) << c.dpi;
}

// Texts as GTK lays them out, measured with the fonts named.
TEST(RoomForInk, IsTheSmallestRoomInWhichTheInkLandsWholeWhereGtkPlacesTheText) {
  const struct {
    const char* why;
    Placement text;
    // A result of 0 means that no room is enough. For ink 44 long starting 2 before a centred box
    // of 40, a room of 44 puts the box at (44 - 40) / 2 = 2, so the ink fills 0 to 44. A box held
    // at the start, with ink 12 long beginning at 6, needs 6 + 12 = 18.
    int room;
  } cases[] = {
      {"a one-line label, DejaVu Sans 10: its box may stay centred above a shorter room", {17, 2, 14, 0.5, true}, 14},
      {"URW Gothic 12, whose ink starts where its box does: the box must not start above the room",
       {17, 0, 15, 0.5, true}, 17},
      {"ink starting above its box", {17, -1, 16, 0.5, true}, 19},
      {"a cell's box starts at the room's start when the room is short", {21, 6, 12, 0.5, false}, 18},
      {"a cell's width, its box at the start", {150, 3, 134, 0.0, false}, 137},
      {"centred across, ink wider than the box", {40, -2, 44, 0.5, false}, 44},
      {"ink left of a box that is held at the room's start never fits", {100, -1, 50, 0.0, false}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(RoomForInk(c.text), c.room) << c.why;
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

// The window is designed 320x71.
TEST(LargestScale, KeepsTheWindowOnTheScreenUnlessTheResolutionAsksMoreAndAlwaysWithinXsLimit) {
  const struct {
    const char* why;
    double resolution;
    int screenWidth, screenHeight;
    // The tighter side decides: 1600 / 320 = 5 against 1200 / 71, about 16.9. A resolution of 1.5
    // overrides a screen with room for only 1.0, but 200 gives way to 32767 / 320.
    double largest;
  } cases[] = {
      {"the screen's width decides", 1.0, 1600, 1200, 5.0},
      {"its height decides on a wide, low screen", 1.0, 3200, 355, 5.0},
      {"at 144 dpi, a screen narrower than the grown window", 1.5, 320, 240, 1.5},
      {"never below the design on a tiny screen", 1.0, 160, 40, 1.0},
      {"1024 dpi on a screen of 1600x1200", 1024.0 / 96, 1600, 1200, 1024.0 / 96},
      {"no wider than X takes a window", 200.0, 1600, 1200, 32767.0 / 320},
      {"nor on a screen as wide as X allows", 1.0, 32767, 32767, 32767.0 / 320},
  };
  for (const auto& c : cases) {
    const double largest = LargestScale(c.resolution, 320, 71, c.screenWidth, c.screenHeight);
    EXPECT_DOUBLE_EQ(largest, c.largest) << c.why;
    // Checks the rounded width itself, since rounding up could take it past the limit even when
    // the factor looks right.
    EXPECT_LE(ScaleLength(320, largest), 32767) << c.why;
  }
}

}  // namespace
