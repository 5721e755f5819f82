// The built program on screens of the test's own: where it opens, and where
// it stays as the screen, its monitors and the window's size change while it
// runs, with a window manager's frame and without one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include "desktop_driver.h"
#include "laid_out_program.h"

// Last: Xlib defines macros such as None that clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using namespace std::chrono_literals;

// Splits the screen of DISPLAY into monitors as RandR 1.5 describes them
// (`xrandr --setmonitor`), which GTK 2 reads at start and whenever the screen
// changes: the first takes Xvfb's one output, the others none. True once
// the server lists them all.
bool SplitIntoMonitors(const std::vector<WindowFrame>& monitors) {
  for (size_t i = 0; i < monitors.size(); ++i) {
    const WindowFrame& m = monitors[i];
    // Millimetres for 96 dpi.
    const auto mm = [](int pixels) { return std::to_string(pixels * 254 / 960); };
    RunCommand({"xrandr", "--setmonitor", "monitor" + std::to_string(i),
                std::to_string(m.width) + "/" + mm(m.width) + "x" + std::to_string(m.height) + "/" + mm(m.height) +
                    "+" + std::to_string(m.x) + "+" + std::to_string(m.y),
                i == 0 ? "screen" : "none"});
  }
  return RunCommand({"xrandr", "--listmonitors"}).starts_with("Monitors: " + std::to_string(monitors.size()) + "\n");
}

std::string Size(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

void Xrandr(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "xrandr");
  RunCommand(arguments);
}

// xrandr's arguments that make the screen smaller, as when a laptop leaves its
// dock: Xvfb's one output, too large for it now, goes off.
std::vector<std::string> Shrunk(int width, int height) {
  return {"--output", "screen", "--off", "--fb", Size(width, height)};
}

// The screen back at the size of Xvfb's output, the output on again.
std::vector<std::string> Restored(int width, int height) {
  return {"--fb", Size(width, height), "--output", "screen", "--auto"};
}

void ShrinkScreen(int width, int height) { Xrandr(Shrunk(width, height)); }
void RestoreScreen(int width, int height) { Xrandr(Restored(width, height)); }

WindowFrame ScreenSize() {
  Display* display = XOpenDisplay(nullptr);
  const WindowFrame screen{0, 0, DisplayWidth(display, 0), DisplayHeight(display, 0)};
  XCloseDisplay(display);
  return screen;
}

// The window with the frame a window manager draws around it, as the
// manager gives its widths in _NET_FRAME_EXTENTS; the window alone where
// none is given.
WindowFrame OuterFrameOf(const std::string& window) {
  WindowFrame frame = FrameOf(window);
  Display* display = XOpenDisplay(nullptr);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(display, std::stoul(window), XInternAtom(display, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                     XA_CARDINAL, &type, &format, &count, &left, &data);
  if (format == 32 && count == 4) {
    const auto* extents = reinterpret_cast<const long*>(data);  // left, right, top, bottom
    frame = {frame.x - int(extents[0]), frame.y - int(extents[2]), frame.width + int(extents[0] + extents[1]),
             frame.height + int(extents[2] + extents[3])};
  }
  if (data) XFree(data);
  XCloseDisplay(display);
  return frame;
}

// Whether the window manager has handled what came before: it answers a
// request for the frame a new window would get in turn. Asked again until it
// answers: openbox leaves what reaches it before its event loop runs
// unhandled until something more comes in.
bool WindowManagerCaughtUp() {
  Display* display = XOpenDisplay(nullptr);
  const Window root = DefaultRootWindow(display);
  const Window asking = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  XEvent request = {};
  request.xclient.type = ClientMessage;
  request.xclient.window = asking;
  request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  request.xclient.format = 32;
  const bool answered = WaitUntil([&] {
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, asking, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count, &left, &data);
    if (data) XFree(data);
    return count == 4;
  });
  XDestroyWindow(display, asking);
  XCloseDisplay(display);
  return answered;
}

bool Inside(const WindowFrame& inner, const WindowFrame& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

// The window is 320x71 and designed to open at 243,461; grown by 1.5 at 144
// dpi it is 480x107, and its place 365,692.
TEST(Project1OnAScreenOfItsSize, OpensAtTheDesignedPlaceOrJustFarEnoughFromItToBeWhollyOnTheScreen) {
  const struct {
    int width, height;
    const char* resources;  // Xvfb derives about 100 dpi from its screen
    WindowFrame opened;
    std::vector<WindowFrame> monitors = {};  // none: the screen is one
  } screens[] = {
      {1280, 1024, "Xft.dpi: 96\n", {243, 461, 320, 71}},
      {640, 480, "Xft.dpi: 96\n", {243, 480 - 71, 320, 71}},
      {320, 240, "Xft.dpi: 96\n", {0, 240 - 71, 320, 71}},
      {640, 480, "Xft.dpi: 144\n", {640 - 480, 480 - 107, 480, 107}},
      // Narrower than the grown window: its start stays on the screen.
      {320, 240, "Xft.dpi: 144\n", {0, 240 - 107, 480, 107}},
      // The designed place lies on the left monitor, and the window would
      // reach past its right and bottom edges, though not past the screen's.
      {2080, 1024, "Xft.dpi: 144\n", {800 - 480, 768 - 107, 480, 107}, {{0, 0, 800, 768}, {800, 0, 1280, 1024}}},
      // The designed place's corner lies on the left monitor, its middle on
      // the right one, which the window opens on.
      {1280, 1024, "Xft.dpi: 96\n", {300, 461, 320, 71}, {{0, 0, 300, 1024}, {300, 0, 980, 1024}}},
  };
  for (const auto& screen : screens) {
    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height) + ", " + screen.resources +
                 std::to_string(screen.monitors.size()) + " monitors");
    PrivateXServer server(screen.width, screen.height);
    ASSERT_TRUE(server.Started());
    if (!screen.monitors.empty()) {
      ASSERT_TRUE(SplitIntoMonitors(screen.monitors));
    }
    MergeXResources(screen.resources);
    TempDir dir;
    Program program(PROJECT1, dir / "stdout", {});
    const std::string window = WaitForWindow(program.Pid(), "^Quorvane$");
    ASSERT_FALSE(window.empty()) << "the window shows";
    EXPECT_EQ(FrameOf(window), screen.opened);
  }
}

constexpr const char* kDesignSettings = "Xft/DPI 98304\n";
constexpr const char* kAt144 = "Xft/DPI 147456\n";

// The program on an X server of the test's own, optionally split into
// monitors and under a window manager, with XSETTINGS that the test changes
// while it runs, as a desktop does.
class Project1OnAChangingScreenTest : public testing::Test {
 protected:
  struct Screen {
    int width, height;
    std::vector<WindowFrame> monitors = {};
    bool windowManager = false;
    std::string xsettings = kDesignSettings;  // empty: no manager
    std::vector<std::vector<std::string>> xrandr = {};  // xrandr's arguments, in turn, before the start
  };

  // With no player on the PATH, a press of Play brings up the error dialog.
  void Start(const Screen& screen) {
    server.emplace(screen.width, screen.height);
    ASSERT_TRUE(server->Started());
    for (std::vector<std::string> arguments : screen.xrandr) {
      arguments.insert(arguments.begin(), "xrandr");
      RunCommand(arguments);
    }
    if (!screen.monitors.empty()) {
      ASSERT_TRUE(SplitIntoMonitors(screen.monitors));
    }
    if (screen.windowManager) StartWindowManager();
    if (!screen.xsettings.empty()) {
      ASSERT_TRUE(xsettings.emplace(screen.xsettings).Serving());
    }
    std::filesystem::remove(dir / "layout");
    program.emplace(PROJECT1, dir / "stdout",
                    std::vector<std::string>{WithSettleProbe(LAYOUT_PROBE), "LAYOUT_PROBE_OUT=" + (dir / "layout"),
                                             "PATH=" + (dir / "no-player")});
    window = WaitForWindow(program->Pid(), "^Quorvane$");
    ASSERT_FALSE(window.empty()) << "the window shows";
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(dir / "layout"); })) << "the probe reports";
  }

  // Openbox, Debian's, with its default theme.
  void StartWindowManager() {
    windowManager.emplace("/usr/bin/openbox", dir / "openbox.out", std::vector<std::string>{},
                          StartSettings{.arguments = {"--sm-disable"}});
    Display* display = XOpenDisplay(nullptr);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const bool managing = WaitUntil([&] {
      Atom type = 0;
      int format = 0;
      unsigned long count = 0, left = 0;
      unsigned char* data = nullptr;
      XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                         &left, &data);
      if (data) XFree(data);
      return count == 1;
    });
    XCloseDisplay(display);
    ASSERT_TRUE(managing) << "the window manager runs";
    // Openbox announces itself before it has loaded its theme and entered
    // its event loop; a window mapped in between stays unmapped until some
    // other event reaches openbox. It answers a request from that loop only.
    ASSERT_TRUE(WindowManagerCaughtUp()) << "the window manager handles requests";
  }

  // Where the user drags the window: its frame's corner, where one is drawn.
  void MoveTo(int x, int y) {
    Xdotool({"windowmove", "--sync", window, std::to_string(x), std::to_string(y)});
    ASSERT_NO_FATAL_FAILURE(Settle());
    const WindowFrame outer = OuterFrameOf(window);
    ASSERT_EQ(outer.x, x);
    ASSERT_EQ(outer.y, y);
  }

  // The desktop serves these settings from now on; returns the window once
  // it is laid out anew and idle.
  WindowFrame Change(const std::string& settings) {
    std::filesystem::remove(dir / "layout");
    EXPECT_TRUE(xsettings->Change(settings)) << "the settings are served";
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(dir / "layout"); })) << "laid out anew";
    Settle();
    return FrameOf(window);
  }

  // The window once the program has followed a change of the screen: at
  // expected as soon as it gets there.
  WindowFrame Settled(const WindowFrame& expected) {
    WaitUntil([&] { return FrameOf(window) == expected; });
    Settle();
    return FrameOf(window);
  }

  // Returns once the program and the window manager, where one runs, have
  // done all that was asked of them: a round through both that moves the
  // window no more. Each answers in turn, after what came before.
  void Settle() {
    WindowFrame last{-1, -1, -1, -1};
    for (int round = 0; round < 10; ++round) {
      ASSERT_TRUE(WaitUntilSettled(window)) << "the program settles";
      if (windowManager) {
        ASSERT_TRUE(WindowManagerCaughtUp()) << "the window manager answers";
      }
      const WindowFrame now = OuterFrameOf(window);
      if (now == last) return;
      last = now;
    }
    FAIL() << "the window keeps moving";
  }

  // Ends the program, then what serves it, the server last.
  void Stop() {
    program.reset();
    xsettings.reset();
    windowManager.reset();
    server.reset();
  }

  TempDir dir;
  std::optional<PrivateXServer> server;
  std::optional<Program> windowManager;
  std::optional<XSettingsServer> xsettings;
  std::optional<Program> program;
  std::string window;
};

// Shrunk under the window, the screen takes it along; grown again, it leaves
// it where it is.
TEST_F(Project1OnAChangingScreenTest, ComesBackWhollyOnAScreenThatShrinksUnderItAndStaysWhenItGrowsAgain) {
  Start({1600, 1200});
  MoveTo(900, 900);

  // Just far enough to be wholly on the smaller screen.
  const WindowFrame onTheSmallScreen{800 - 320, 600 - 71, 320, 71};
  ShrinkScreen(800, 600);
  ASSERT_EQ(ScreenSize(), (WindowFrame{0, 0, 800, 600})) << "Xvfb takes the new size";
  EXPECT_EQ(Settled(onTheSmallScreen), onTheSmallScreen);

  RestoreScreen(1600, 1200);
  ASSERT_EQ(ScreenSize(), (WindowFrame{0, 0, 1600, 1200}));
  EXPECT_EQ(Settled(onTheSmallScreen), onTheSmallScreen);
}

// A screen of two monitors side by side, the left 1280x1024, the other
// smaller, and the window where the user put it when the desktop's
// resolution goes to 144 dpi: the window grows to 480x107 and ends wholly on
// the monitor it stands on, moved no further than that needs; not merely on
// the screen, which reaches below the smaller monitor.
TEST_F(Project1OnAChangingScreenTest, GrowsOntoTheMonitorItStandsOn) {
  const WindowFrame left{0, 0, 1280, 1024};
  const struct {
    const char* name;
    WindowFrame right;
    int x, y;
    WindowFrame grown;
  } rows[] = {
      {"near the bottom of the smaller monitor", {1280, 0, 800, 600}, 1500, 520, {1500, 600 - 107, 480, 107}},
      {"astride the edge, mostly on the larger", {1280, 0, 800, 600}, 1000, 500, {1280 - 480, 500, 480, 107}},
      {"on a monitor narrower than the grown window", {1280, 0, 400, 300}, 1300, 200, {1280, 300 - 107, 480, 107}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Start({row.right.x + row.right.width, 1024, {left, row.right}});
    MoveTo(row.x, row.y);
    EXPECT_EQ(Change(kAt144), row.grown);
    Stop();
  }
}

// Openbox draws a frame of 1 px and a title bar of 20 around the window. The
// user leaves the window reaching past the screen's bottom-right corner; a
// change that makes it grow, or a screen that shrinks, brings frame and title
// bar wholly onto the screen, and no further. (Openbox itself keeps a window
// that grows on the screen; of one the screen shrinks under, it keeps only a
// corner.)
TEST_F(Project1OnAChangingScreenTest, ComesWhollyOntoTheScreenWithTheWindowManagersFrame) {
  const struct {
    const char* name;
    std::function<void()> change;
    WindowFrame screen;
  } rows[] = {
      {"grown by 144 dpi", [&] { Change(kAt144); }, {0, 0, 1280, 1024}},
      {"the screen shrunk to 800x600", [] { ShrinkScreen(800, 600); }, {0, 0, 800, 600}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_NO_FATAL_FAILURE(Start({1280, 1024, {}, true}));
    ASSERT_NO_FATAL_FAILURE(MoveTo(1100, 980));
    const WindowFrame outerBefore = OuterFrameOf(window), before = FrameOf(window);
    ASSERT_GT(outerBefore.width, before.width) << "a frame is drawn";
    ASSERT_GT(outerBefore.height, before.height) << "a title bar is drawn";

    row.change();
    WaitUntil([&] { return Inside(OuterFrameOf(window), row.screen); });
    Settle();
    const WindowFrame outer = OuterFrameOf(window);
    EXPECT_TRUE(Inside(outer, row.screen)) << outer;
    EXPECT_EQ(outer.x + outer.width, row.screen.width) << outer;
    EXPECT_EQ(outer.y + outer.height, row.screen.height) << outer;
    Stop();
  }
}

// A change that leaves the window's size as it was (a key theme) lays it out
// anew but does not move it, though the user left it reaching past the
// screen's right edge: with a window manager and without.
TEST_F(Project1OnAChangingScreenTest, StaysWhereTheUserPutItWhenItsSizeStays) {
  for (bool managed : {false, true}) {
    SCOPED_TRACE(managed ? "under openbox" : "without a window manager");
    Start({1280, 1024, {}, managed});
    MoveTo(1100, 300);
    const WindowFrame before = FrameOf(window);
    EXPECT_EQ(Change(std::string(kDesignSettings) + "Gtk/KeyThemeName \"Emacs\"\n"), before);
    Stop();
  }
}

// The screen bounds how large the window grows. Each row starts the program
// on a screen and changes the screen while it runs; the window is then as a
// fresh start on a screen set up the same way, having passed through no other
// size, and moved just far enough to be wholly on the screen. Without a
// resolution from XSETTINGS or the X resources, it is the screen's, from its
// millimetres. An unrelated change of the X resources after that leaves it
// as it is.
TEST_F(Project1OnAChangingScreenTest, IsLaidOutAsAFreshStartOnTheScreenAsItIsNow) {
  const std::string sans60 = "Gtk/FontName \"Sans 60\"\n" + std::string(kDesignSettings);
  const struct {
    const char* name;
    Screen screen;
    std::vector<std::string> change;  // xrandr's arguments
  } rows[] = {
      {"Sans 60, the screen shrunk from 1600x1200 to 1024x768", {1600, 1200, {}, false, sans60}, Shrunk(1024, 768)},
      {"Sans 60, the screen grown from 1024x768 to 1600x1200",
       {1600, 1200, {}, false, sans60, {Shrunk(1024, 768)}},
       Restored(1600, 1200)},
      {"Sans 24 at 192 dpi, the screen shrunk from 1600x1200 to 1024x768",
       {1600, 1200, {}, false, "Gtk/FontName \"Sans 24\"\nXft/DPI 196608\n"},
       Shrunk(1024, 768)},
      {"no resolution but the screen's, xrandr --dpi 144", {1280, 1024, {}, false, ""}, {"--dpi", "144"}},
      {"no resolution but the screen's, xrandr --dpi 192", {1280, 1024, {}, false, ""}, {"--dpi", "192"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::vector<std::string>> changed = row.screen.xrandr;
    changed.push_back(row.change);
    const DesktopSetting asNow{.resources = "",
                               .xsettings = row.screen.xsettings,
                               .gtkrc = "",
                               .width = row.screen.width,
                               .height = row.screen.height,
                               .xrandr = changed};
    const std::string fresh = Describe(FreshStart(asNow));

    Start(row.screen);
    ASSERT_NO_FATAL_FAILURE(Settle());
    const WindowFrame before = FrameOf(window);
    // Its connection ends before the server does.
    std::optional<SizeWatch> sizes(std::in_place, window);
    Xrandr(row.change);
    const WindowFrame screen = ScreenSize();
    WaitUntil([&] { return Describe(LayoutNow(window, dir / "layout")) == fresh; }, 5s);
    Settle();
    const Layout live = LayoutNow(window, dir / "layout");
    EXPECT_EQ(Describe(live), fresh) << "the running window against a fresh start on the screen as it is now";
    EXPECT_THAT(sizes->Taken(), testing::ElementsAre(SizeOf({0, 0, live.width, live.height})))
        << "one size, the fresh start's";
    sizes.reset();
    const WindowFrame after = FrameOf(window);
    EXPECT_EQ(after.x, std::max(0, std::min(before.x, screen.width - after.width))) << after;
    EXPECT_EQ(after.y, std::max(0, std::min(before.y, screen.height - after.height))) << after;

    MergeXResources("Quorvane.unrelated: 1\n");
    Settle();
    EXPECT_EQ(FrameOf(window), after) << "after an unrelated change of the X resources";
    Stop();
  }
}

// A screen split into two monitors at x=640 (`xrandr --setmonitor`, which
// GTK 2 hears of only with the screen's next change): the output changes, the
// screen's size stays. The window the user left astride the split, mostly on
// the right, comes wholly onto that monitor.
TEST_F(Project1OnAChangingScreenTest, ComesWhollyOntoItsMonitorWhenOnlyTheMonitorsChange) {
  Start({1280, 1024});
  MoveTo(500, 300);
  ASSERT_TRUE(SplitIntoMonitors({{0, 0, 640, 1024}, {640, 0, 640, 1024}}));
  Xrandr({"--output", "screen", "--primary"});
  ASSERT_EQ(ScreenSize(), (WindowFrame{0, 0, 1280, 1024}));
  const WindowFrame onTheRight{640, 300, 320, 71};
  EXPECT_EQ(Settled(onTheRight), onTheRight);
}

// A dialog up while the screen shrinks under it comes wholly onto the screen,
// moved no further than that needs, with its frame where a window manager
// draws one; one larger than the screen shrinks to it. The user left each
// where the smaller screen does not reach.
TEST_F(Project1OnAChangingScreenTest, ItsDialogsComeWhollyOntoAScreenThatShrinksUnderThem) {
  const struct {
    const char* name;
    bool errorDialog;
    bool windowManager;
    WindowFrame screen;
  } rows[] = {
      {"the Open dialog", false, false, {0, 0, 800, 600}},
      {"the Open dialog under openbox", false, true, {0, 0, 800, 600}},
      {"the Open dialog on a screen smaller than it", false, false, {0, 0, 640, 480}},
      {"the error dialog under openbox", true, true, {0, 0, 800, 600}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Start({1600, 1200, {}, row.windowManager});
    Xdotool({"windowfocus", "--sync", window});
    if (row.errorDialog) {
      Xdotool({"mousemove", "--window", window, std::to_string(216 + 47), std::to_string(40 + 13), "click", "1"});
    } else {
      Xdotool({"key", "--delay", "30", "ctrl+o"});
    }
    const std::string dialog = WaitForWindow(program->Pid(), row.errorDialog ? "^project1$" : "^Open File$");
    ASSERT_FALSE(dialog.empty()) << "the dialog is up";
    Xdotool({"windowmove", "--sync", dialog, "600", "500"});
    ASSERT_NO_FATAL_FAILURE(Settle());
    const WindowFrame before = OuterFrameOf(dialog);
    ASSERT_FALSE(Inside(before, row.screen)) << before;

    ShrinkScreen(row.screen.width, row.screen.height);
    WaitUntil([&] { return Inside(OuterFrameOf(dialog), row.screen); }, 5s);
    Settle();
    const WindowFrame outer = OuterFrameOf(dialog);
    EXPECT_TRUE(Inside(outer, row.screen)) << outer;
    // Along each way, at the far edge where it fits, otherwise as long as the screen.
    if (before.width <= row.screen.width) {
      EXPECT_EQ(outer.x + outer.width, row.screen.width) << outer;
    } else {
      EXPECT_EQ(outer.width, row.screen.width) << outer;
    }
    if (before.height <= row.screen.height) {
      EXPECT_EQ(outer.y + outer.height, row.screen.height) << outer;
    } else {
      EXPECT_EQ(outer.height, row.screen.height) << outer;
    }
    Stop();
  }
}

}  // namespace
