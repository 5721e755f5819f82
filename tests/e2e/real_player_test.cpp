// The built program with Debian's real mplayer, on a short clip made for the
// test, driven by real input events.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <regex>

#include "desktop_driver.h"
#include "toolkit.h"

namespace {

// Drives the program through its window, has it start mplayer on a generated clip, and checks the
// player's arguments, its drawing and when it ends. The fixture makes the clip and remembers the
// player processes found, so that teardown can kill them. The first test starts the program
// through the base fixture. The parameterised ones run it inside a tmux session and find its
// window themselves, because there the terminal's content or lifetime is what they check.
std::vector<std::string> CommandLine(pid_t pid) {
  const std::string raw = ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
  std::vector<std::string> args;
  for (size_t start = 0; start < raw.size();) {
    // The kernel ends each argument with a NUL, so spaces inside one do not split it:
    // "mplayer\0-vo\0" moves start from 0 to 8 to 12, the size, and gives two arguments.
    const size_t end = raw.find('\0', start);
    args.push_back(raw.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

class RealPlayerTest : public DrivenProgramTest {
 protected:
  void SetUp() override {
    DrivenProgramTest::SetUp();
    path = "/usr/bin:/bin";
    // Thirty seconds of video keep a player from reaching the end of the clip by itself while a
    // test still expects it to run.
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
    // Each poll replaces players, so teardown has the latest list even when the wait times out.
    // Waiting for at least count lets the next check report a surplus player.
    WaitUntil([&] { return (players = ChildrenNamed(program, "mplayer")).size() >= count; });
    EXPECT_EQ(players.size(), count);
    std::vector<pid_t> sorted = players;
    std::sort(sorted.begin(), sorted.end());
    // The highest pid is taken as the newest player: 410 and 425 give 425. With no player the
    // result is 0.
    return sorted.empty() ? 0 : sorted.back();
  }

  // The spaces and parentheses show whether the name reaches the player as one unchanged argument.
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
  // Moves from the file entry to the mode list and picks the next mode, so -vo changes from aa to
  // caca while the typed clip stays.
  Keys({"Tab", "Down"});
  ClickPlay();
  const pid_t second = Player(program->Pid(), 2);
  EXPECT_EQ(CommandLine(second), (std::vector<std::string>{"mplayer", "-vo", "caca", clip}));
  EXPECT_EQ(kill(first, 0), 0) << "the first player still runs";
}

// Cells drawn on a coloured background.
int ColouredCells(const std::string& screen) {
  // Matches background codes 41 to 47 and 100 to 107, leaving out black (40) and the default (49).
  // It counts escape sequences, so neighbouring cells sharing one count once.
  const std::regex background("\x1b\\[(4[1-7]|10[0-7])m");
  return std::distance(std::sregex_iterator(screen.begin(), screen.end(), background), std::sregex_iterator());
}

// The frame count on the player's status line ("V:   2.2  12/ 12 ..."), or
// -1 while there is none.
int StatusLineFrames(const std::string& screen) {
  const std::regex status("V: +[0-9.]+ +([0-9]+)/");
  std::smatch match;
  return std::regex_search(screen, match, status) ? std::stoi(match[1]) : -1;
}

std::string Environment(const std::string& path, const std::filesystem::path& playerHome) {
  return "env PATH=" + ShellQuoted(path) + " MPLAYER_HOME=" + ShellQuoted(playerHome) + " ";
}

struct PlayerSettings {
  const char* name;
  std::optional<std::string> config;  // the player's own settings file, if any
  bool pictureShows;
};
void PrintTo(const PlayerSettings& settings, std::ostream* out) { *out << settings.name; }

class ColourModeTest : public RealPlayerTest, public testing::WithParamInterface<PlayerSettings> {};

TEST_P(ColourModeTest, DrawsColouredCellsInTheTerminalItSharesOnlyWithoutTheStatusLine) {
  // The status line ends with an erase to the end of the screen, which wipes
  // the picture after every frame unless the settings turn it off.
  const std::filesystem::path playerHome = dir / "mplayer";
  std::filesystem::create_directory(playerHome);
  if (GetParam().config) WriteFile(playerHome / "config", *GetParam().config);
  // With exec the program replaces the shell, so the pane's pid is the program's own, under which
  // Player() looks for children.
  TmuxSession terminal("exec " + Environment(path, playerHome) + ShellQuoted(PROJECT1));
  const pid_t program = terminal.PanePid();
  window = WaitForWindow(program, "^Quorvane$");
  ASSERT_FALSE(window.empty());
  EXPECT_EQ(ColouredCells(terminal.Screen()), 0);

  TypeFileAndPickColour(clip);
  ClickPlay();
  const pid_t player = Player(program, 1);
  EXPECT_EQ(CommandLine(player), (std::vector<std::string>{"mplayer", "-vo", "caca", clip}));
  if (GetParam().pictureShows) {
    EXPECT_TRUE(WaitUntil([&] { return ColouredCells(terminal.Screen()) > 200; }))
        << "the player draws coloured character cells into the terminal:\n"
        << terminal.Screen();
  } else {
    std::string screen;
    // Keeps the screen that satisfied the wait, so the colour count below judges the same moment
    // as the frame count.
    ASSERT_TRUE(WaitUntil([&] { return StatusLineFrames(screen = terminal.Screen()) >= 10; }))
        << "the status line counts the frames shown:\n"
        << screen;
    EXPECT_LT(ColouredCells(screen), 20) << "but none of them stays on the screen:\n" << screen;
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, ColourModeTest,
                         testing::Values(PlayerSettings{"StatusLineOff", "msglevel=statusline=-1\n", true},
                                         PlayerSettings{"None", std::nullopt, false}),
                         [](const auto& info) { return info.param.name; });

struct Terminal {
  const char* name;
  const char* command;  // what the terminal runs, with %s for the program
  bool playerOutlivesWindow;
};
void PrintTo(const Terminal& terminal, std::ostream* out) { *out << terminal.name; }

class PlayerLifetimeTest : public RealPlayerTest, public testing::WithParamInterface<Terminal> {};

TEST_P(PlayerLifetimeTest, PlayersOutliveTheWindowOnlyWhileTheTerminalStaysOpen) {
  std::string command = GetParam().command;
  // The command must contain %s: without it find() returns npos and replace() throws.
  command.replace(command.find("%s"), 2, Environment(path, dir / "mplayer") + ShellQuoted(PROJECT1));
  TmuxSession terminal(command);
  window = WaitForWindow(kAnyProcess, "^Quorvane$");
  ASSERT_FALSE(window.empty());
  // The pid comes from the window because the pane's own process may be the shell instead of the
  // program.
  const pid_t program = std::atoi(Xdotool({"getwindowpid", window}).c_str());
  Xdotool({"windowfocus", "--sync", window});
  ClickAt(100, 21);
  Xdotool({"type", "--delay", "10", "--", clip});
  ClickPlay();
  const pid_t player = Player(program, 1);
  // A pid of 0 would make kill() address the test's own process group, and the player would never
  // seem gone.
  ASSERT_GT(player, 0);
  ASSERT_FALSE(WaitForWindow(kAnyProcess, "^aa for X$").empty()) << "the player draws in its own window";

  RequestClose(window);
  ASSERT_TRUE(WaitUntil([&] { return kill(program, 0) != 0; })) << "closing the window ends the program";
  const auto playerGone = [&] { return kill(player, 0) != 0; };
  if (GetParam().playerOutlivesWindow) {
    // Here the wait is meant to run out, so it is kept to two seconds, well within the clip's
    // length.
    EXPECT_FALSE(WaitUntil(playerGone, std::chrono::seconds(2))) << "the player goes on";
  } else {
    EXPECT_TRUE(WaitUntil(playerGone)) << "the terminal's hangup ends the player";
  }
  terminal.Close();
  // Where the player ended with the window, this holds at once; it matters for the shell that
  // stayed open.
  EXPECT_TRUE(WaitUntil(playerGone)) << "closing the terminal ends the player";
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, PlayerLifetimeTest,
    testing::Values(Terminal{"RunsTheProgramItselfAsFromTheMenu", "exec %s", false},
                    Terminal{"RunsAShellThatStaysOpen", "%s; sleep 300", true}),
    [](const auto& info) { return info.param.name; });

}  // namespace
