// The built program on the X display of DISPLAY, driven by real input events
// from xdotool, with the stand-in player first on its PATH.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <thread>

#include "test_support.h"
#include "toolkit.h"

// Last: Xlib defines macros such as None that clash with the headers above.
#include <X11/Xlib.h>

namespace {

using namespace std::chrono_literals;

std::string Run(std::vector<std::string> command) {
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
  return Run(arguments);
}

// The program under test, with its standard output in a file.
class Program {
 public:
  Program(const std::string& executable, const std::string& output, std::vector<std::string> environment) {
    pid_ = fork();
    if (pid_ == 0) {
      const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, STDOUT_FILENO);
      close(fd);
      for (auto& setting : environment) putenv(setting.data());
      execl(executable.c_str(), executable.c_str(), nullptr);
      _exit(127);
    }
  }

  ~Program() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  pid_t Pid() const { return pid_; }

  // The exit status once the program has ended within the timeout.
  std::optional<int> Exited(std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!status_ && std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
      } else {
        std::this_thread::sleep_for(20ms);
      }
    }
    if (status_ && WIFEXITED(*status_)) return WEXITSTATUS(*status_);
    return std::nullopt;
  }

  bool Running() { return !Exited(0ms) && !status_; }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// A window of the program whose title matches the pattern, once it shows.
std::string WaitForWindow(pid_t pid, const std::string& title) {
  std::string found;
  WaitUntil([&] {
    std::istringstream ids(Xdotool({"search", "--all", "--onlyvisible", "--pid", std::to_string(pid), "--name", title}));
    ids >> found;
    return !found.empty();
  });
  return found;
}

bool WindowGone(pid_t pid, const std::string& title) {
  return WaitUntil([&] {
    return Xdotool({"search", "--all", "--onlyvisible", "--pid", std::to_string(pid), "--name", title}).empty();
  });
}

// What a window manager sends when the user closes a window.
void RequestClose(const std::string& window) {
  Display* display = XOpenDisplay(nullptr);
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = std::stoul(window);
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
  XCloseDisplay(display);
}

// The sizes of the pictures in a window's icon property.
std::vector<int> IconSizes(const std::string& window) {
  const std::string property = Run({"xprop", "-id", window, "_NET_WM_ICON"});
  std::vector<int> sizes;
  const std::regex icon("Icon \\((\\d+) x (\\d+)\\)");
  for (auto it = std::sregex_iterator(property.begin(), property.end(), icon); it != std::sregex_iterator(); ++it) {
    sizes.push_back(std::stoi((*it)[1]));
  }
  return sizes;
}

class Project1Test : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir / "bin");
    std::filesystem::create_directory(dir / "record");
    // An X server may reset when its last client leaves, refusing the next one
    // for a moment; this connection keeps it up between programs.
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
  }

  void TearDown() override { XCloseDisplay(display); }

  void Start(const std::string& executable = PROJECT1, std::vector<std::string> environment = {}) {
    environment.push_back("PATH=" + (dir / "bin"));
    environment.push_back("STAND_IN_RECORD=" + (dir / "record"));
    program.emplace(executable, dir / "stdout", environment);
    window = WaitForWindow(program->Pid(), "^Quorvane$");
    ASSERT_FALSE(window.empty()) << "the window shows";
  }

  void ClickAt(int x, int y) {
    Xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"});
  }
  void ClickPlay() { ClickAt(216 + 47, 40 + 13); }
  void Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> command{"key", "--delay", "30"};
    command.insert(command.end(), keys.begin(), keys.end());
    Xdotool(command);
  }

  // Types into the file entry and picks the second item of the selector.
  void TypeFileAndPickColour(const std::string& file) {
    Xdotool({"windowfocus", "--sync", window});
    ClickAt(100, 21);
    Xdotool({"type", "--delay", "10", "--", file});
    Keys({"Tab", "Down"});
  }

  std::vector<PlayerRecord> Records(size_t atLeast) {
    std::vector<PlayerRecord> records;
    WaitUntil([&] { return (records = ReadPlayerRecords(dir / "record")).size() >= atLeast; });
    return records;
  }

  std::string Output() { return ReadFile(dir / "stdout"); }

  TempDir dir;
  Display* display = nullptr;
  std::optional<Program> program;
  std::string window;
};

TEST_F(Project1Test, PlayStartsThePlayerOnTheTypedFileInTheChosenMode) {
  InstallStandInPlayer(dir / "bin");
  Start();
  const std::string file = dir / "my clip (1).avi";
  TypeFileAndPickColour(file);
  ClickAt(100, 21);
  Keys({"Return", "Escape"});
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(ReadPlayerRecords(dir / "record").empty()) << "Enter and Escape press nothing";

  ClickPlay();
  const auto records = Records(1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].args, (std::vector<std::string>{"mplayer", "-vo", "caca", file}));
  EXPECT_EQ(records[0].parent, program->Pid());
  EXPECT_TRUE(program->Running());
}

TEST_F(Project1Test, MissingPlayerIsReportedAndOkKeepsTheWindowAsItWas) {
  Start();
  const std::string file = dir / "clip.avi";
  TypeFileAndPickColour(file);
  ClickPlay();
  const std::string dialog = WaitForWindow(program->Pid(), "^project1$");
  ASSERT_FALSE(dialog.empty()) << "the error dialog shows, titled after the executable";
  EXPECT_THAT(Output(), testing::StartsWith("TApplication.HandleException Executable not found: \"mplayer\"\n"));
  EXPECT_THAT(IconSizes(dialog), testing::UnorderedElementsAre(128, 64, 48, 32, 16));

  Xdotool({"windowfocus", "--sync", dialog});
  Keys({"Return"});
  ASSERT_TRUE(WindowGone(program->Pid(), "^project1$"));
  ASSERT_TRUE(program->Running());

  InstallStandInPlayer(dir / "bin");
  ClickPlay();
  const auto records = Records(1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].args, (std::vector<std::string>{"mplayer", "-vo", "caca", file}));
}

TEST_F(Project1Test, CancelOrEscapeInTheErrorDialogEndsWithStatusZero) {
  for (const char* key : {"alt+c", "Escape"}) {
    SCOPED_TRACE(key);
    Start();
    ClickPlay();
    const std::string dialog = WaitForWindow(program->Pid(), "^project1$");
    ASSERT_FALSE(dialog.empty());
    Xdotool({"windowfocus", "--sync", dialog});
    Keys({key});
    EXPECT_EQ(program->Exited(), 0);
    EXPECT_EQ(Output().find("TApplication.HandleException", 1), std::string::npos) << "nothing further";
  }
}

TEST_F(Project1Test, ClosingTheWindowEndsWithStatusZeroAndLeavesPlayersRunning) {
  InstallStandInPlayer(dir / "bin");
  Start(PROJECT1, {"STAND_IN_SECONDS=30"});
  EXPECT_THAT(IconSizes(window), testing::UnorderedElementsAre(128, 64, 48, 32, 16));
  ClickPlay();
  const auto records = Records(1);
  ASSERT_EQ(records.size(), 1u);

  RequestClose(window);
  EXPECT_EQ(program->Exited(), 0);
  EXPECT_EQ(kill(records[0].pid, 0), 0) << "the player outlives the window";
  kill(records[0].pid, SIGTERM);
}

TEST_F(Project1Test, ErrorDialogIsTitledAfterTheExecutableWhateverItsName) {
  const std::string renamed = dir / "Other Name.bin";
  std::filesystem::copy_file(PROJECT1, renamed);
  Start(renamed);
  ClickPlay();
  EXPECT_FALSE(WaitForWindow(program->Pid(), "^Other Name$").empty());
}

}  // namespace
