#include "widgets/readable_colour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

namespace {

GdkColor Colour(const char* name) {
  GdkColor colour{};
  gdk_color_parse(name, &colour);
  return colour;
}

TEST(ContrastRatio, IsWcag2sRatioOfRelativeLuminances) {
  const struct {
    const char *a, *b;
    double ratio;
  } cases[] = {
      {"#000000", "#ffffff", 21.0},
      {"#ffffff", "#000000", 21.0},
      {"#808080", "#808080", 1.0},
      // Themes' insensitive text on their entries, as measured on screen: GTK's
      // own, Adwaita-dark's, Adwaita's.
      {"#757575", "#ffffff", 4.61},
      {"#919494", "#232729", 4.93},
      {"#8b8e8f", "#ffffff", 3.30},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(ContrastRatio(Colour(c.a), Colour(c.b)), c.ratio, 0.005) << c.a << " on " << c.b;
  }
}

std::string Name(const GdkColor& colour) {
  char name[16];
  snprintf(name, sizeof name, "#%04x%04x%04x", colour.red, colour.green, colour.blue);
  return name;
}

bool Within(guint16 value, guint16 from, guint16 to) {
  return std::min(from, to) <= value && value <= std::max(from, to);
}

TEST(ReadableColour, KeepsAReadableColourAndMovesAnotherTowardTheTextJustUntilItReads) {
  const struct {
    const char* why;
    const char *faint, *text, *background;
    const char* chosen;  // the colour returned, or none where any just readable one will do
  } cases[] = {
      {"GTK's own colours", "#757575", "#000000", "#ffffff", "#757575"},
      {"Adwaita-dark", "#919494", "#ffffff", "#232729", "#919494"},
      {"far past the ratio", "#595959", "#000000", "#ffffff", "#595959"},
      {"a colour of 16 bits a channel is kept whole", "#757475747574", "#000000", "#ffffff", "#757475747574"},
      {"black on white", "#000000", "#000000", "#ffffff", "#000000"},
      {"Adwaita", "#8b8e8f", "#000000", "#ffffff", nullptr},
      {"HighContrast", "#999999", "#000000", "#ffffff", nullptr},
      {"Clearlooks", "#a9a5a2", "#1a1a1a", "#ffffff", nullptr},
      {"lighter on a dark background", "#505050", "#ffffff", "#232729", nullptr},
      {"the faint colour as the background", "#ffffff", "#000000", "#ffffff", nullptr},
      // A channel rounds to the nearest level of 8 bits: blue to 0x92 here, not down to 0x91.
      {"a channel halfway between levels", "#b0b0b0", "#101060", "#fffff0", "#737392"},
      // Where none reads, the one that reads best on the way.
      {"even the text falls short", "#bbbbbb", "#888888", "#ffffff", "#888888"},
      {"the text as the background: the faint colour reads best", "#888888", "#ffffff", "#ffffff", "#888888"},
      {"darkest between a red and a green", "#ff3c3c", "#3cc83c", "#ffffff", "#c8633c"},
      {"the text colour itself where it reads best (4.13:1)", "#f0f0f0", "#202020", "#808080", "#202020"},
      // The last halving decides between the two: #ede870 reads at 4.536:1.
      {"just readable at 4.526:1, not a level past it", "#ece76d", "#fcf9c4", "#3e6a86", "#ece870"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const GdkColor faint = Colour(c.faint), text = Colour(c.text), background = Colour(c.background);
    const GdkColor chosen = ReadableColour(faint, text, background);
    if (c.chosen) {
      EXPECT_EQ(Name(chosen), Name(Colour(c.chosen)));
      continue;
    }
    EXPECT_GE(ContrastRatio(chosen, background), kReadableContrast) << Name(chosen);
    // Just readable: a level of 8 bits adds less than 0.1 to the contrast here.
    EXPECT_LT(ContrastRatio(chosen, background), kReadableContrast + 0.1) << Name(chosen);
    EXPECT_TRUE(Within(chosen.red, faint.red, text.red) && Within(chosen.green, faint.green, text.green) &&
                Within(chosen.blue, faint.blue, text.blue))
        << Name(chosen) << " lies on the way from " << c.faint << " to " << c.text;
    // Cairo draws the upper 8 bits of a channel, so the lower repeat them.
    EXPECT_EQ(chosen.red % 257 + chosen.green % 257 + chosen.blue % 257, 0) << Name(chosen);
  }
}

// The colour at step of steps on the way from faint to text, each channel at
// its nearest level of 8 bits.
GdkColor OnTheWay(const GdkColor& faint, const GdkColor& text, int step, int steps) {
  const auto channel = [&](guint16 from, guint16 to) {
    return static_cast<guint16>(257 * std::lround((from + (to - from) * double(step) / steps) / 257.0));
  };
  return {0, channel(faint.red, text.red), channel(faint.green, text.green), channel(faint.blue, text.blue)};
}

bool Equal(const GdkColor& a, const GdkColor& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

// Every colour a search could choose, tried one by one: a step of 1/512 of
// the way moves a channel by less than one level, 1/256 by at most one.
// Seeded by Google Test's --gtest_random_seed, which a failure names.
TEST(ReadableColour, AgreesWithTryingEveryStepOnTheWayForRandomColours) {
  const int seed = testing::UnitTest::GetInstance()->random_seed();
  SCOPED_TRACE("--gtest_random_seed=" + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> level(0, 255);
  const auto any = [&] {
    return GdkColor{0, guint16(257 * level(random)), guint16(257 * level(random)), guint16(257 * level(random))};
  };
  for (int i = 0; i < 3000; ++i) {
    const GdkColor faint = any(), text = any(), background = any();
    const auto reads = [&](const GdkColor& c) { return ContrastRatio(c, background) >= kReadableContrast; };
    const GdkColor chosen = ReadableColour(faint, text, background);
    const std::string triple = Name(faint) + " toward " + Name(text) + " on " + Name(background) + ": " + Name(chosen);
    if (reads(faint)) {
      ASSERT_TRUE(Equal(chosen, faint)) << triple;
    } else if (reads(text)) {
      ASSERT_TRUE(reads(chosen)) << triple;
      bool justReadable = false;
      for (int step = 1; step <= 512 && !justReadable; ++step) {
        justReadable = Equal(OnTheWay(faint, text, step, 512), chosen) && !reads(OnTheWay(faint, text, step - 1, 512));
      }
      ASSERT_TRUE(justReadable) << triple << " lies on the way with the step before it unreadable";
    } else {
      bool onTheWay = false;
      for (int step = 0; step <= 256; ++step) {
        const GdkColor other = OnTheWay(faint, text, step, 256);
        onTheWay = onTheWay || Equal(other, chosen);
        ASSERT_GE(ContrastRatio(chosen, background), ContrastRatio(other, background))
            << triple << " against " << Name(other);
      }
      ASSERT_TRUE(onTheWay) << triple;
    }
  }
}

}  // namespace
