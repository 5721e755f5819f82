/*
 * Checks the position PlaceFrame gives a window frame, from where the frame is shown now, its new
 * size, the monitor's rectangle and whether the screen changed. Each row of one table holds such a
 * call and the corner expected from it, written as a subtraction where an edge decides it.
 */
#include "screen/window_placement.h"

#include <gtest/gtest.h>

namespace {

TEST(PlaceFrame, MovesOnlyForANewSizeOrScreenAndOnlyAsFarAsTheMonitorNeeds) {
  constexpr bool kScreenChanged = true, kSameScreen = false;
  const GdkRectangle screen{0, 0, 1280, 1024};
  // Starts at x = 1280, so a position reckoned from 0 instead of the monitor's own corner would
  // show up.
  const GdkRectangle right{1280, 0, 800, 600};  // beside the screen's one
  // With the same size and screen the position stays, even off the monitor. Otherwise both axes
  // are fitted: growing only from 71 to 80 high still moves x from 1100 to 1280 - 320 = 960. The
  // left and top edges win when the frame does not fit: 480 wide on a monitor of 400 at 1280 would
  // give 1200, so x becomes 1280.
  const struct {
    const char* name;
    GdkRectangle shown;
    int width, height;
    GdkRectangle monitor;
    bool screenChanged;
    // The top left corner of the frame, title bar and borders included, in the same coordinates as
    // the monitor.
    GdkPoint placed;
  } cases[] = {
      {"the same size, partly past the edge where the user put it", {1100, 300, 320, 71}, 320, 71, screen,
       kSameScreen, {1100, 300}},
      {"the same size, wholly off the monitor", {1500, 300, 320, 71}, 320, 71, screen, kSameScreen, {1500, 300}},
      {"grown and still wholly on", {200, 300, 320, 71}, 480, 107, screen, kSameScreen, {200, 300}},
      {"grown past the right and bottom edges", {1000, 950, 320, 71}, 480, 107, screen, kSameScreen,
       {1280 - 480, 1024 - 107}},
      {"grown with a frame of 1 px and a title bar of 22", {1000, 950, 322, 94}, 482, 130, screen, kSameScreen,
       {1280 - 482, 1024 - 130}},
      {"shrunk, partly past the edge", {1100, 300, 480, 107}, 320, 71, screen, kSameScreen, {1280 - 320, 300}},
      {"grown only in height", {1100, 1000, 320, 71}, 320, 80, screen, kSameScreen, {960, 1024 - 80}},
      {"a screen change, wholly on", {200, 300, 320, 71}, 320, 71, screen, kScreenChanged, {200, 300}},
      {"a screen change, partly past the edge", {1100, 300, 320, 71}, 320, 71, screen, kScreenChanged,
       {1280 - 320, 300}},
      {"a screen shrunk to 800x600 under a window at 900,900", {900, 900, 320, 71}, 320, 71, {0, 0, 800, 600},
       kScreenChanged, {800 - 320, 600 - 71}},
      {"grown near the bottom of a monitor right of another", {1500, 520, 320, 71}, 480, 107, right, kSameScreen,
       {1500, 600 - 107}},
      {"left of and above the monitor", {1000, -50, 320, 71}, 320, 71, right, kScreenChanged, {1280, 0}},
      {"wider than the monitor", {1300, 200, 320, 71}, 480, 107, {1280, 0, 400, 300}, kSameScreen,
       {1280, 300 - 107}},
      {"larger than the monitor both ways", {300, 200, 320, 71}, 480, 107, {0, 0, 320, 100}, kScreenChanged,
       {0, 0}},
      // Only the left edge goes to the monitor's: the window is as high as
      // ever, and its top is on the monitor already.
      {"wider than the monitor, not higher", {1000, 110, 320, 71}, 320, 71, {980, 100, 300, 150}, kScreenChanged,
       {980, 110}},
      // Metacity's frame: no border, a title bar of 37. The frame's bottom
      // goes to the screen's, the window's top to 800 - 142.
      {"grown by 2 at the bottom of a 1280x800 screen under a title bar of 37", {600, 660 - 37, 320, 71 + 37}, 640,
       142 + 37, {0, 0, 1280, 800}, kSameScreen, {600, 800 - 142 - 37}},
  };
  for (const auto& c : cases) {
    const GdkPoint placed = PlaceFrame(c.shown, c.width, c.height, c.monitor, c.screenChanged);
    EXPECT_EQ(placed.x, c.placed.x) << c.name;
    EXPECT_EQ(placed.y, c.placed.y) << c.name;
  }
}

}  // namespace
