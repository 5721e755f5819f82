// The built program following Xft.dpi among the X resources as xrdb changes it
// while the program runs (as KDE's forced font resolution reaches X programs),
// with XSETTINGS' resolution taking precedence where a manager serves one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "desktop_driver.h"

// After the test framework, whose names X's macros would take.
#include <X11/Xlib.h>

namespace {

using namespace std::chrono_literals;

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
    } else {
      MergeXResources(now.resources);
    }
  }
  if (now.xsettings == before.xsettings) return;
  if (!now.xsettings) {
    manager.reset();
  } else if (manager) {
    manager->Change(*now.xsettings);
  } else {
    ASSERT_TRUE(manager.emplace(*now.xsettings).Serving());
  }
}

std::string SizeOf(const WindowFrame& frame) {
  return std::to_string(frame.width) + "x" + std::to_string(frame.height);
}

// The window's size once the program has started under the desktop, on a
// display of its own that nothing else reaches.
std::string SizeAtStart(const Desktop& desktop) {
  PrivateXServer server(kScreenWidth, kScreenHeight);
  if (!server.Started()) return "no X server";
  std::optional<XSettingsServer> manager;
  Serve(desktop, {}, manager);
  TempDir dir;
  Program program(PROJECT1, dir / "stdout", {});
  const std::string window = WaitForWindow(program.Pid(), "^Quorvane$");
  if (window.empty() || !WaitUntilIdle(program.Pid(), 500ms)) return "no window";
  return SizeOf(FrameOf(window));
}

// The sizes a window takes, as the X server reports them to a client that
// watches it, so that a size passed through on the way counts too.
class SizeWatch {
 public:
  explicit SizeWatch(const std::string& window)
      : display_(XOpenDisplay(nullptr)), window_(std::stoul(window)), last_(SizeOf(FrameOf(window))) {
    XSelectInput(display_, window_, StructureNotifyMask);
    XSync(display_, False);
  }
  ~SizeWatch() { XCloseDisplay(display_); }
  SizeWatch(const SizeWatch&) = delete;
  SizeWatch& operator=(const SizeWatch&) = delete;

  // The sizes taken since the last call, in turn.
  std::vector<std::string> Taken() {
    std::vector<std::string> taken;
    XSync(display_, False);
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type != ConfigureNotify || event.xconfigure.window != window_) continue;
      const std::string size = std::to_string(event.xconfigure.width) + "x" + std::to_string(event.xconfigure.height);
      if (size != last_) taken.push_back(last_ = size);
    }
    return taken;
  }

 private:
  Display* display_;
  ::Window window_;
  std::string last_;
};

constexpr const char* kAt96 = "Xft.dpi: 96\n";
constexpr const char* kAt144 = "Xft.dpi: 144\n";
// A manager serving settings, none of them the resolution.
constexpr const char* kNoResolution = "Net/DoubleClickTime 400\n";

// Each scenario starts the program under its desktop; each step is the
// desktop from then on. The window is 320x71 at 96 dpi, grown by 1.5 at 144
// and by 2 at 192. Every step ends as a fresh start under the same desktop
// does, through one new size at most.
TEST(Project1UnderChangingXResources, FollowsXftDpiWhereXSettingsServesNoResolution) {
  struct Step {
    const char* name;
    Desktop desktop;
    const char* size;  // nullptr: whatever a fresh start gives
  };
  const struct {
    const char* name;
    Desktop start;
    std::vector<Step> steps;
  } scenarios[] = {
      {"no XSETTINGS manager at start",
       {kAt96, std::nullopt},
       {
           {"xrdb: 144 dpi", {kAt144, std::nullopt}, "480x107"},
           {"xrdb: back to 96 dpi", {kAt96, std::nullopt}, "320x71"},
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
       {
           {"xrdb: 144 dpi under the manager's 96", {kAt144, "Xft/DPI 98304\n"}, "320x71"},
           {"the manager quits: the resources' 144", {kAt144, std::nullopt}, "480x107"},
       }},
  };
  for (const auto& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    PrivateXServer server(kScreenWidth, kScreenHeight);
    ASSERT_TRUE(server.Started());
    std::optional<XSettingsServer> manager;
    Serve(scenario.start, {}, manager);
    TempDir dir;
    Program program(PROJECT1, dir / "stdout", {});
    const std::string window = WaitForWindow(program.Pid(), "^Quorvane$");
    ASSERT_FALSE(window.empty()) << "the window shows";
    ASSERT_TRUE(WaitUntilIdle(program.Pid(), 500ms));
    ASSERT_EQ(SizeOf(FrameOf(window)), "320x71");
    SizeWatch sizes(window);

    Desktop before = scenario.start;
    std::string size = "320x71";
    for (const Step& step : scenario.steps) {
      SCOPED_TRACE(step.name);
      Serve(step.desktop, before, manager);
      before = step.desktop;
      ASSERT_TRUE(WaitUntilIdle(program.Pid(), 500ms));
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
