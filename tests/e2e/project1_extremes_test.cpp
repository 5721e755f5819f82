// The built program under settings at the edge of what it handles: fonts
// larger than the screen or than X allows a window, the memory they take, and
// fonts that fontconfig's rules draw otherwise than the program asks.
#include <fontconfig/fontconfig.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "desktop_driver.h"
#include "laid_out_program.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kDesignSettings = "Xft/DPI 98304\n";
std::string FontAt96(const std::string& font) { return "Gtk/FontName \"" + font + "\"\n" + kDesignSettings; }

// Whether the program has shown its window, been laid out and settled.
bool StartedAndIdle(const ProgramOnItsOwnServer& started) {
  return !started.window.empty() && WaitUntil([&] { return std::filesystem::exists(started.probe); }) &&
         WaitUntilSettled(started.window, 10s);
}

// Serves settings to the running program, as a desktop does when the user
// changes them, and waits until it has laid its window out for them and
// settled; false where it has not.
bool ChangeSettings(ProgramOnItsOwnServer& started, const std::string& settings) {
  std::filesystem::remove(started.probe);
  return started.xsettings->Change(settings) &&
         WaitUntil([&] { return std::filesystem::exists(started.probe); }, 30s) &&
         WaitUntilSettled(started.window, 60s);
}

// The window is 320x71 on a screen of 1600x1200. Grown by what their texts
// ask at these fonts, it would be wider than the 32767 pixels X allows a
// window. A font grows it no further than the screen, by 1600/320; a
// resolution's factor, by which every text is drawn larger, holds past the
// screen: 1024 dpi, 10.67 times 96.
TEST(Project1AtExtremeSettings, LivesOnThroughFontsLargerThanTheScreenWithTheWindowNoLargerThanItOrTheResolutionAsks) {
  const struct {
    const char* name;
    std::string settings;
    WindowFrame size;  // its width and height
  } steps[] = {
      {"Sans 1500 at 96 dpi: as wide as the screen", FontAt96("Sans 1500"), {0, 0, 1600, 355}},
      {"Sans 140 at 1024 dpi: the resolution's factor",
       "Gtk/FontName \"Sans 140\"\nXft/DPI 1048576\n",
       {0, 0, 3413, 757}},
      {"the design's setting again", kDesignSettings, {0, 0, 320, 71}},
  };
  ProgramOnItsOwnServer started({"", kDesignSettings, ""});
  ASSERT_TRUE(StartedAndIdle(started));
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_TRUE(ChangeSettings(started, step.settings)) << "laid out anew";
    ASSERT_TRUE(started.program->Running()) << "the program still runs";
    const WindowFrame frame = FrameOf(started.window);
    EXPECT_EQ(frame.width, step.size.width) << frame;
    EXPECT_EQ(frame.height, step.size.height) << frame;
  }
}

// Kilobytes of memory process pid holds (VmRSS); -1 once it is gone.
long ResidentKb(pid_t pid) {
  std::istringstream status(ReadFile("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return -1;
}

// Texts 5000 pixels high, cut at the largest window, take some 200 MB of
// glyphs, given back once the texts fit again: measured here, with the
// layout probe, 20.8 MB at the start, 227 to 236 MB at 5000px, 21.8 to 22.1
// MB back at the design's setting; 232 MB where nothing is given back.
TEST(Project1AtExtremeSettings, GivesBackTheMemoryOfTextsDrawnThousandsOfPixelsHighOnceTheSettingsReturn) {
  constexpr long kMargin = 16 * 1024;
  ProgramOnItsOwnServer started({"", kDesignSettings, ""});
  ASSERT_TRUE(StartedAndIdle(started));
  const pid_t pid = started.program->Pid();
  const long atStart = ResidentKb(pid);

  ASSERT_TRUE(ChangeSettings(started, FontAt96("Sans 5000px")));
  // The program may wait, idle, on a busy X server between glyphs.
  ASSERT_TRUE(WaitUntil([&] { return ResidentKb(pid) > atStart + 8 * kMargin; }, 60s))
      << "the absurd font took memory, or there is none to give back";
  ASSERT_TRUE(WaitUntilSettled(started.window, 60s));
  const long atLargest = ResidentKb(pid);

  ASSERT_TRUE(ChangeSettings(started, kDesignSettings));
  const WindowFrame frame = FrameOf(started.window);
  EXPECT_EQ(frame.width, 320);
  EXPECT_EQ(frame.height, 71);
  const long atEnd = ResidentKb(pid);
  RecordProperty("resident kB at start, at 5000px, back",
                 std::to_string(atStart) + ", " + std::to_string(atLargest) + ", " + std::to_string(atEnd));
  EXPECT_LE(atEnd, atStart + kMargin) << "kB at start " << atStart << ", at 5000px " << atLargest;
}

// The tests' own fonts (FONTCONFIG_FILE, "Sans" as the design's DejaVu Sans)
// with rules of fontconfig's format added after them, in a file in dir.
std::string FontsWithRules(const TempDir& dir, const std::string& rules) {
  const char* testsFonts = std::getenv("FONTCONFIG_FILE");
  if (!testsFonts) {
    ADD_FAILURE() << "FONTCONFIG_FILE names the tests' fonts, as CTest sets it";
    return "";
  }
  WriteFile(dir / "fonts.conf",
            std::string("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                        "<fontconfig>\n  <include ignore_missing=\"no\">") +
                testsFonts + "</include>\n" + rules + "</fontconfig>\n");
  return dir / "fonts.conf";
}

// A rule of fontconfig's that draws the fonts passing test (every font,
// without one) through a matrix scaling them xx times across and yy up.
std::string Matrix(double xx, double yy, const std::string& test = "") {
  std::ostringstream rule;
  rule << "  <match target=\"font\">" << test << "<edit name=\"matrix\" mode=\"assign\"><times><name>matrix</name>"
       << "<matrix><double>" << xx << "</double><double>0</double><double>0</double><double>" << yy
       << "</double></matrix></times></edit></match>\n";
  return rule.str();
}

// The family fontconfig draws a font of family in, under the tests' fonts:
// another one where that family is not installed.
std::string MatchedFamily(const std::string& family) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* matched = nullptr;
  std::string found;
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch) {
    found = reinterpret_cast<const char*>(matched);
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return found;
}

const ShownText* Find(const std::vector<ShownText>& texts, const std::string& what) {
  const auto found = std::find_if(texts.begin(), texts.end(), [&](const ShownText& t) { return t.what == what; });
  return found == texts.end() ? nullptr : &*found;
}

// The entry's text window, in which GTK draws the entry's text and the
// program its hint, in window coordinates: GTK centres it in the entry, which
// stands at the design's 8,8 grown by the window's factor.
WindowFrame TextWindow(const ShownText& entry, const ShownText& hint, double factor) {
  const int corner = std::lround(8 * factor);
  return {corner + (entry.roomWidth - hint.roomWidth) / 2, corner + (entry.roomHeight - hint.roomHeight) / 2,
          hint.roomWidth, hint.roomHeight};
}

// The box around the pixels of an area of the window that differ from the
// area's most common colour, from the area's corner; empty where none do.
WindowFrame DrawnInk(const std::string& window, const WindowFrame& area) {
  const std::vector<unsigned long> pixels = PixelsOf(window, area);
  if (pixels.empty() || pixels.size() != static_cast<size_t>(area.width) * area.height) return {};
  std::map<unsigned long, int> counts;
  for (unsigned long pixel : pixels) ++counts[pixel];
  const unsigned long background = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                                     return a.second < b.second;
                                   })->first;
  int left = area.width, top = area.height, right = -1, bottom = -1;
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      if (pixels[y * area.width + x] == background) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

// Whether the pixels drawn, in the box drawn, are the whole of the ink Pango
// places in the box ink: Pango rounds ink out to whole pixels, and a pixel
// that a glyph barely touches may keep the background's colour.
bool WholeInk(const WindowFrame& drawn, const WindowFrame& ink) {
  const int left = drawn.x - ink.x, top = drawn.y - ink.y;
  const int right = ink.x + ink.width - (drawn.x + drawn.width), bottom = ink.y + ink.height - (drawn.y + drawn.height);
  return std::ranges::all_of(std::initializer_list<int>{left, top, right, bottom},
                             [](int inside) { return inside == 0 || inside == 1; });
}

// At 96 dpi with no theme, in fonts that draw taller or wider than the
// design's DejaVu Sans, or in DejaVu Sans that fontconfig's rules draw
// otherwise than asked (the design's shortcut does not hold there), the
// window grows until every text and the picture show whole. The hint is
// checked by the window's pixels too: drawn in the entry's text window, its
// ink is all there, where the probe says it lies.
TEST(Project1AtExtremeSettings, GrowsUntilEveryTextAndTheHintShowWholeInFontsDrawnOtherwiseThanTheDesigns) {
  const struct {
    const char* name;
    std::string xsettings;
    std::string rules;             // fontconfig's, after the tests' own
    const char* family = nullptr;  // that the row needs installed
  } rows[] = {
      // Each text's ink rising to the right, above its room: 427x95.
      {"every font sheared vertically", kDesignSettings,
       "  <match target=\"font\"><edit name=\"matrix\" mode=\"assign\"><times><name>matrix</name><matrix>"
       "<double>1</double><double>0</double><double>0.6</double><double>1</double></matrix></times></edit></match>\n"},
      {"Noto Traditional Nushu 30, deep descenders", FontAt96("Noto Traditional Nushu 30"), "",
       "Noto Traditional Nushu"},
      {"italics drawn wider and taller", kDesignSettings,
       Matrix(2.8, 1.8, "<test name=\"slant\" compare=\"more_eq\"><const>italic</const></test>")},
      {"every font 1.5 times its pixel size", kDesignSettings,
       "  <match target=\"font\"><edit name=\"pixelsize\" mode=\"assign\"><times><name>pixelsize</name>"
       "<double>1.5</double></times></edit></match>\n"},
      {"every font through a matrix 1.5 times as large", kDesignSettings, Matrix(1.5, 1.5)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.family) {
      ASSERT_EQ(MatchedFamily(row.family), row.family) << "installed, from fonts-noto-core";
    }
    TempDir fonts;
    const ProgramOnItsOwnServer started(
        {"", row.xsettings, "", row.rules.empty() ? "" : FontsWithRules(fonts, row.rules)});
    ASSERT_TRUE(StartedAndIdle(started));

    const WindowFrame frame = FrameOf(started.window);
    const double factor = frame.width / 320.0;
    EXPECT_GT(frame.width, 320) << frame;
    EXPECT_NEAR(frame.height, 71 * factor, 1) << "the same factor for every length";
    const std::vector<ShownText> texts = ReadLayoutProbe(started.probe);
    EXPECT_THAT(ExpectInkInsideRooms(texts),
                testing::UnorderedElementsAre("label Play", "entry", "hint File to be played", "picture gtk-open",
                                              "item Black and White (aa)", "item Color (caca)"));

    const ShownText* entry = Find(texts, "entry");
    const ShownText* hint = Find(texts, "hint File to be played");
    ASSERT_TRUE(entry && hint);
    // Play has the focus at start, so the empty entry shows its hint and no cursor.
    const WindowFrame drawn = DrawnInk(started.window, TextWindow(*entry, *hint, factor));
    const WindowFrame ink{hint->inkX, hint->inkY, hint->inkWidth, hint->inkHeight};
    EXPECT_TRUE(WholeInk(drawn, ink)) << "the hint's ink as drawn: " << drawn << ", as the probe places it: " << ink
                                      << ", in a text window of " << hint->roomWidth << "x" << hint->roomHeight;
  }
}

}  // namespace
