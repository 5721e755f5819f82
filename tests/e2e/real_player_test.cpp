// The built program with Debian's real mplayer, on a short clip made for the
// test, driven by real input events.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "desktop_driver.h"
#include "toolkit.h"

namespace {

std::vector<std::string> CommandLine(pid_t pid) {
  const std::string raw = ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
  std::vector<std::string> args;
  for (size_t start = 0; start < raw.size();) {
    const size_t end = raw.find('\0', start);
    args.push_back(raw.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

std::string ShellQuoted(const std::string& word) {
  gchar* quoted = g_shell_quote(word.c_str());
  std::string result = quoted;
  g_free(quoted);
  return result;
}

class RealPlayerTest : public DrivenProgramTest {
 protected:
  void SetUp() override {
    DrivenProgramTest::SetUp();
    path = "/usr/bin:/bin";
    RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=duration=30:size=160x120:rate=5", "-pix_fmt",
         "yuv420p", clip});
    ASSERT_TRUE(std::filesystem::exists(clip)) << "ffmpeg made the clip";
  }

  void TearDown() override {
    for (pid_t player : players) kill(player, SIGKILL);
    DrivenProgramTest::TearDown();
  }

  // Waits for the count-th player that the program started.
  pid_t Player(pid_t program, size_t count) {
    WaitUntil([&] { return (players = ChildrenNamed(program, "mplayer")).size() >= count; });
    EXPECT_EQ(players.size(), count);
    std::vector<pid_t> sorted = players;
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0 : sorted.back();
  }

  std::string clip = dir / "test clip (30 s).avi";
  std::vector<pid_t> players;
};

TEST_F(RealPlayerTest, BlackAndWhiteDrawsCharacterArtAndTheWindowKeepsAnswering) {
  Start();
  Xdotool({"windowfocus", "--sync", window});
  ClickAt(100, 21);
  Xdotool({"type", "--delay", "10", "--", clip});
  ClickPlay();

  const pid_t first = Player(program->Pid(), 1);
  EXPECT_EQ(CommandLine(first), (std::vector<std::string>{"mplayer", "-vo", "aa", clip}));
  const std::string art = WaitForWindow(kAnyProcess, "^aa for X$");
  ASSERT_FALSE(art.empty()) << "the player opens its character-art window";
  EXPECT_TRUE(WaitUntil([&] { return LitPixels(art) > 5000; })) << "and draws in it";

  // While it plays, the window still takes a new mode and a new Play.
  Xdotool({"windowfocus", "--sync", window});
  ClickAt(100, 21);
  Keys({"Tab", "Down"});
  ClickPlay();
  const pid_t second = Player(program->Pid(), 2);
  EXPECT_EQ(CommandLine(second), (std::vector<std::string>{"mplayer", "-vo", "caca", clip}));
  EXPECT_EQ(kill(first, 0), 0) << "the first player still runs";
}

// A tmux server of the test's own, so the program and its player get a
// terminal to share.
class TmuxSession {
 public:
  explicit TmuxSession(const std::string& command) : socket_("quorvane-test-" + std::to_string(getpid())) {
    Tmux({"-f", "/dev/null", "new-session", "-d", "-x", "100", "-y", "30", command});
  }
  ~TmuxSession() { Tmux({"kill-server"}); }

  pid_t PanePid() { return std::atoi(Tmux({"list-panes", "-F", "#{pane_pid}"}).c_str()); }
  std::string Screen() { return Tmux({"capture-pane", "-e", "-p"}); }

 private:
  std::string Tmux(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"env", "TERM=xterm-256color", "tmux", "-L", socket_});
    return RunCommand(arguments);
  }
  std::string socket_;
};

// Cells drawn on a coloured background.
int ColouredCells(const std::string& screen) {
  const std::regex background("\x1b\\[(4[1-7]|10[0-7])m");
  return std::distance(std::sregex_iterator(screen.begin(), screen.end(), background), std::sregex_iterator());
}

TEST_F(RealPlayerTest, ColourDrawsColouredCellsInTheTerminalItShares) {
  // The player's status line clears the screen below it after every frame;
  // its own configuration keeps it quiet so the picture stays to be read.
  std::filesystem::create_directory(dir / "mplayer");
  WriteFile(dir / "mplayer/config", "quiet=yes\n");
  TmuxSession terminal("exec env PATH=" + ShellQuoted(path) + " MPLAYER_HOME=" + ShellQuoted(dir / "mplayer") + " " +
                       ShellQuoted(PROJECT1));
  const pid_t program = terminal.PanePid();
  window = WaitForWindow(program, "^Quorvane$");
  ASSERT_FALSE(window.empty());
  EXPECT_EQ(ColouredCells(terminal.Screen()), 0);

  TypeFileAndPickColour(clip);
  ClickPlay();
  const pid_t player = Player(program, 1);
  EXPECT_EQ(CommandLine(player), (std::vector<std::string>{"mplayer", "-vo", "caca", clip}));
  EXPECT_TRUE(WaitUntil([&] { return ColouredCells(terminal.Screen()) > 200; }))
      << "the player draws coloured character cells into the terminal:\n"
      << terminal.Screen();
}

}  // namespace
