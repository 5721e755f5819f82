#pragma once

// Drives the built program on the X display of DISPLAY from outside, with
// real input events from xdotool, as a user would.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "test_support.h"
#include "toolkit.h"

using XDisplay = struct _XDisplay;

// Runs a command and returns what it printed.
std::string RunCommand(std::vector<std::string> command);
std::string Xdotool(std::vector<std::string> arguments);

// How a program is started, beyond its executable and environment. It starts
// with no signal blocked and every signal at its default but those named here.
struct StartSettings {
  std::vector<std::string> arguments = {};
  std::optional<std::string> argv0 = {};  // unset: the executable's path
  std::vector<int> closedDescriptors = {};
  std::vector<int> ignoredSignals = {};
  std::optional<std::string> errorOutput = {};  // unset: the test's own
  std::optional<std::string> workingDirectory = {};  // unset: the test's own
};

// A program started with its standard output in a file, and its standard
// error too where the settings name one; killed at the end of the scope if
// still running.
class Program {
 public:
  Program(const std::string& executable, const std::string& output, std::vector<std::string> environment,
          StartSettings settings = {});
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  pid_t Pid() const { return pid_; }

  // The exit status once the program has ended within the timeout.
  std::optional<int> Exited(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool Running();

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// A server of the test's own, started with command, in which "{fd}" stands for
// a descriptor on which the server writes the line that names it once it
// takes clients. The variable clients find it by is that line, after prefix,
// for the scope. It ends with the scope, or with a test that is killed.
class PrivateServer {
 public:
  PrivateServer(std::vector<std::string> command, const char* variable, const std::string& prefix);
  ~PrivateServer();
  PrivateServer(const PrivateServer&) = delete;
  PrivateServer& operator=(const PrivateServer&) = delete;

  bool Started() const { return variable_.has_value(); }

 private:
  pid_t pid_ = -1;
  std::optional<ScopedEnv> variable_;
};

// An X server of the test's own with one screen of the given size, the
// display of DISPLAY for the scope; the shared one is left as it is.
struct PrivateXServer : PrivateServer {
  PrivateXServer(int width, int height);
};

// A tmux server of the test's own running command in a terminal of 100x30,
// so that programs get a terminal to share.
class TmuxSession {
 public:
  explicit TmuxSession(const std::string& command);
  ~TmuxSession() { Close(); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  pid_t PanePid();
  std::string Screen();
  // Types into the terminal, as tmux's send-keys takes keys.
  void SendKeys(std::vector<std::string> keys);
  // As when the user closes the terminal's window.
  void Close();

 private:
  std::string Tmux(std::vector<std::string> arguments);
  std::string socket_;
};

// A word as the shell reads it back whole.
std::string ShellQuoted(const std::string& word);

// The state letter /proc gives a process ('S', 'T' for stopped, ...), or 0
// once it is gone.
char ProcessState(pid_t pid);

// Whether the process's group is the foreground job of its terminal.
bool InTheForeground(pid_t pid);

// A D-Bus session bus of the test's own, the one of DBUS_SESSION_BUS_ADDRESS
// for the scope. The accessibility bus, which it starts on demand, ends with
// it.
struct PrivateSessionBus : PrivateServer {
  PrivateSessionBus();
};

// Merges X resources ("Xft.dpi: 144\n") into those of the display of DISPLAY,
// as xrdb -merge does.
void MergeXResources(const std::string& resources);

// Serves XSETTINGS, given in xsettingsd's format ("Xft/DPI 196608\n"), on the
// display of DISPLAY for the scope; ready once constructed.
class XSettingsServer {
 public:
  explicit XSettingsServer(const std::string& settings);
  // Returns once the server has ended the serving.
  ~XSettingsServer();
  XSettingsServer(const XSettingsServer&) = delete;
  XSettingsServer& operator=(const XSettingsServer&) = delete;

  // Serves these settings instead, to the programs already running too, as a
  // desktop does when the user changes one. Returns once they are served, and
  // the programs watching told; false if they are not in seconds.
  bool Change(const std::string& settings);

  bool Serving() const { return serving_; }

 private:
  TempDir dir_;
  std::optional<Program> daemon_;
  bool serving_ = false;
  unsigned long window_ = 0;  // the daemon's, owning the selection
};

// Where a window is on the screen and how large it is.
struct WindowFrame {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const WindowFrame&) const = default;
};
WindowFrame FrameOf(const std::string& window);
std::ostream& operator<<(std::ostream& out, const WindowFrame& frame);
// "320x71".
std::string SizeOf(const WindowFrame& frame);

// The sizes a window takes, as the X server reports them to a client that
// watches it, so that a size passed through on the way counts too.
class SizeWatch {
 public:
  explicit SizeWatch(const std::string& window);
  ~SizeWatch();
  SizeWatch(const SizeWatch&) = delete;
  SizeWatch& operator=(const SizeWatch&) = delete;

  // The sizes taken since the last call, in turn.
  std::vector<std::string> Taken();

 private:
  XDisplay* display_;
  unsigned long window_;
  std::string last_;
};

// A visible window of process pid (of any, for a window that names no
// process) whose title matches the pattern, once it shows; empty when none
// does in time.
constexpr pid_t kAnyProcess = 0;
std::string WaitForWindow(pid_t pid, const std::string& title);
bool WindowGone(pid_t pid, const std::string& title);

// The window that window is transient for (WM_TRANSIENT_FOR); empty when none.
std::string TransientFor(const std::string& window);

// What a window manager sends when the user closes a window.
void RequestClose(const std::string& window);

// What a desktop sends a GTK window once it has changed the gtkrc files.
void AskToReadRcFiles(const std::string& window);

// The sizes of the pictures in a window's icon property.
std::vector<int> IconSizes(const std::string& window);

// Windows shown on the screen past the window manager, as menus and the
// lists of selectors are. On a server of the test's own, all are the
// program's.
int ShownPopups();

// The window on top of the others a window manager would manage; with none
// running, the last one mapped or raised.
std::string TopWindow();

// The window's pixels as the screen shows them (0xrrggbb), row by row: all
// of them, or those of an area (x and y from the window's corner).
std::vector<unsigned long> PixelsOf(const std::string& window);
std::vector<unsigned long> PixelsOf(const std::string& window, const WindowFrame& area);

// Pixels of the window that are not black.
int LitPixels(const std::string& window);

// A text as the window shows it on a plain background in an area of the
// window (x and y from the window's corner): the background is the area's
// most common colour and the text's colour its pixel of highest contrast
// with it, since antialiasing makes only the edges of a stroke fainter.
struct DrawnText {
  GdkColor background{}, text{};
  double contrast = 1;
};
DrawnText MeasureDrawnText(const std::string& window, const WindowFrame& area);
// "#rrggbb" of the colour's upper 8 bits a channel.
std::string ColourName(const GdkColor& colour);

// GTK_MODULES of a program started with the settle probe
// (tests/helpers/settle_probe.cpp) and the modules given, in order.
std::string WithSettleProbe(const std::string& modules = "");

// Waits until the program of window, started with the settle probe, has
// settled: done with all it had to do when asked, and drawn; false if it has
// not within the timeout.
bool WaitUntilSettled(const std::string& window, std::chrono::milliseconds timeout = std::chrono::seconds(30));
// And until its Open dialog, which must be up and on a folder, has loaded it.
bool WaitUntilFolderLoaded(const std::string& window, std::chrono::milliseconds timeout = std::chrono::seconds(30));

// Processes whose parent is pid and whose program is name.
std::vector<pid_t> ChildrenNamed(pid_t parent, const std::string& name);

// Each test gets a fresh directory: bin/ (the PATH given to the program
// unless a test sets another) and record/ for the stand-in player.
class DrivenProgramTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // With the settle probe added to the GTK_MODULES the environment names.
  void Start(const std::string& executable = PROJECT1, std::vector<std::string> environment = {},
             StartSettings settings = {});
  bool Settled(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    return WaitUntilSettled(window, timeout);
  }
  bool FolderLoaded(std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    return WaitUntilFolderLoaded(window, timeout);
  }

  void ClickAt(int x, int y);
  void ClickPlay();
  void Keys(const std::vector<std::string>& keys);
  // Types into the file entry and picks the second item of the selector.
  void TypeFileAndPickColour(const std::string& file);
  // Drags the given URIs from a stand-in file manager and drops them at x, y
  // of the window. Returns what the file manager saw: "taken" or "refused".
  std::string DropOnWindow(const std::vector<std::string>& uris, int x, int y);
  // Carries out the commands in turn through the accessibility bus, as a
  // screen reader does, and returns what was done: "pressed NAME" or "did
  // COMMAND" a line, or why not. A command is a push button's name, to press
  // it, or one of tests/helpers/screen_reader.cpp's.
  std::string AsScreenReader(const std::vector<std::string>& commands);

  std::vector<PlayerRecord> Records(size_t atLeast);
  // Forgets the players started so far, presses Play and returns the
  // arguments of the one player that press starts; none unless just one.
  std::vector<std::string> PlayOnce();
  std::string Output();

  TempDir dir;
  std::string path = dir / "bin";
  XDisplay* display = nullptr;
  std::optional<Program> program;
  std::string window;
};
