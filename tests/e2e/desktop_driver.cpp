/*
 * Drives the program under test from outside, as someone at the desktop would: it starts processes
 * and private servers, sends input through xdotool, and reads windows, properties and pixels back
 * over Xlib. Many helpers open a display connection for a single call, so windows pass between
 * them as decimal ids in strings. Waits poll or follow X events up to a time limit.
 * DrivenProgramTest joins the pieces: SetUp makes the folders and a lasting connection, Start
 * launches the program and finds its window, and the clicks, keys and drops then aim at that
 * window.
 */
#include "desktop_driver.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "gobject_ptr.h"
#include "widgets/readable_colour.h"
#include "toolkit.h"

// Last: Xlib defines macros such as None that clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

using namespace std::chrono_literals;

// The words reach the command as separate arguments with no shell in between, so they need no
// quoting. Only standard output is captured; a command that cannot be started gives an empty
// string, and the exit status is not looked at.
std::string RunCommand(std::vector<std::string> command) {
  std::vector<char*> argv;
  for (auto& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  gchar* out = nullptr;
  g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, nullptr, nullptr,
               nullptr);
  std::string result = out ? out : "";
  g_free(out);
  return result;
}

std::string Xdotool(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "xdotool");
  return RunCommand(arguments);
}

// The child sets up its descriptors, folder, signals and environment between fork and exec. A
// failure there shows only as an exit code, 126 when the working directory cannot be entered and
// 127 when execv returns, so a caller learns of it through Exited.
Program::Program(const std::string& executable, const std::string& output, std::vector<std::string> environment,
                 StartSettings settings) {
  pid_ = fork();
  if (pid_ == 0) {
    const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, STDOUT_FILENO);
    close(fd);
    if (settings.errorOutput) {
      const int errors = open(settings.errorOutput->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(errors, STDERR_FILENO);
      close(errors);
    }
    // Closed after the redirections, so listing 1 or 2 leaves the program without that stream
    // although a file was opened for it.
    for (int descriptor : settings.closedDescriptors) close(descriptor);
    if (settings.workingDirectory && chdir(settings.workingDirectory->c_str()) != 0) _exit(126);
    // Ignored signals and the signal mask survive exec, so the program would otherwise inherit
    // whatever the test runner ignores or blocks. The signals to ignore are set after the reset,
    // which would undo them.
    for (int signal = 1; signal < NSIG; ++signal) std::signal(signal, SIG_DFL);
    for (int signal : settings.ignoredSignals) std::signal(signal, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // putenv keeps the pointer, not a copy; the strings live in environment until execv replaces
    // the process.
    for (auto& setting : environment) putenv(setting.data());
    std::string argv0 = settings.argv0.value_or(executable);
    std::vector<char*> argv{argv0.data()};
    for (auto& argument : settings.arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(executable.c_str(), argv.data());
    _exit(127);
  }
}

// A process whose status has been collected is left alone, since its id may belong to another by
// now. The test for a positive pid_ keeps the -1 of a failed fork from kill, where it would mean
// every process that may be signalled.
Program::~Program() {
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

// Looks at least once, even with a timeout of 0, which is what Running relies on. The status is
// kept in status_ because a child can be waited for only once. A program ended by a signal gives
// nullopt just as a running one does; Running tells the two apart.
std::optional<int> Program::Exited(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    int status = 0;
    if (!status_ && waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    if (status_) break;
    std::this_thread::sleep_for(20ms);
  } while (std::chrono::steady_clock::now() < deadline);
  if (status_ && WIFEXITED(*status_)) return WEXITSTATUS(*status_);
  return std::nullopt;
}

bool Program::Running() {
  Exited(0ms);
  return !status_;
}

// Starts a server that chooses its own address and reports it through a pipe: "{fd}" in a word of
// the command becomes the number of the pipe's write end. The line read back goes after prefix, so
// ":" and "99" give ":99" for DISPLAY. When the server ends without writing a name, variable_
// stays empty.
PrivateServer::PrivateServer(std::vector<std::string> command, const char* variable, const std::string& prefix) {
  int ready[2];
  if (pipe(ready) != 0) return;
  for (auto& word : command) {
    if (const auto at = word.find("{fd}"); at != std::string::npos) word.replace(at, 4, std::to_string(ready[1]));
  }
  pid_ = fork();
  if (pid_ == 0) {
    // The setting survives exec, so a test that crashes, and runs no destructors, still has its
    // server told to end.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(ready[0]);
    // Nor do the server and what it starts speak into the test's output.
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    std::vector<char*> argv;
    for (auto& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // The parent's copy of the write end has to go before the read: while it is open, a server that
  // dies without a word would leave read waiting instead of showing it the end of the pipe.
  close(ready[1]);
  std::string name;
  char c;
  while (pid_ > 0 && read(ready[0], &c, 1) == 1 && c != '\n') name += c;
  close(ready[0]);
  if (!name.empty()) variable_.emplace(variable, prefix + name);
}

// variable_ is dropped before the server it names is ended; the wait then collects the server, so
// no zombie stays.
PrivateServer::~PrivateServer() {
  variable_.reset();
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

// With -displayfd the server finds a free display number by itself, so test runs side by side do
// not fight over one. -noreset keeps its state when the last client leaves.
PrivateXServer::PrivateXServer(int width, int height)
    : PrivateServer({"Xvfb", "-displayfd", "{fd}", "-screen", "0",
                     std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp", "-noreset"},
                    "DISPLAY", ":") {}

// The process id in the socket name gives each test process a tmux server of its own, though two
// sessions alive in one process would share it. Reading /dev/null as the configuration shuts out
// the user's settings.
TmuxSession::TmuxSession(const std::string& command) : socket_("quorvane-test-" + std::to_string(getpid())) {
  Tmux({"-f", "/dev/null", "new-session", "-d", "-x", "100", "-y", "30", command});
}

// Gives 0 when tmux prints nothing, since atoi makes 0 of an empty string.
pid_t TmuxSession::PanePid() { return std::atoi(Tmux({"list-panes", "-F", "#{pane_pid}"}).c_str()); }

// With -e the text keeps the escape sequences for colours and attributes, which a comparison has
// to allow for.
std::string TmuxSession::Screen() { return Tmux({"capture-pane", "-e", "-p"}); }

void TmuxSession::SendKeys(std::vector<std::string> keys) {
  keys.insert(keys.begin(), "send-keys");
  Tmux(keys);
}

void TmuxSession::Close() { Tmux({"kill-server"}); }

std::string TmuxSession::Tmux(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"env", "TERM=xterm-256color", "tmux", "-L", socket_});
  return RunCommand(arguments);
}

// For a word that goes into a command line a shell reads; the words of RunCommand need no quoting.
// For example, a'b becomes 'a'\''b'.
std::string ShellQuoted(const std::string& word) {
  gchar* quoted = g_shell_quote(word.c_str());
  std::string result = quoted;
  g_free(quoted);
  return result;
}

// Field counts from the state, the first field after the name in /proc/PID/stat: 0 is the state
// letter, 1 the parent, 2 the process group and 5 the foreground group of the terminal. An empty
// state gives 0.
char ProcessState(pid_t pid) {
  const std::string state = ReadProcessStat(std::to_string(pid)).Field(0);
  return state.empty() ? 0 : state[0];
}

// A process is in the foreground when its group is the one its terminal has in front. Without the
// check for an empty field, a process whose stat gave nothing would pass, as two empty strings are
// equal.
bool InTheForeground(pid_t pid) {
  const ProcessStat stat = ReadProcessStat(std::to_string(pid));
  return !stat.Field(2).empty() && stat.Field(2) == stat.Field(5);
}

PrivateSessionBus::PrivateSessionBus()
    : PrivateServer({"dbus-daemon", "--session", "--nofork", "--print-address={fd}"}, "DBUS_SESSION_BUS_ADDRESS", "") {}

// RunCommand returns only after xrdb has ended, so the file is still there while xrdb reads it.
// Merging keeps the resources on the server that the text does not name.
void MergeXResources(const std::string& resources) {
  TempDir dir;
  WriteFile(dir / "resources", resources);
  RunCommand({"xrdb", "-merge", dir / "resources"});
}

namespace {

// Handles the events the display brings until done() holds, waiting on its
// connection in between; false if done() does not hold by the timeout.
bool WaitForEvents(Display* display, const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    // Asked before poll because done() may itself have read events from the connection into Xlib's
    // queue, where poll cannot see them. XPending also sends out buffered requests.
    if (!XPending(display)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left <= 0ms) return false;
      pollfd connection{ConnectionNumber(display), POLLIN, 0};
      poll(&connection, 1, static_cast<int>(left.count()));
    }
    // The events only wake the loop, and their content is dropped; done() looks at the state
    // itself.
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
    }
  }
  return true;
}

// The serial of the settings the manager's window serves (bytes 4 to 7 of
// its _XSETTINGS_SETTINGS); none while it serves none.
std::optional<uint32_t> SettingsSerial(Display* display, ::Window manager) {
  const Atom settings = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  std::optional<uint32_t> serial;
  // The length counts units of four bytes, so 2 asks for the first 8 bytes, just to the end of the
  // serial. A shorter property has no serial to give.
  if (XGetWindowProperty(display, manager, settings, 0, 2, False, settings, &type, &format, &count, &left, &data) ==
          Success &&
      format == 8 && count >= 8) {
    // Only compared, so in whichever byte order the manager wrote it.
    serial.emplace();
    std::memcpy(&*serial, data + 4, 4);
  }
  if (data) XFree(data);
  return serial;
}

::Window SettingsManager(Display* display) {
  // The result is 0 while nobody owns the selection, which callers take as no manager.
  return XGetSelectionOwner(display, XInternAtom(display, "_XSETTINGS_S0", False));
}

}  // namespace

// The file is written before the daemon starts, so its first reading finds these settings. Where
// xsettingsd is not installed, the constructor returns without a daemon.
XSettingsServer::XSettingsServer(const std::string& settings) {
  WriteFile(dir_ / "settings", settings);
  GCharPtr daemon(g_find_program_in_path("xsettingsd"));
  if (!daemon) return;
  daemon_.emplace(daemon.get(), dir_ / "out", std::vector<std::string>{},
                  StartSettings{.arguments = {"-c", dir_ / "settings"}});
  // Programs read the settings from whoever owns the screen's selection, once
  // it serves some.
  Display* display = XOpenDisplay(nullptr);
  // window_ is kept for Change and the destructor, which both watch this same window.
  serving_ = WaitUntil([&] {
    window_ = SettingsManager(display);
    return window_ != 0 && SettingsSerial(display, window_);
  });
  XCloseDisplay(display);
}

XSettingsServer::~XSettingsServer() {
  if (!serving_) return;
  Display* display = XOpenDisplay(nullptr);
  // The daemon leaves by itself when another manager takes over.
  const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  // Selected and synced before the daemon ends, so that the end of its window is reported and
  // wakes WaitForEvents.
  XSelectInput(display, window_, StructureNotifyMask);
  XSync(display, False);
  daemon_.reset();
  // Gone once the server has let the selection go with the daemon's window,
  // having told the programs that watch it before anything asked later.
  WaitForEvents(display, [&] { return SettingsManager(display) != window_; }, 10s);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
}

bool XSettingsServer::Change(const std::string& settings) {
  WriteFile(dir_ / "settings", settings);
  if (!serving_) return false;
  Display* display = XOpenDisplay(nullptr);
  XSelectInput(display, window_, PropertyChangeMask);
  // Read after the events are selected and before the hangup, so the new serial is compared with
  // the one it replaces and the change is sure to send an event. If the serial is still the same
  // after 10 seconds, the result is false.
  const std::optional<uint32_t> before = SettingsSerial(display, window_);
  // xsettingsd reads its file again on a hangup and serves it under a new
  // serial; the programs watching its window are told before anything asked
  // of the server later.
  kill(daemon_->Pid(), SIGHUP);
  const bool served = WaitForEvents(display, [&] { return SettingsSerial(display, window_) != before; }, 10s);
  XCloseDisplay(display);
  return served;
}

WindowFrame FrameOf(const std::string& window) {
  Display* display = XOpenDisplay(nullptr);
  const ::Window id = std::stoul(window);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, id, &attributes);
  WindowFrame frame{0, 0, attributes.width, attributes.height};
  ::Window child;
  // The position in attributes is relative to the parent, which may be a window manager's frame.
  // Translating the window's own corner to the root gives its place on the screen.
  XTranslateCoordinates(display, id, attributes.root, 0, 0, &frame.x, &frame.y, &child);
  XCloseDisplay(display);
  return frame;
}

std::ostream& operator<<(std::ostream& out, const WindowFrame& frame) {
  return out << frame.width << "x" << frame.height << " at " << frame.x << "," << frame.y;
}

std::string SizeOf(const WindowFrame& frame) {
  return std::to_string(frame.width) + "x" + std::to_string(frame.height);
}

SizeWatch::SizeWatch(const std::string& window)
    : display_(XOpenDisplay(nullptr)), window_(std::stoul(window)), last_(SizeOf(FrameOf(window))) {
  XSelectInput(display_, window_, StructureNotifyMask);
  // Once this returns, the server has taken the selection, so a resize made after the constructor
  // is reported.
  XSync(display_, False);
}

SizeWatch::~SizeWatch() { XCloseDisplay(display_); }

// Gives the sizes taken since the last call, in order. The sync first brings in what the server
// has sent so far. A move also sends ConfigureNotify, so a size equal to the one before is
// dropped: after 300x100, the events 300x100, 320x100, 320x100 and 300x100 give 320x100 and
// 300x100.
std::vector<std::string> SizeWatch::Taken() {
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

namespace {

// The window's title, as _NET_WM_NAME or else WM_NAME gives it.
std::string TitleOf(Display* display, ::Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                     XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &left, &data);
  std::string title = data && format == 8 ? std::string(reinterpret_cast<char*>(data), count) : "";
  if (data) XFree(data);
  char* name = nullptr;
  if (title.empty() && XFetchName(display, window, &name) && name) title = name;
  if (name) XFree(name);
  return title;
}

pid_t PidOf(Display* display, ::Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type,
                     &format, &count, &left, &data);
  // Xlib hands out properties of format 32 as an array of long, even where a long has 64 bits. A
  // window without the property gives 0, which is no program's id.
  const pid_t pid = data && format == 32 && count == 1 ? static_cast<pid_t>(*reinterpret_cast<long*>(data)) : 0;
  if (data) XFree(data);
  return pid;
}

// Walks the tree depth first. A window that is not viewable is skipped with all it holds, which
// loses nothing, since nothing inside an unmapped window is viewable. The search goes on below
// windows that do not match, because a window manager may have put the program's window inside a
// frame of its own.
void CollectVisible(Display* display, ::Window parent, pid_t pid, const std::regex& title, std::string& found) {
  ::Window root = 0, up = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    if ((pid == kAnyProcess || PidOf(display, children[i]) == pid) &&
        std::regex_search(TitleOf(display, children[i]), title)) {
      found += std::to_string(children[i]) + "\n";
    }
    CollectVisible(display, children[i], pid, title, found);
  }
  if (children) XFree(children);
}

// As `xdotool search --all --onlyvisible` finds them, a line each, but
// quietly past windows that go while it looks, as dialogs do.
std::string VisibleWindows(pid_t pid, const std::string& title) {
  Display* display = XOpenDisplay(nullptr);
  // Xlib's default handler ends the whole process on an error, such as the one for a window
  // destroyed between the listing and the look. The handler is shared by all connections, so the
  // previous one is put back.
  const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  std::string found;
  CollectVisible(display, DefaultRootWindow(display), pid, std::regex(title, std::regex::icase), found);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return found;
}

}  // namespace

// A program's start takes a second of processor time, many more on a
// loaded machine.
std::string WaitForWindow(pid_t pid, const std::string& title) {
  // Where several windows match, the first one found is taken. The result is empty when none shows
  // in time.
  std::string found;
  WaitUntil([&] {
    std::istringstream ids(VisibleWindows(pid, title));
    ids >> found;
    return !found.empty();
  }, 60s);
  return found;
}

bool WindowGone(pid_t pid, const std::string& title) {
  return WaitUntil([&] { return VisibleWindows(pid, title).empty(); });
}

std::string TransientFor(const std::string& window) {
  Display* display = XOpenDisplay(nullptr);
  ::Window owner = 0;
  const bool set = XGetTransientForHint(display, std::stoul(window), &owner);
  XCloseDisplay(display);
  return set ? std::to_string(owner) : std::string();
}

// Sends the message a window manager sends for its close button, so the program closes the window
// in its own way, or declines, instead of being cut off.
void RequestClose(const std::string& window) {
  Display* display = XOpenDisplay(nullptr);
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = std::stoul(window);
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server hands the event to the client that created the window.
  // Closing the display sends out what is still buffered.
  XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
  XCloseDisplay(display);
}

// Works like RequestClose, with the message on which GTK 2 programs read their rc files again; it
// carries no data.
void AskToReadRcFiles(const std::string& window) {
  Display* display = XOpenDisplay(nullptr);
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = std::stoul(window);
  event.xclient.message_type = XInternAtom(display, "_GTK_READ_RCFILES", False);
  event.xclient.format = 8;
  XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
  XCloseDisplay(display);
}

std::vector<int> IconSizes(const std::string& window) {
  // Read whole: xprop cuts a property this long short and then shows nothing.
  Display* display = XOpenDisplay(nullptr);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(display, std::stoul(window), XInternAtom(display, "_NET_WM_ICON", False), 0, 1L << 24, False,
                     XA_CARDINAL, &type, &format, &count, &left, &data);
  // Width, height and the pixels, picture after picture; a picture that is
  // not square or runs past the end shows as -1.
  std::vector<int> sizes;
  const auto* values = reinterpret_cast<const unsigned long*>(data);
  // A picture of 16 by 16 takes 2 + 256 = 258 values, so the next one starts at index 258. If only
  // 200 values were there, at would pass count, giving -1 and ending the loop. A window without
  // the property has format 0, so the null data is not read.
  for (unsigned long at = 0; format == 32 && at + 2 <= count;) {
    const unsigned long width = values[at], height = values[at + 1];
    at += 2 + width * height;
    sizes.push_back(width == height && at <= count ? static_cast<int>(width) : -1);
  }
  if (data) XFree(data);
  XCloseDisplay(display);
  return sizes;
}

int ShownPopups() {
  Display* display = XOpenDisplay(nullptr);
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  // Looking at the root's own children is enough: window managers leave override-redirect windows,
  // such as menus, where they are.
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  int shown = 0;
  // A window may go between the listing and the look at it.
  const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    // Input-only ones, such as the toolkit's invisible helper windows, show nothing.
    shown += XGetWindowAttributes(display, children[i], &attributes) && attributes.override_redirect &&
             attributes.c_class == InputOutput && attributes.map_state == IsViewable;
  }
  XSetErrorHandler(previous);
  if (children) XFree(children);
  XCloseDisplay(display);
  return shown;
}

// Passes over popups and hidden windows. The id is that of a child of the root, which is the
// frame, not the program's window, under a window manager that adds frames.
std::string TopWindow() {
  Display* display = XOpenDisplay(nullptr);
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  std::string top;
  const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  // Listed from the bottom up.
  for (unsigned int i = count; i-- > 0 && top.empty();) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, children[i], &attributes) && !attributes.override_redirect &&
        attributes.map_state == IsViewable) {
      top = std::to_string(children[i]);
    }
  }
  XSetErrorHandler(previous);
  if (children) XFree(children);
  XCloseDisplay(display);
  return top;
}

std::vector<unsigned long> PixelsOf(const std::string& window, const WindowFrame& area) {
  Display* display = XOpenDisplay(nullptr);
  // area is relative to the window's corner and has to lie inside the window, which must be
  // viewable; otherwise the server answers with an error.
  XImage* image = XGetImage(display, std::stoul(window), area.x, area.y, area.width, area.height, AllPlanes, ZPixmap);
  std::vector<unsigned long> pixels;
  for (int y = 0; image && y < image->height; ++y) {
    // The pixels go row by row from the top left. The mask keeps red, green and blue and drops the
    // upper byte, which may hold alpha or nothing defined.
    for (int x = 0; x < image->width; ++x) pixels.push_back(XGetPixel(image, x, y) & 0xffffff);
  }
  if (image) XDestroyImage(image);
  XCloseDisplay(display);
  return pixels;
}

std::vector<unsigned long> PixelsOf(const std::string& window) {
  Display* display = XOpenDisplay(nullptr);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, std::stoul(window), &attributes);
  XCloseDisplay(display);
  return PixelsOf(window, {0, 0, attributes.width, attributes.height});
}

int LitPixels(const std::string& window) {
  const auto pixels = PixelsOf(window);
  return std::count_if(pixels.begin(), pixels.end(), [](unsigned long pixel) { return pixel != 0; });
}

namespace {

GdkColor ColourOf(unsigned long pixel) {
  // Multiplying by 257 repeats the 8 bits to fill the 16 of a GdkColor: 0x80 becomes 0x8080 and
  // 0xff becomes 0xffff.
  const auto channel = [&](int shift) { return static_cast<guint16>((pixel >> shift & 0xff) * 257); };
  return {0, channel(16), channel(8), channel(0)};
}

}  // namespace

// Takes the most frequent colour as the background and the one that contrasts most with it as the
// text, since smoothed glyph edges bring shades in between. Of 900 white, 60 grey and 40 black
// pixels, white is the background and black the text. The area must therefore hold more background
// than anything else.
DrawnText MeasureDrawnText(const std::string& window, const WindowFrame& area) {
  std::map<unsigned long, int> counts;
  for (unsigned long pixel : PixelsOf(window, area)) ++counts[pixel];
  DrawnText drawn;
  if (!counts.empty()) {
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    drawn.background = drawn.text = ColourOf(most->first);
    for (const auto& [pixel, count] : counts) {
      const double contrast = ContrastRatio(ColourOf(pixel), drawn.background);
      if (contrast > drawn.contrast) drawn = {drawn.background, ColourOf(pixel), contrast};
    }
  }
  return drawn;
}

std::string ColourName(const GdkColor& colour) {
  char name[8];
  // The upper byte of each channel undoes the scaling of ColourOf, and seven characters with the
  // closing zero just fill name.
  snprintf(name, sizeof name, "#%02x%02x%02x", colour.red >> 8, colour.green >> 8, colour.blue >> 8);
  return name;
}

// The variable is a list separated by colons, and the probe goes last: "gail" gives
// "GTK_MODULES=gail:" followed by SETTLE_PROBE.
std::string WithSettleProbe(const std::string& modules) {
  return "GTK_MODULES=" + (modules.empty() ? "" : modules + ":") + SETTLE_PROBE;
}

namespace {

// Asks the settle probe; what is 1 for the program alone, 2 for its Open
// dialog's folder too.
bool AskSettleProbe(const std::string& window, long what, std::chrono::milliseconds timeout) {
  Display* display = XOpenDisplay(nullptr);
  // The window may be gone, and then the probe cannot answer.
  const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  const ::Window id = std::stoul(window);
  const Atom settle = XInternAtom(display, "_QUORVANE_SETTLE", False);
  // The property is both question and answer: it is written here and has settled the question once
  // it is gone from the window. Format 32 is passed as long, hence the type of what.
  XChangeProperty(display, id, settle, XA_INTEGER, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&what),
                  1);
  const bool settled = WaitUntil([&] {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    const bool read = XGetWindowProperty(display, id, settle, 0, 1, False, AnyPropertyType, &type, &format, &count,
                                         &left, &data) == Success;
    if (data) XFree(data);
    // A missing property reads back with type 0. For a window that is gone the read itself fails,
    // so that does not count as settled.
    return read && type == 0;
  }, timeout);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return settled;
}

}  // namespace

bool WaitUntilSettled(const std::string& window, std::chrono::milliseconds timeout) {
  return AskSettleProbe(window, 1, timeout);
}

bool WaitUntilFolderLoaded(const std::string& window, std::chrono::milliseconds timeout) {
  return AskSettleProbe(window, 2, timeout);
}

// The kernel keeps only the first 15 characters of a process name, so a longer name finds nothing.
// A child that has ended but has not been waited for is still listed.
std::vector<pid_t> ChildrenNamed(pid_t parent, const std::string& name) {
  std::vector<pid_t> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const ProcessStat stat = ReadProcessStat(pid);
    if (stat.name == name && stat.Field(1) == std::to_string(parent)) children.push_back(std::stoi(pid));
  }
  return children;
}

void DrivenProgramTest::SetUp() {
  std::filesystem::create_directory(dir / "bin");
  std::filesystem::create_directory(dir / "record");
  // An X server may reset when its last client leaves, refusing the next one
  // for a moment; this connection keeps it up between programs.
  display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
}

void DrivenProgramTest::TearDown() { XCloseDisplay(display); }

void DrivenProgramTest::Start(const std::string& executable, std::vector<std::string> environment,
                              StartSettings settings) {
  // The probe has to share one entry with the modules a test asks for: of two GTK_MODULES entries,
  // the later would replace the earlier when Program sets them.
  const auto modules = std::find_if(environment.begin(), environment.end(),
                                    [](const std::string& setting) { return setting.starts_with("GTK_MODULES="); });
  if (modules == environment.end()) {
    environment.push_back(WithSettleProbe());
  } else {
    *modules = WithSettleProbe(modules->substr(std::string("GTK_MODULES=").size()));
  }
  // Program sets the entries in order, so these win over a PATH or STAND_IN_RECORD that the test
  // passed.
  environment.push_back("PATH=" + path);
  environment.push_back("STAND_IN_RECORD=" + (dir / "record"));
  // The tests click where the design puts the controls, which holds at
  // 96 dpi; Xvfb derives about 100 from its screen. Xlib adds the resources
  // of this file to the server's.
  WriteFile(dir / "Xresources", "Xft.dpi: 96\n");
  environment.push_back("XENVIRONMENT=" + (dir / "Xresources"));
  program.emplace(executable, dir / "stdout", environment, std::move(settings));
  window = WaitForWindow(program->Pid(), "^Quorvane$");
  ASSERT_FALSE(window.empty()) << "the window shows";
}

void DrivenProgramTest::ClickAt(int x, int y) {
  Xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"});
}

// Clicks at (263, 53) in the window, a fixed place that relies on the resolution Start sets.
void DrivenProgramTest::ClickPlay() { ClickAt(216 + 47, 40 + 13); }

void DrivenProgramTest::Keys(const std::vector<std::string>& keys) {
  std::vector<std::string> command{"key", "--delay", "30"};
  command.insert(command.end(), keys.begin(), keys.end());
  Xdotool(command);
}

void DrivenProgramTest::TypeFileAndPickColour(const std::string& file) {
  // Typed keys go to whichever window has the focus, so it is moved here first, and --sync waits
  // until it has arrived.
  Xdotool({"windowfocus", "--sync", window});
  ClickAt(100, 21);
  // The "--" keeps a file name that starts with "-" from being read as an option of xdotool.
  Xdotool({"type", "--delay", "10", "--", file});
  Keys({"Tab", "Down"});
}

// May give more records than asked for, or fewer when the wait runs out, so a caller has to check
// the size.
std::vector<PlayerRecord> DrivenProgramTest::Records(size_t atLeast) {
  std::vector<PlayerRecord> records;
  WaitUntil([&] { return (records = ReadPlayerRecords(dir / "record")).size() >= atLeast; });
  return records;
}

// The record folder is emptied first, so that players started earlier do not count. The result is
// empty both when no player was recorded and when more than one was.
std::vector<std::string> DrivenProgramTest::PlayOnce() {
  std::filesystem::remove_all(dir / "record");
  std::filesystem::create_directory(dir / "record");
  ClickPlay();
  const auto records = Records(1);
  return records.size() == 1 ? records[0].args : std::vector<std::string>{};
}

std::string DrivenProgramTest::Output() { return ReadFile(dir / "stdout"); }

// Gives the first line the drag source writes about the outcome, or an empty string when it writes
// nothing in time. The source is ended as the function returns.
std::string DrivenProgramTest::DropOnWindow(const std::vector<std::string>& uris, int x, int y) {
  const std::string outcome = dir / "drag-source.out";
  Program source(DRAG_SOURCE, outcome, {}, {.arguments = uris});
  const std::string from = WaitForWindow(source.Pid(), "^drag source$");
  if (from.empty()) {
    ADD_FAILURE() << "the drag source shows";
    return "";
  }
  Xdotool({"mousemove", "--window", from, "60", "30", "mousedown", "1"});
  // Past the toolkit's drag threshold, then over to the target in steps, as a hand would.
  for (int step = 1; step <= 5; ++step) {
    Xdotool({"mousemove_relative", "--", "10", "10"});
    std::this_thread::sleep_for(20ms);
  }
  // Arrives 5 pixels to the left and then moves onto the spot, so the target sees motion inside
  // it. The pauses leave both programs time to exchange their drag messages before the button is
  // released.
  Xdotool({"mousemove", "--window", window, std::to_string(x - 5), std::to_string(y)});
  std::this_thread::sleep_for(100ms);
  Xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
  std::this_thread::sleep_for(200ms);
  Xdotool({"mouseup", "1"});
  // The source hears how the drop went only after the target has handled it.
  std::string said;
  WaitUntil([&] { return !(said = ReadFile(outcome)).empty(); });
  return said.substr(0, said.find('\n'));
}

// Runs the commands in a separate process and gives back all it wrote. Three commands may take 10
// * (1 + 3) + 5 = 45 seconds. A reader that overruns fails the test without leaving the function,
// so what it said so far is still returned; any exit code counts as an end.
std::string DrivenProgramTest::AsScreenReader(const std::vector<std::string>& commands) {
  const std::string said = dir / "screen-reader.out";
  std::vector<std::string> arguments{"Quorvane", std::to_string(program->Pid())};
  arguments.insert(arguments.end(), commands.begin(), commands.end());
  Program reader(SCREEN_READER, said, {}, {.arguments = arguments});
  // It gives up on an accessible after 10 s.
  if (!reader.Exited(std::chrono::seconds(10 * (1 + commands.size()) + 5))) ADD_FAILURE() << "the screen reader ends";
  return ReadFile(said);
}
