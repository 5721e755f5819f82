#pragma once

// The built program started with the layout probe (tests/helpers/layout_probe.cpp)
// under a desktop setting, and what the probe reports of its window.

#include <optional>
#include <string>
#include <vector>

#include "desktop_driver.h"

// A text or picture of the window as the layout probe saw it: the room it is
// drawn in, and where its ink lands in that room.
struct ShownText {
  int roomWidth, roomHeight, inkX, inkY, inkWidth, inkHeight;
  std::string what;
  bool operator==(const ShownText&) const = default;
};

std::vector<ShownText> ReadLayoutProbe(const std::string& file);

// Checks that every text's and the picture's ink lies inside its room, and
// tells what was seen.
std::vector<std::string> ExpectInkInsideRooms(const std::vector<ShownText>& texts);

// What a desktop sets up before the program starts: X resources, XSETTINGS
// (xsettingsd's format), a gtkrc file given through GTK2_RC_FILES, the fonts
// fontconfig offers (a FONTCONFIG_FILE; the tests' own pins "Sans" to the
// design's DejaVu Sans), and the screen: Xvfb's, changed by xrandr's commands
// in turn (their arguments).
struct DesktopSetting {
  std::string resources, xsettings, gtkrc;
  std::string fonts = "";
  int width = 1600, height = 1200;
  std::vector<std::vector<std::string>> xrandr = {};
};

// The program started under a desktop setting on an X server of its own, with
// the layout and settle probes; all of it ends with the scope, and DISPLAY names the
// shared server again. The window is empty where it did not show.
struct ProgramOnItsOwnServer {
  explicit ProgramOnItsOwnServer(const DesktopSetting& setting);

  PrivateXServer server;
  std::optional<XSettingsServer> xsettings;
  TempDir dir;
  std::string probe = dir / "layout";
  std::optional<Program> program;
  std::string window;
};

// What must not depend on the way to a setting: the window's size, and the
// room and ink of every text and of the picture, whose ink is its size.
struct Layout {
  int width = 0, height = 0;
  std::vector<ShownText> texts;
};

Layout LayoutNow(const std::string& window, const std::string& probe);
// The size, then a line for each text and the picture.
std::string Describe(const Layout& layout);

// The layout of a fresh start under the setting, once it is idle.
Layout FreshStart(const DesktopSetting& setting);
void ExpectSameAsFreshStart(const Layout& live, const DesktopSetting& setting);
