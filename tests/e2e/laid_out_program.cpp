#include "laid_out_program.h"

#include <sstream>

std::vector<ShownText> ReadLayoutProbe(const std::string& file) {
  std::vector<ShownText> texts;
  std::istringstream lines(ReadFile(file));
  for (std::string line; std::getline(lines, line);) {
    ShownText text;
    std::istringstream fields(line);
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
    EXPECT_LE(text.inkX + text.inkWidth, text.roomWidth) << text.what << " ends inside its room";
    EXPECT_LE(text.inkY + text.inkHeight, text.roomHeight) << text.what << " ends inside its room";
  }
  return seen;
}

ProgramOnItsOwnServer::ProgramOnItsOwnServer(const DesktopSetting& setting) {
  if (!server.Started()) {
    ADD_FAILURE() << "the X server starts";
    return;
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
