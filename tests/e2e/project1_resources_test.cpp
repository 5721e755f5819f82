// The built program following Xft.dpi among the X resources as xrdb changes it
// while the program runs (as KDE's forced font resolution reaches X programs),
// with XSETTINGS' resolution taking precedence where a manager serves one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "desktop_driver.h"

// After the test framework, whose names X's macros would take.
#include <X11/Xlib.h>

namespace {

constexpr int kScreenWidth = 1600, kScreenHeight = 1200;

// What the desktop gives: X resources (empty for none at all) and XSETTINGS in
// xsettingsd's format, none without a manager.
struct Desktop {
  std::string resources;
  std::optional<std::string> xsettings;
};

// Brings the display of DISPLAY from the desktop before to the one now, as
// xrdb and a settings daemon do.
void Serve(const Desktop& now, const Desktop& before, std::optional<XSettingsServer>& manager) {
  if (now.resources != before.resources) {
    if (now.resources.empty()) {
      RunCommand({"xrdb", "-remove"});
    } else if (!now.resources.ends_with('\n')) {
      // xrdb always ends them with a newline; other tools need not.
      RunCommand({"xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER", now.resources});
    } else {
      MergeXResources(now.resources);
    }
  }
  if (now.xsettings == before.xsettings) return;
  if (!now.xsettings) {
    manager.reset();
  } else if (manager) {
    ASSERT_TRUE(manager->Change(*now.xsettings));
  } else {
    ASSERT_TRUE(manager.emplace(*now.xsettings).Serving());
  }
}

// The window's size once the program has started under the desktop, on a
// display of its own that nothing else reaches.
std::string SizeAtStart(const Desktop& desktop) {
  PrivateXServer server(kScreenWidth, kScreenHeight);
  if (!server.Started()) return "no X server";
  std::optional<XSettingsServer> manager;
  Serve(desktop, {}, manager);
  TempDir dir;
  Program program(PROJECT1, dir / "stdout", {WithSettleProbe()});
  const std::string window = WaitForWindow(program.Pid(), "^Quorvane$");
  if (window.empty() || !WaitUntilSettled(window)) return "no window";
  return SizeOf(FrameOf(window));
}

// An XSETTINGS manager of the test's own that takes the screen's settings over
// from the one serving them, as a desktop's settings daemon does when it
// starts. It serves integers, given in xsettingsd's format.
class TakingOverManager {
 public:
  explicit TakingOverManager(const std::string& settings) : display_(XOpenDisplay(nullptr)) {
    const ::Window root = DefaultRootWindow(display_);
    const ::Window window = XCreateSimpleWindow(display_, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom property = XInternAtom(display_, "_XSETTINGS_SETTINGS", False);
    const std::string data = Encoded(settings);
    XChangeProperty(display_, window, property, property, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), data.size());
    const Atom selection = XInternAtom(display_, "_XSETTINGS_S0", False);
    XSetSelectionOwner(display_, selection, window, CurrentTime);
    XEvent manager{};
    manager.xclient.type = ClientMessage;
    manager.xclient.window = root;
    manager.xclient.message_type = XInternAtom(display_, "MANAGER", False);
    manager.xclient.format = 32;
    manager.xclient.data.l[0] = CurrentTime;
    manager.xclient.data.l[1] = selection;
    manager.xclient.data.l[2] = window;
    XSendEvent(display_, root, False, StructureNotifyMask, &manager);
    XSync(display_, False);
  }
  ~TakingOverManager() { XCloseDisplay(display_); }
  TakingOverManager(const TakingOverManager&) = delete;
  TakingOverManager& operator=(const TakingOverManager&) = delete;

 private:
  // The property's bytes, least significant first.
  static std::string Encoded(const std::string& settings) {
    std::string data(4, '\0');
    const auto number = [&](uint32_t n, int bytes) {
      for (int i = 0; i < bytes; ++i) data += static_cast<char>(n >> (8 * i));
    };
    std::vector<std::pair<std::string, int>> integers;
    std::istringstream lines(settings);
    for (std::string name; lines >> name;) lines >> integers.emplace_back(name, 0).second;
    number(1, 4);  // the serial
    number(integers.size(), 4);
    for (const auto& [name, value] : integers) {
      number(0, 2);  // an integer
      number(name.size(), 2);
      data += name + std::string((4 - name.size() % 4) % 4, '\0');
      number(1, 4);  // the serial of its last change
      number(value, 4);
    }
    return data;
  }

  Display* display_;
};

constexpr const char* kAt96 = "Xft.dpi: 96\n";
constexpr const char* kAt144 = "Xft.dpi: 144\n";
// A manager serving settings, none of them the resolution.
constexpr const char* kNoResolution = "Net/DoubleClickTime 400\n";

// Each scenario starts the program under its desktop, in a home of its own
// with the ~/.Xdefaults it gives; each step is the desktop from then on. The
// window is 320x71 at 96 dpi, grown by 1.5 at 144 and by 2 at 192. Every step
// ends as a fresh start under the same desktop does, through one new size at
// most.
TEST(Project1UnderChangingXResources, FollowsXftDpiWhereXSettingsServesNoResolution) {
  struct Step {
    const char* name;
    Desktop desktop;
    const char* size;  // nullptr: whatever a fresh start gives
    bool takeOver = false;  // another manager serves the desktop's XSETTINGS
  };
  const struct {
    const char* name;
    Desktop start;
    const char* size;
    std::vector<Step> steps;
    const char* xdefaults = nullptr;
  } scenarios[] = {
      {"no XSETTINGS manager at start",
       {kAt96, std::nullopt},
       "320x71",
       {
           {"xrdb: 144 dpi", {kAt144, std::nullopt}, "480x107"},
           {"xrdb: back to 96 dpi", {kAt96, std::nullopt}, "320x71"},
           // GDK's conversion to an int gives the least one, which GTK takes as its default.
           {"xrdb: 1e7 dpi, past an int in 1024ths", {"Xft.dpi: 1e7\n", std::nullopt}, "320x71"},
           {"xrdb: 3e6 dpi", {"Xft.dpi: 3e6\n", std::nullopt}, "320x71"},
           {"xprop: 144 dpi without a final newline", {"Xft.dpi: 144", std::nullopt}, "480x107"},
           {"xrdb: 96 dpi", {kAt96, std::nullopt}, "320x71"},
           {"a manager serves 96 dpi", {kAt96, "Xft/DPI 98304\n"}, "320x71"},
           {"xrdb: 144 dpi under the manager's 96", {kAt144, "Xft/DPI 98304\n"}, "320x71"},
           {"the manager serves 192 dpi", {kAt144, "Xft/DPI 196608\n"}, "640x142"},
           {"the manager serves no resolution: the resources' 144", {kAt144, kNoResolution}, "480x107"},
           {"xrdb: back to 96 dpi under the manager", {kAt96, kNoResolution}, "320x71"},
           // Nothing among the resources: GTK takes the screen's size in millimetres.
           {"xrdb -remove", {"", kNoResolution}, nullptr},
       }},
      {"a manager serving 96 dpi at start",
       {kAt96, "Xft/DPI 98304\n"},
       "320x71",
       {
           {"xrdb: 144 dpi under the manager's 96", {kAt144, "Xft/DPI 98304\n"}, "320x71"},
           {"the manager quits: the resources' 144", {kAt144, std::nullopt}, "480x107"},
       }},
      {"a manager serving 192 dpi at start",
       {kAt96, "Xft/DPI 196608\n"},
       "640x142",
       {
           {"another manager takes over, serving no resolution: the resources' 96", {kAt96, kNoResolution},
            "320x71", true},
       }},
      // xsettingsd serves its settings in the order of their names: the colour last.
      {"a manager serving 96 dpi and a colour at start",
       {kAt96, "Xft/DPI 98304\nZz/Colour (0, 0, 0, 65535)\n"},
       "320x71",
       {
           {"the manager serves 192 dpi", {kAt96, "Xft/DPI 196608\nZz/Colour (0, 0, 0, 65535)\n"}, "640x142"},
       }},
      {"1e9 dpi at start",
       {"Xft.dpi: 1e9\n", std::nullopt},
       "320x71",
       {
           {"xrdb: another resource", {"Xft.dpi: 1e9\nXft.antialias: 1\n", std::nullopt}, "320x71"},
       }},
      {"144 dpi in ~/.Xdefaults, none on the server at start",
       {"", std::nullopt},
       "480x107",
       {
           {"xrdb: a resource besides: ~/.Xdefaults unread", {"Xft.antialias: 1\n", std::nullopt}, nullptr},
           {"xrdb -remove: ~/.Xdefaults again", {"", std::nullopt}, "480x107"},
       },
       "Xft.dpi: 144\n"},
  };
  for (const auto& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    TempDir home;
    const ScopedEnv homeVariable("HOME", home.Path());
    if (scenario.xdefaults) WriteFile(home / ".Xdefaults", scenario.xdefaults);
    PrivateXServer server(kScreenWidth, kScreenHeight);
    ASSERT_TRUE(server.Started());
    std::optional<XSettingsServer> manager;
    std::optional<TakingOverManager> otherManager;
    Serve(scenario.start, {}, manager);
    TempDir dir;
    Program program(PROJECT1, dir / "stdout", {WithSettleProbe()});
    const std::string window = WaitForWindow(program.Pid(), "^Quorvane$");
    ASSERT_FALSE(window.empty()) << "the window shows";
    ASSERT_TRUE(WaitUntilSettled(window));
    std::string size = SizeOf(FrameOf(window));
    ASSERT_EQ(size, scenario.size);
    SizeWatch sizes(window);

    Desktop before = scenario.start;
    for (const Step& step : scenario.steps) {
      SCOPED_TRACE(step.name);
      if (step.takeOver) {
        ASSERT_EQ(step.desktop.resources, before.resources);
        otherManager.emplace(step.desktop.xsettings.value());
      } else {
        Serve(step.desktop, before, manager);
      }
      before = step.desktop;
      // Each change above has reached the server before this asks the program.
      ASSERT_TRUE(WaitUntilSettled(window));
      const std::string now = SizeOf(FrameOf(window));
      if (step.size) {
        EXPECT_EQ(now, step.size);
      }
      EXPECT_EQ(now, SizeAtStart(step.desktop)) << "as a fresh start";
      const std::vector<std::string> taken = sizes.Taken();
      if (now == size) {
        EXPECT_THAT(taken, testing::IsEmpty());
      } else {
        EXPECT_THAT(taken, testing::ElementsAre(now)) << "no size on the way";
      }
      size = now;
    }
  }
}

}  // namespace
