// The built program on screens of the test's own: where it opens, and where
// it stays as the screen, its monitors and the window's size change while it
// runs, with a window manager's frame and without one.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "desktop_driver.h"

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

// Makes the screen of DISPLAY smaller, as when a laptop leaves its dock:
// Xvfb's one output, too large for it now, goes off.
void ShrinkScreen(int width, int height) {
  RunCommand({"xrandr", "--output", "screen", "--off", "--fb", Size(width, height)});
}

// The screen back at the size of Xvfb's output, the output on again.
void RestoreScreen(int width, int height) {
  RunCommand({"xrandr", "--fb", Size(width, height), "--output", "screen", "--auto"});
}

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
// request for the frame a new window would get in turn.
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
  XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
  const bool answered = WaitUntil([&] {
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
  };

  void Start(const Screen& screen) {
    server.emplace(screen.width, screen.height);
    ASSERT_TRUE(server->Started());
    if (!screen.monitors.empty()) {
      ASSERT_TRUE(SplitIntoMonitors(screen.monitors));
    }
    if (screen.windowManager) StartWindowManager();
    ASSERT_TRUE(xsettings.emplace(kDesignSettings).Serving());
    std::filesystem::remove(dir / "layout");
    program.emplace(PROJECT1, dir / "stdout",
                    std::vector<std::string>{WithSettleProbe(LAYOUT_PROBE), "LAYOUT_PROBE_OUT=" + (dir / "layout")});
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
    xsettings->Change(settings);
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

}  // namespace
