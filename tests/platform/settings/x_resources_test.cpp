#include "settings/x_resources.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Xlib's resource matching, not a search for the text "Xft.dpi".
TEST(XftDpiAmong, FindsTheResolutionAsXGetDefaultFindsIt) {
  const struct {
    const char* resources;
    std::optional<double> dpi;
  } cases[] = {
      {"Xft.dpi: 144\n", 144},
      {"Xft.dpi:\t120.5\n", 120.5},
      {"Xft.antialias: 1\nXft.dpi: 192\nXft.hinting: 1\n", 192},
      {"*dpi: 110\n", 110},
      {"?.dpi: 100\n", 100},
      {"Xft.dpi: 144\n*dpi: 96\n", 144},
      {"*dpi: 96\nXft.dpi: 144\n", 144},
      {"Xft.dpi: 96\nXft.dpi: 144\n", 144},
      // Read up to what is not a number, as GTK reads it.
      {"Xft.dpi: 144dpi\n", 144},
      {"Xft.dpi: none\n", std::nullopt},
      {"Xft.Dpi: 144\n", std::nullopt},
      {"Xterm.dpi: 144\n", std::nullopt},
      {"! Xft.dpi: 144\n", std::nullopt},
      {"xterm*faceSize: 12\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(XftDpiAmong(c.resources), c.dpi) << c.resources;
  }
}

}  // namespace
