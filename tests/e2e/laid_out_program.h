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
// (xsettingsd's format), a gtkrc file given through GTK2_RC_FILES, and the
// fonts fontconfig offers (a FONTCONFIG_FILE; the tests' own pins "Sans" to
// the design's DejaVu Sans).
struct DesktopSetting {
  std::string resources, xsettings, gtkrc;
  std::string fonts = "";
};

// The program started under a desktop setting on an X server of its own,
// 1600x1200, with the layout and settle probes; all of it ends with the scope, and DISPLAY
// names the shared server again. The window is empty where it did not show.
struct ProgramOnItsOwnServer {
  explicit ProgramOnItsOwnServer(const DesktopSetting& setting);

  PrivateXServer server{1600, 1200};
  std::optional<XSettingsServer> xsettings;
  TempDir dir;
  std::string probe = dir / "layout";
  std::optional<Program> program;
  std::string window;
};
