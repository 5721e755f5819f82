/*
 * Starts the built program on an X server of its own under a desktop setting, and turns the layout
 * probe's report into values that tests check or compare. The desktop is set up first, then the
 * program is launched; the file the probe writes is parsed and joined with the window's size. A
 * fresh start takes that whole path once, as the reference for a window that came to the same
 * setting while running.
 */
#include "laid_out_program.h"

#include <filesystem>
#include <sstream>

using namespace std::chrono_literals;

std::vector<ShownText> ReadLayoutProbe(const std::string& file) {
  std::vector<ShownText> texts;
  std::istringstream lines(ReadFile(file));
  for (std::string line; std::getline(lines, line);) {
    ShownText text;
    std::istringstream fields(line);
    // Six numbers, then a name that may hold spaces: "30 20 2 3 25 14 label Play" gives "label
    // Play". Without std::ws the name would keep the space before it.
    fields >> text.roomWidth >> text.roomHeight >> text.inkX >> text.inkY >> text.inkWidth >> text.inkHeight >> std::ws;
    std::getline(fields, text.what);
    texts.push_back(text);
  }
  return texts;
}

std::vector<std::string> ExpectInkInsideRooms(const std::vector<ShownText>& texts) {
  std::vector<std::string> seen;
  for (const ShownText& text : texts) {
    seen.push_back(text.what);
    EXPECT_GE(text.inkX, 0) << text.what << " starts inside its room";
    EXPECT_GE(text.inkY, 0) << text.what << " starts inside its room";
    // Ink may touch the far edge: at 2 and 28 wide, it just fits a room of 30.
    EXPECT_LE(text.inkX + text.inkWidth, text.roomWidth) << text.what << " ends inside its room";
    EXPECT_LE(text.inkY + text.inkHeight, text.roomHeight) << text.what << " ends inside its room";
  }
  return seen;
}

// On an early return no program is started and window stays empty, which callers must check.
ProgramOnItsOwnServer::ProgramOnItsOwnServer(const DesktopSetting& setting)
    : server(setting.width, setting.height) {
  if (!server.Started()) {
    ADD_FAILURE() << "the X server starts";
    return;
  }
  // Each command is copied, since the setting is const and "xrandr" goes in front of its
  // arguments.
  for (std::vector<std::string> arguments : setting.xrandr) {
    arguments.insert(arguments.begin(), "xrandr");
    RunCommand(arguments);
  }
  if (!setting.resources.empty()) MergeXResources(setting.resources);
  if (!setting.xsettings.empty() && !xsettings.emplace(setting.xsettings).Serving()) {
    ADD_FAILURE() << "the XSETTINGS are served";
    return;
  }
  std::vector<std::string> environment{WithSettleProbe(LAYOUT_PROBE), "LAYOUT_PROBE_OUT=" + probe};
  if (!setting.gtkrc.empty()) {
    WriteFile(dir / "gtkrc", setting.gtkrc);
    environment.push_back("GTK2_RC_FILES=" + (dir / "gtkrc"));
  }
  if (!setting.fonts.empty()) environment.push_back("FONTCONFIG_FILE=" + setting.fonts);
  program.emplace(PROJECT1, dir / "stdout", environment);
  window = WaitForWindow(program->Pid(), "^Quorvane$");
}

Layout LayoutNow(const std::string& window, const std::string& probe) {
  const WindowFrame frame = FrameOf(window);
  return {frame.width, frame.height, ReadLayoutProbe(probe)};
}

std::string Describe(const Layout& layout) {
  std::ostringstream out;
  out << layout.width << "x" << layout.height << "\n";
  for (const ShownText& text : layout.texts) {
    out << "  " << text.what << ": room " << text.roomWidth << "x" << text.roomHeight << ", ink at " << text.inkX
        << "," << text.inkY << " " << text.inkWidth << "x" << text.inkHeight << "\n";
  }
  return out.str();
}

Layout FreshStart(const DesktopSetting& setting) {
  ProgramOnItsOwnServer fresh(setting);
  if (fresh.window.empty()) {
    ADD_FAILURE() << "the window of a fresh start shows";
    return {};
  }
  EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(fresh.probe); })) << "the fresh start is laid out";
  // The window grows once the hint is first drawn, after it shows; a window
  // still busy after seconds is a fault of its own.
  EXPECT_TRUE(WaitUntilSettled(fresh.window, 10s)) << "the fresh start settles";
  // Read while fresh still lives: its server and directory go when it leaves scope.
  return LayoutNow(fresh.window, fresh.probe);
}

void ExpectSameAsFreshStart(const Layout& live, const DesktopSetting& setting) {
  // Compared as text, so a failure prints both layouts; the texts' order counts too.
  const std::string running = Describe(live), freshStart = Describe(FreshStart(setting));
  EXPECT_EQ(running, freshStart) << "the running window against a fresh start under the same settings";
}
