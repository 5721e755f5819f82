// The built program laid out under the desktop's settings, at start and as they
// change while it runs.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>

#include "desktop_driver.h"
#include "laid_out_program.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kAt96 = "Xft.dpi: 96\n";
std::string Theme(const std::string& name) { return "gtk-theme-name = \"" + name + "\"\n"; }
std::string FontAt96(const std::string& font) { return "Gtk/FontName \"" + font + "\"\nXft/DPI 98304\n"; }

// Where the hint is drawn at a layout grown by factor: the middle rows of the
// entry, clear of its frame under every theme.
WindowFrame HintArea(double factor) {
  const auto scaled = [&](int length) { return static_cast<int>(std::lround(length * factor)); };
  return {scaled(8 + 6), scaled(8 + 8), scaled(280 - 12), scaled(27 - 16)};
}

// The window is 320x71 and designed to open at 243,461, for 96 dpi, no theme
// and the toolkit's default font. Each row sets the desktop up on a server of
// its own before the program starts. The hint, the entry's only visible
// label, reads at 4.5:1 (WCAG 2) in every row where a colour on the way to
// the text's reads: in the theme's colour for insensitive text where that
// reads already, otherwise just readable.
TEST(Project1OnADesktopSetting, GrowsByOneFactorUntilEveryTextAndThePictureShowWholeAndTheHintReads) {
  constexpr double kDesign = 0;  // exactly as designed
  constexpr const char* kMoved = nullptr;  // the theme's grey does not read
  const struct {
    const char* name;
    DesktopSetting setting;
    double atLeast;
    const char* hint = "#757575";  // the toolkit's own grey
    double contrast = 4.5;         // the least the hint has
  } rows[] = {
      {"no theme at 96 dpi", {kAt96, "", ""}, kDesign},
      {"no theme at 96 dpi, \"Sans\" as Noto Sans", {kAt96, "", "", SANS_IS_NOTO}, 1.0},
      {"X resource Xft.dpi 144", {"Xft.dpi: 144\n", "", ""}, 1.5},
      {"XSETTINGS Xft/DPI 192", {"", "Xft/DPI 196608\n", ""}, 2.0},
      {"Sans 14 at 96 dpi", {"", FontAt96("Sans 14"), ""}, 1.1},
      {"Sans 14 at 144 dpi", {"", "Gtk/FontName \"Sans 14\"\nXft/DPI 147456\n", ""}, 1.5},
      {"a wide font, Nimbus Mono PS 14", {"", FontAt96("Nimbus Mono PS 14"), ""}, 1.1},
      {"gtkrc theme Adwaita", {kAt96, "", Theme("Adwaita")}, 1.0, kMoved},
      {"gtkrc theme Adwaita-dark", {kAt96, "", Theme("Adwaita-dark")}, 1.0, "#919494"},
      {"gtkrc theme HighContrast", {kAt96, "", Theme("HighContrast")}, 1.0, kMoved},
      {"gtkrc theme Clearlooks", {kAt96, "", Theme("Clearlooks")}, 1.0, kMoved},
      {"GNOME: XSETTINGS Net/ThemeName Adwaita, Cantarell 11",
       {"", "Net/ThemeName \"Adwaita\"\n" + FontAt96("Cantarell 11"), ""}, 1.0, kMoved},
      {"a gtkrc style's font, DejaVu Sans 14",
       {kAt96, "", "style \"user-font\" { font_name = \"DejaVu Sans 14\" }\nwidget_class \"*\" style \"user-font\"\n"},
       1.1},
      {"Sans 36", {"", FontAt96("Sans 36"), ""}, 2.5},
      {"Sans 40", {"", FontAt96("Sans 40"), ""}, 2.5},
      {"Sans 48", {"", FontAt96("Sans 48"), ""}, 2.5},
      {"Sans 20 at 192 dpi", {"", "Gtk/FontName \"Sans 20\"\nXft/DPI 196608\n", ""}, 2.5},
      {"URW Gothic 12, ink above its box", {"", FontAt96("URW Gothic 12"), ""}, 1.0},
      {"URW Bookman 12", {"", FontAt96("URW Bookman 12"), ""}, 1.0},
      {"Sans 13 at 120 dpi", {"", "Gtk/FontName \"Sans 13\"\nXft/DPI 122880\n", ""}, 1.25},
      {"XSETTINGS Gtk/IconSizes gtk-menu=32,32", {"", "Gtk/IconSizes \"gtk-menu=32,32\"\nXft/DPI 98304\n", ""}, 1.1},
      {"GNOME without a gtkrc: XSETTINGS themes Adwaita, Sans 14, icon sizes",
       {"",
        "Net/ThemeName \"Adwaita\"\nNet/IconThemeName \"Adwaita\"\nGtk/IconSizes \"gtk-menu=16,16\"\n" +
            FontAt96("Sans 14"),
        ""},
       1.1, kMoved},
      // GTK draws its built-in 16 px folder: no growth.
      {"gtkrc icon theme without the folder picture", {kAt96, "", "gtk-icon-theme-name = \"hicolor\"\n"}, 1.0},
      // And 48 px for the 32 px of a grown layout's larger size.
      {"gtkrc icon theme without the folder picture at 192 dpi",
       {"Xft.dpi: 192\n", "", "gtk-icon-theme-name = \"hicolor\"\n"}, 2.0},
      {"XSETTINGS Net/IconThemeName of no theme", {"", "Net/IconThemeName \"no-such-theme\"\nXft/DPI 98304\n", ""},
       1.0},
      // The hint can read no better than in the theme's grey.
      {"a style's text as white as its base",
       {kAt96, "",
        "style \"white\" { base[NORMAL] = \"#ffffff\" text[NORMAL] = \"#ffffff\" text[INSENSITIVE] = \"#888888\" }\n"
        "widget_class \"*\" style \"white\"\n"},
       1.0, "#888888", 3.5},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const ProgramOnItsOwnServer started(row.setting);
    const std::string& window = started.window;
    ASSERT_FALSE(window.empty()) << "the window shows";
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(started.probe); })) << "the probe reports";
    // The window grows once the hint is first drawn, after it shows.
    ASSERT_TRUE(WaitUntilSettled(window)) << "the window is laid out and drawn";

    const WindowFrame frame = FrameOf(window);
    const double factor = frame.width / 320.0;
    if (row.atLeast == kDesign) {
      EXPECT_EQ(frame, (WindowFrame{243, 461, 320, 71})) << "as designed";
    } else {
      EXPECT_GE(factor, row.atLeast);
      EXPECT_NEAR(frame.height, 71 * factor, 1) << "the same factor for every length";
      // On this screen a grown window moves only to stay on it. The factor
      // read off the width may be half a pixel in 320 off the window's.
      const auto slack = [](int designed) { return 0.5 + designed * 0.5 / 320; };
      EXPECT_NEAR(frame.x, std::min(243 * factor, 1600.0 - frame.width), slack(243));
      EXPECT_NEAR(frame.y, std::min(461 * factor, 1200.0 - frame.height), slack(461));
    }
    const std::vector<ShownText> texts = ReadLayoutProbe(started.probe);
    const std::vector<std::string> seen = ExpectInkInsideRooms(texts);
    for (const ShownText& text : texts) {
      if (text.what.starts_with("picture") && factor >= 1.5) {
        EXPECT_GT(text.inkWidth, 16) << "the picture grows with the layout";
      }
    }
    EXPECT_THAT(seen, testing::UnorderedElementsAre("label Play", "entry", "hint File to be played",
                                                    "picture gtk-open", "item Black and White (aa)",
                                                    "item Color (caca)"));

    // Play has the focus at start, so the empty entry shows its hint.
    const DrawnText hint = MeasureDrawnText(window, HintArea(factor));
    const std::string shown = ColourName(hint.text) + " on " + ColourName(hint.background);
    // Kept in the test's XML report (--gtest_output=xml), where the contrasts are read from.
    RecordProperty(std::string("hint, ") + row.name, shown + ", " + std::to_string(hint.contrast));
    EXPECT_GE(hint.contrast, row.contrast) << shown;
    if (row.hint) {
      EXPECT_EQ(ColourName(hint.text), row.hint);
    } else {
      EXPECT_LT(hint.contrast, 4.6) << shown << ": no darker than readable, still grey";
    }
  }
}

constexpr const char* kDesignSettings = "Xft/DPI 98304\n";
std::string Settings(const std::string& theme, const std::string& font, int dpi) {
  std::string settings = "Xft/DPI " + std::to_string(dpi * 1024) + "\n";
  if (!theme.empty()) settings += "Net/ThemeName \"" + theme + "\"\n";
  if (!font.empty()) settings += "Gtk/FontName \"" + font + "\"\n";
  return settings;
}

// The program on an X server of the test's own, 1600x1200, whose XSETTINGS
// the test changes while the program runs, as a desktop does. It starts at
// the design's setting.
class Project1OnALiveDesktopTest : public DrivenProgramTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Started());
    DrivenProgramTest::SetUp();
    ASSERT_TRUE(xsettings.emplace(kDesignSettings).Serving());
    Start(PROJECT1, {std::string("GTK_MODULES=") + LAYOUT_PROBE, "LAYOUT_PROBE_OUT=" + (dir / "layout")});
    frame = FrameOf(window);
  }
  void TearDown() override {
    program.reset();
    DrivenProgramTest::TearDown();
  }

  int Shown(const std::string& title) {
    std::istringstream ids(Xdotool({"search", "--all", "--onlyvisible", "--pid", std::to_string(program->Pid()),
                                    "--name", title}));
    return std::distance(std::istream_iterator<std::string>(ids), std::istream_iterator<std::string>());
  }

  // Serves settings from then on and waits for the window's new layout. The
  // window stays where it was, or moves just far enough to be wholly on the
  // screen.
  void Change(const std::string& settings) {
    std::filesystem::remove(dir / "layout");
    EXPECT_TRUE(xsettings->Change(settings)) << "the settings are served";
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(dir / "layout"); })) << "laid out anew";
    EXPECT_TRUE(Settled(10s));
    const WindowFrame before = frame;
    frame = FrameOf(window);
    EXPECT_EQ(frame.x, std::max(0, std::min(before.x, 1600 - frame.width))) << frame;
    EXPECT_EQ(frame.y, std::max(0, std::min(before.y, 1200 - frame.height))) << frame;
  }

  // The window now against a fresh start under the settings served, with the
  // same X resources as the running program.
  void ExpectSameAsFreshStartUnder(const std::string& settings) {
    ExpectSameAsFreshStart(LayoutNow(window, dir / "layout"), {kAt96, settings, ""});
  }

  PrivateXServer server{1600, 1200};
  std::optional<XSettingsServer> xsettings;
  WindowFrame frame;  // as last seen
};

// The release's code name, from /etc/os-release.
std::string Release() {
  std::istringstream release(ReadFile("/etc/os-release"));
  for (std::string line; std::getline(release, line);) {
    if (line.starts_with("VERSION_CODENAME=")) return line.substr(std::string("VERSION_CODENAME=").size());
  }
  return "";
}

// The window where the icon theme named is not installed. GTK then looks in
// Adwaita and hicolor. On Debian 12, Adwaita's legacy document-open of 24 px
// is the picture for the menu's 16, and the window grows by 24/16 in the
// picture's direction; Debian 13's Adwaita has no legacy pictures and hicolor
// none, so GTK draws its built-in one of 16 px.
std::string WithoutTheIconTheme() {
  const std::string release = Release();
  if (release == "bookworm") return "417x93";
  if (release == "trixie") return "320x71";
  ADD_FAILURE() << "No size known on release \"" << release
                << "\": see which icon theme gives GTK's gtk-open picture at 16 px there";
  return "";
}

// Each row is what the desktop serves from then on, and the window is then as
// a fresh start under it, whatever came before. The user has moved the window
// near the screen's far corner, so growing pushes it back onto the screen;
// shrinking leaves it where it is.
TEST_F(Project1OnALiveDesktopTest, FollowsEveryChangeAsItHappensAndIsAsDesignedAgainAtTheEnd) {
  enum Dialog { kNone, kError, kOpen };
  const std::string design = kDesignSettings;
  constexpr const char* kMenuOf32 = "Gtk/IconSizes \"gtk-menu=32,32\"\n";
  const struct {
    const char* name;
    std::string settings;
    double atLeast;
    Dialog dialog = kNone;
    std::string size = "";  // exactly, where given
  } rows[] = {
      {"menu pictures of 32 pixels", design + kMenuOf32, 1.1},
      {"an icon theme of no name in the icon sizes' place", design + "Net/IconThemeName \"NoSuchIcons\"\n", 1.0,
       kNone, WithoutTheIconTheme()},
      {"Clearlooks, Sans 10, menu pictures of 32 pixels", Settings("Clearlooks", "Sans 10", 96) + kMenuOf32, 1.0},
      {"icons of the Adwaita theme in the icon sizes' place",
       Settings("Clearlooks", "Sans 10", 96) + "Net/IconThemeName \"Adwaita\"\n", 1.0},
      {"icons of the hicolor theme, every icon theme's fallback", design + "Net/IconThemeName \"hicolor\"\n", 1.0},
      {"icons of the Adwaita theme at 120 dpi, menu pictures of 32 pixels",
       Settings("", "", 120) + "Net/IconThemeName \"Adwaita\"\n" + kMenuOf32, 1.25},
      {"Raleigh, Sans 10, and the Adwaita icons dropped", Settings("Raleigh", "Sans 10", 120) + kMenuOf32, 1.25},
      {"text scaling 1.5: 144 dpi", Settings("", "", 144), 1.5},
      {"GNOME: Adwaita, Cantarell 11 and 120 dpi at once, fewer dots", Settings("Adwaita", "Cantarell 11", 120), 1.25},
      {"Cantarell 14", Settings("Adwaita", "Cantarell 14", 96), 1.1},
      {"high contrast, under the error dialog", Settings("HighContrast", "Cantarell 11", 96), 1.0, kError},
      {"back to Adwaita, under the Open dialog", Settings("Adwaita", "Cantarell 11", 96), 1.0, kOpen},
      {"GNOME's text scaling 1.5 under the Open dialog", Settings("Adwaita", "Cantarell 11", 144), 1.5, kOpen},
      {"KDE: Noto Sans 14", Settings("", "Noto Sans 14", 96), 1.1},
      {"LXQt: Sans 16", Settings("", "Sans 16", 96), 1.1},
      {"Sans 20 at 192 dpi", Settings("", "Sans 20", 192), 2.5},
      {"Clearlooks, its icons in the gnome theme", Settings("Clearlooks", "", 96) + "Net/IconThemeName \"gnome\"\n",
       1.0},
      {"no theme, icons in the gnome theme, which is not installed", design + "Net/IconThemeName \"gnome\"\n", 1.0,
       kNone, WithoutTheIconTheme()},
      {"Noto Sans 10 and the icon theme dropped at once", Settings("", "Noto Sans 10", 96), 1.0},
  };
  ASSERT_EQ(frame, (WindowFrame{243, 461, 320, 71}));
  Xdotool({"windowmove", "--sync", window, "1200", "1100"});
  frame = FrameOf(window);
  ASSERT_EQ(frame, (WindowFrame{1200, 1100, 320, 71}));

  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::string dialog;
    if (row.dialog == kError) {
      const double f = frame.width / 320.0;
      ClickAt(std::lround((216 + 47) * f), std::lround((40 + 13) * f));
      dialog = WaitForWindow(program->Pid(), "^project1$");
    } else if (row.dialog == kOpen) {
      Xdotool({"windowfocus", "--sync", window});
      Keys({"ctrl+o"});
      dialog = WaitForWindow(program->Pid(), "^Open File$");
    }
    ASSERT_EQ(dialog.empty(), row.dialog == kNone) << "the dialog is up";

    Change(row.settings);
    std::ostringstream shown;
    shown << frame;
    RecordProperty(row.name, shown.str());
    const double factor = frame.width / 320.0;
    EXPECT_GE(factor, row.atLeast) << frame;
    EXPECT_NEAR(frame.height, 71 * factor, 1) << "the same factor for every length";
    if (!row.size.empty()) {
      EXPECT_EQ(std::to_string(frame.width) + "x" + std::to_string(frame.height), row.size);
    }
    const std::vector<std::string> seen = ExpectInkInsideRooms(ReadLayoutProbe(dir / "layout"));
    EXPECT_THAT(seen, testing::UnorderedElementsAre("label Play", "entry", "hint File to be played",
                                                    "picture gtk-open", "item Black and White (aa)",
                                                    "item Color (caca)"));

    if (!dialog.empty()) {
      EXPECT_EQ(TopWindow(), dialog) << "the dialog stays on top";
      EXPECT_EQ(TransientFor(dialog), window);
      // With no player on the PATH, a press of Play that went through would
      // bring up an error dialog of its own. The dialog is moved off it first.
      Xdotool({"windowmove", "--sync", dialog, "0", "0"});
      ClickAt(std::lround((216 + 47) * factor), std::lround((40 + 13) * factor));
      EXPECT_TRUE(Settled());
      EXPECT_EQ(Shown("^project1$"), row.dialog == kError ? 1 : 0) << "the dialog is still modal";
      Xdotool({"windowfocus", "--sync", dialog});
      Keys({row.dialog == kError ? "Return" : "Escape"});
      ASSERT_TRUE(WindowGone(program->Pid(), row.dialog == kError ? "^project1$" : "^Open File$"));
      ASSERT_TRUE(Settled()) << "the window is drawn again";
      frame = FrameOf(window);
    }
    // Play has the focus, so the empty entry shows its hint, in a colour chosen for the theme now.
    const DrawnText hint = MeasureDrawnText(window, HintArea(factor));
    EXPECT_GE(hint.contrast, 4.5) << ColourName(hint.text) << " on " << ColourName(hint.background);
    ExpectSameAsFreshStartUnder(row.settings);
  }

  SCOPED_TRACE("back at the design's setting");
  Change(design);
  EXPECT_EQ(frame.width, 320);
  EXPECT_EQ(frame.height, 71);
  ExpectInkInsideRooms(ReadLayoutProbe(dir / "layout"));
  ExpectSameAsFreshStartUnder(design);
}

// The gtkrc file GTK2_RC_FILES names, written anew or removed while the
// program runs, and then read again as a desktop asks (_GTK_READ_RCFILES):
// each row is the file from then on, none where it is removed, and the window
// is then as a fresh start under it. GTK reads a file again only where its
// time, in whole seconds, is later than when it last read it: each writing
// is given a second more, but for one given half a second, within the
// second GTK last read it.
TEST(Project1UnderAGtkrcFileReadAgain, IsAfterEveryReadingAsAFreshStartUnderTheFileThen) {
  const auto entryStyle = [](const std::string& style) {
    return "style \"entry\" { " + style + " }\nclass \"GtkEntry\" style \"entry\"\n";
  };
  const struct {
    const char* name;
    std::optional<std::string> gtkrc;  // none: removed
    const char* size;
    bool sameSecond = false;
  } rows[] = {
      {"a font for entries alone", entryStyle("font_name = \"Sans 24\""), "486x108"},
      {"an entry's wider frame", entryStyle("xthickness = 12 ythickness = 9"), "403x89"},
      {"the font for entries again, within the same second", entryStyle("font_name = \"Sans 24\""), "486x108",
       true},
      {"an entry's focus line outside it",
       entryStyle("GtkWidget::focus-line-width = 6 GtkWidget::interior-focus = 0"), "379x84"},
      {"the toolkit's font", "gtk-font-name = \"Sans 14\"\n", "369x82"},
      {"removed after the toolkit's font", std::nullopt, "320x71"},
      {"menu pictures of 48 pixels", "gtk-icon-sizes = \"gtk-menu=48,48\"\n", "751x167"},
      {"removed after the icon sizes", std::nullopt, "320x71"},
  };
  const ProgramOnItsOwnServer started({kAt96, "", "# nothing yet\n"});
  ASSERT_FALSE(started.window.empty()) << "the window shows";
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(started.probe); })) << "the probe reports";
  ASSERT_TRUE(WaitUntilSettled(started.window, 10s));
  ASSERT_EQ(FrameOf(started.window), (WindowFrame{243, 461, 320, 71}));
  const std::string file = started.dir / "gtkrc";
  auto written = std::chrono::floor<std::chrono::seconds>(std::filesystem::last_write_time(file));

  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove(started.probe);
    if (row.gtkrc) {
      WriteFile(file, *row.gtkrc);
      std::filesystem::last_write_time(file, row.sameSecond ? written + 500ms : written += 1s);
    } else {
      std::filesystem::remove(file);
    }
    AskToReadRcFiles(started.window);
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(started.probe); })) << "laid out anew";
    EXPECT_TRUE(WaitUntilSettled(started.window, 10s));
    const Layout live = LayoutNow(started.window, started.probe);
    EXPECT_EQ(std::to_string(live.width) + "x" + std::to_string(live.height), row.size);
    ExpectInkInsideRooms(live.texts);
    ExpectSameAsFreshStart(live, {kAt96, "", row.gtkrc.value_or("")});
  }
}

// What a desktop may serve, from what is installed here and what is not (the
// gnome icon theme, NoSuchIcons); mt19937's numbers are the same everywhere,
// so a seed repeats a walk on any machine.
std::string RandomSettings(std::mt19937& random) {
  const auto pick = [&](const auto& choices) { return choices[random() % std::size(choices)]; };
  const char* const themes[] = {"", "Adwaita", "Clearlooks", "Raleigh", "HighContrast", "Adwaita-dark"};
  const char* const families[] = {"Sans", "Noto Sans", "Cantarell", "DejaVu Sans"};
  const int dpis[] = {96, 120, 144, 192};
  const char* const iconThemes[] = {"", "Adwaita", "gnome", "NoSuchIcons", "hicolor"};
  const char* const iconSizes[] = {"", "gtk-menu=32,32", "gtk-button=48,48"};
  // One statement a draw: the order a call's arguments are worked out in is the compiler's.
  const std::string theme = pick(themes);
  const std::string family = pick(families);
  const int size = 8 + random() % 13;
  const int dpi = pick(dpis);
  const std::string icons = pick(iconThemes);
  const std::string sizes = pick(iconSizes);
  std::string settings = Settings(theme, family + " " + std::to_string(size), dpi);
  if (!icons.empty()) settings += "Net/IconThemeName \"" + icons + "\"\n";
  if (!sizes.empty()) settings += "Gtk/IconSizes \"" + sizes + "\"\n";
  return settings;
}

unsigned long FromEnvironment(const char* name, unsigned long otherwise) {
  const char* value = std::getenv(name);
  return value ? std::stoul(value) : otherwise;
}

// A dozen steps from the design's setting, seeded from the clock unless
// QUORVANE_WALK_SEED gives the seed; QUORVANE_WALK_STEPS takes more steps.
TEST_F(Project1OnALiveDesktopTest, IsAfterEveryStepOfARandomWalkThroughSettingsAsAFreshStartUnderThem) {
  const auto seed = static_cast<std::mt19937::result_type>(
      FromEnvironment("QUORVANE_WALK_SEED", static_cast<unsigned long>(std::time(nullptr))));
  const unsigned long steps = FromEnvironment("QUORVANE_WALK_STEPS", 12);
  RecordProperty("QUORVANE_WALK_SEED", std::to_string(seed));
  std::cout << "QUORVANE_WALK_SEED=" << seed << "\n";
  std::mt19937 random(seed);
  std::string settings = kDesignSettings;
  for (unsigned long step = 1; step <= steps; ++step) {
    // Settings served again unchanged would notify nothing.
    for (const std::string last = settings; settings == last;) settings = RandomSettings(random);
    std::string oneLine = settings;
    std::replace(oneLine.begin(), oneLine.end(), '\n', ';');
    SCOPED_TRACE("QUORVANE_WALK_SEED=" + std::to_string(seed) + ", step " + std::to_string(step) + ": " + oneLine);
    Change(settings);
    ExpectInkInsideRooms(ReadLayoutProbe(dir / "layout"));
    ExpectSameAsFreshStartUnder(settings);
  }
}

}  // namespace
