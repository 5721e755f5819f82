// The built program driven by real input events, with the stand-in player
// first on its PATH.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <sstream>
#include <thread>

#include "desktop_driver.h"

namespace {

using namespace std::chrono_literals;

using Project1Test = DrivenProgramTest;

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

TEST_F(Project1Test, StartedWithoutAStandardStreamThePlayerStillGetsOnlyStandardStreams) {
  InstallStandInPlayer(dir / "bin");
  for (int missing : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    SCOPED_TRACE(missing);
    std::filesystem::remove_all(dir / "record");
    std::filesystem::create_directory(dir / "record");
    Start(PROJECT1, {}, {.closedDescriptors = {missing}});
    ClickPlay();
    const auto records = Records(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].openFds, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(records[0].fdTargets.at(missing), "/dev/null") << "not the program's X connection";
    EXPECT_THAT(records[0].fdAccess.at(missing), testing::HasSubstr(missing == STDIN_FILENO ? "r" : "w"))
        << "the player can use the stream it got";
  }
}

TEST_F(Project1Test, ThePlayerIgnoresOnlyWhatTheProgramWasStartedIgnoringButSigchld) {
  InstallStandInPlayer(dir / "bin");
  const struct {
    std::vector<int> ignored;
    const char* playerIgnores;  // as /proc shows it
  } cases[] = {
      {{}, "0000000000000000"},
      {{SIGHUP}, "0000000000000001"},
      {{SIGTTOU}, "0000000000200000"},
      // Reaping the players needs SIGCHLD, so the program takes it back.
      {{SIGCHLD}, "0000000000000000"},
      {{SIGHUP, SIGCHLD}, "0000000000000001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.playerIgnores);
    std::filesystem::remove_all(dir / "record");
    std::filesystem::create_directory(dir / "record");
    const std::string errors = dir / "stderr";
    Start(PROJECT1, {}, {.ignoredSignals = c.ignored, .errorOutput = errors});
    // Before any player: watching the first one installs a handler that would
    // hide an ignored SIGCHLD.
    EXPECT_FALSE(Ignores(program->Pid(), SIGCHLD));
    EXPECT_EQ(Ignores(program->Pid(), SIGHUP), std::ranges::count(c.ignored, SIGHUP) == 1) << "the rest stays as it was";
    // Fast presses: a player started before the program's first child watch
    // and one started after it must fare alike.
    Xdotool({"mousemove", "--window", window, "263", "53", "click", "--repeat", "20", "--delay", "1", "1"});
    const auto records = Records(20);
    ASSERT_EQ(records.size(), 20u);
    for (const auto& record : records) {
      EXPECT_EQ(record.ignoredSignals, c.playerIgnores);
      EXPECT_EQ(record.blockedSignals, "0000000000000000");
    }
    EXPECT_TRUE(WaitUntil([&] { return ChildrenNamed(program->Pid(), "mplayer").empty(); }))
        << "every player was reaped";
    EXPECT_EQ(ReadFile(errors), "");
  }
}

// A player that sets up the terminal gets SIGTTOU, one that reads it SIGTTIN;
// the terminal sends either to the whole job, the program included.
TEST_F(Project1Test, StartedInTheBackgroundOnlyThePlayerWaitsForTheTerminal) {
  InstallStandInPlayer(dir / "bin");
  for (const char* use : {"set", "read"}) {
    SCOPED_TRACE(use);
    std::filesystem::remove_all(dir / "record");
    std::filesystem::create_directory(dir / "record");
    TmuxSession terminal("bash --norc --noprofile");
    terminal.SendKeys({"env PATH=" + ShellQuoted(path) + " STAND_IN_RECORD=" + ShellQuoted(dir / "record") +
                           " STAND_IN_TERMINAL=" + use + " STAND_IN_SECONDS=60 " + ShellQuoted(PROJECT1) + " &",
                       "Enter"});
    window = WaitForWindow(kAnyProcess, "^Quorvane$");
    ASSERT_FALSE(window.empty());
    const pid_t started = std::atoi(Xdotool({"getwindowpid", window}).c_str());
    const auto stopped = [](pid_t pid) { return ProcessState(pid) == 'T'; };

    ClickPlay();
    auto records = Records(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(WaitUntil([&] { return stopped(records[0].pid); })) << "the player waits for the terminal";
    EXPECT_FALSE(stopped(started)) << "the program goes on";

    ClickPlay();
    records = Records(2);
    ASSERT_EQ(records.size(), 2u) << "the window still answers";
    EXPECT_TRUE(WaitUntil([&] { return stopped(records[0].pid) && stopped(records[1].pid); }));

    // Bash resumes only a job it has seen stop, which the program no longer
    // does: in the foreground, the user stops the job and resumes it.
    terminal.SendKeys({"fg", "Enter"});
    ASSERT_TRUE(WaitUntil([&] { return InTheForeground(started); }));
    EXPECT_FALSE(stopped(started));
    terminal.SendKeys({"C-z"});
    ASSERT_TRUE(WaitUntil([&] { return stopped(started); })) << terminal.Screen();
    terminal.SendKeys({"fg", "Enter"});
    EXPECT_TRUE(WaitUntil([&] { return !stopped(started) && !stopped(records[0].pid) && !stopped(records[1].pid); }))
        << "all go on:\n" << terminal.Screen();
    for (const auto& record : records) kill(record.pid, SIGKILL);
    kill(started, SIGKILL);
    ASSERT_TRUE(WindowGone(kAnyProcess, "^Quorvane$"));
  }
}

TEST_F(Project1Test, PressingPlayAsFastAsInputAllowsStartsOnePlayerPerPress) {
  InstallStandInPlayer(dir / "bin");
  Start();
  Xdotool({"mousemove", "--window", window, "263", "53", "click", "--repeat", "200", "--delay", "1", "1"});
  EXPECT_EQ(Records(200).size(), 200u);

  // The window still answers at once, and every player was reaped.
  TypeFileAndPickColour("after.avi");
  ClickPlay();
  const auto records = Records(201);
  ASSERT_EQ(records.size(), 201u);
  EXPECT_EQ(std::count_if(records.begin(), records.end(),
                          [](const PlayerRecord& r) { return r.args.back() == "after.avi" && r.args[2] == "caca"; }),
            1);
  EXPECT_TRUE(WaitUntil([&] { return ChildrenNamed(program->Pid(), "mplayer").empty(); }))
      << "no player is left unreaped";
}

TEST_F(Project1Test, CtrlOOpensTheOpenDialogFromEveryControl) {
  InstallStandInPlayer(dir / "bin");
  Start();
  const std::string file = dir / "clip.avi";
  TypeFileAndPickColour(file);
  // From the selector, Tab goes to Play, then to the entry.
  for (const char* stop : {"selector", "Play", "entry"}) {
    SCOPED_TRACE(stop);
    Keys({"ctrl+o"});
    const std::string dialog = WaitForWindow(program->Pid(), "^Open File$");
    ASSERT_FALSE(dialog.empty());
    Xdotool({"windowfocus", "--sync", dialog});
    Keys({"Escape"});
    ASSERT_TRUE(WindowGone(program->Pid(), "^Open File$"));
    Xdotool({"windowfocus", "--sync", window});
    Keys({"Tab"});
  }
  ClickPlay();
  const auto records = Records(1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].args, (std::vector<std::string>{"mplayer", "-vo", "caca", file}));
}

TEST_F(Project1Test, ADroppedFileBecomesTheFileToPlay) {
  InstallStandInPlayer(dir / "bin");
  Start();
  const struct {
    std::vector<std::string> uris;
    int x, y;  // where in the window it is dropped
    std::string said;  // to the file manager
    std::string played;
  } cases[] = {
      {{"file://" + (dir / "a%20clip%20%231.avi")}, 100, 21, "taken", dir / "a clip #1.avi"},  // on the entry
      {{"file://" + (dir / "caf%E9.avi"), "file:///second.avi"}, 263, 53, "taken", dir / "caf\xe9.avi"},  // on Play
      // Not a local file: no change.
      {{"http://example.com/clip.avi"}, 100, 50, "refused", dir / "caf\xe9.avi"},
      {{"file://otherhost" + (dir / "other.avi")}, 100, 21, "refused", dir / "caf\xe9.avi"},
      {{"http://example.com/clip.avi", "file://" + (dir / "local.avi")}, 100, 21, "taken", dir / "local.avi"},
      {{"file://localhost" + (dir / "here.avi")}, 100, 21, "taken", dir / "here.avi"},
      {{"file://" + std::string(g_get_host_name()) + (dir / "mine.avi")}, 100, 21, "taken", dir / "mine.avi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uris.front());
    std::filesystem::remove_all(dir / "record");
    std::filesystem::create_directory(dir / "record");
    EXPECT_EQ(DropOnWindow(c.uris, c.x, c.y), c.said);
    EXPECT_TRUE(ReadPlayerRecords(dir / "record").empty()) << "a drop plays nothing";
    ClickPlay();
    const auto records = Records(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].args.back(), c.played);
  }
}

TEST_F(Project1Test, ADropWhileADialogIsUpIsRefusedAndChangesNothing) {
  Start();  // with no player on the PATH, Play brings up the error dialog
  const std::string file = dir / "clip.avi";
  TypeFileAndPickColour(file);
  const struct {
    std::string title;
    std::function<void()> open;
    std::string closeKey;
  } dialogs[] = {
      {"^project1$", [&] { ClickPlay(); }, "Return"},
      {"^Open File$", [&] { ClickAt(8 + 303 - 12, 21); }, "Escape"},
  };
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.title);
    d.open();
    const std::string dialog = WaitForWindow(program->Pid(), d.title);
    ASSERT_FALSE(dialog.empty());
    // Moved off the main window, as a user would to reach it.
    Xdotool({"windowmove", "--sync", dialog, "700", "0"});
    EXPECT_EQ(DropOnWindow({"file://" + (dir / "dropped.avi")}, 100, 21), "refused");
    Xdotool({"windowfocus", "--sync", dialog});
    Keys({d.closeKey});
    ASSERT_TRUE(WindowGone(program->Pid(), d.title));
  }

  InstallStandInPlayer(dir / "bin");
  EXPECT_EQ(PlayOnce(), (std::vector<std::string>{"mplayer", "-vo", "caca", file})) << "the window is as it was";

  // Once the dialogs are gone, the window takes drops again.
  EXPECT_EQ(DropOnWindow({"file://" + (dir / "dropped.avi")}, 100, 21), "taken");
  EXPECT_EQ(PlayOnce(), (std::vector<std::string>{"mplayer", "-vo", "caca", dir / "dropped.avi"}));
}

// The program with its accessibility bridge loaded, on an X server and a
// session bus of the test's own, where no other program's accessibility bus
// is announced.
class Project1WithAScreenReaderTest : public DrivenProgramTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Started());
    ASSERT_TRUE(bus.Started());
    DrivenProgramTest::SetUp();
  }
  void TearDown() override {
    program.reset();
    DrivenProgramTest::TearDown();
  }

  PrivateXServer server{1280, 1024};
  PrivateSessionBus bus;
};

// A screen reader's press reaches a button past the dialog's grab, which
// stops only the pointer and the keys. With no player on the PATH, a Play
// that went through would bring up an error dialog of its own.
TEST_F(Project1WithAScreenReaderTest, WhileADialogIsUpTheWindowsButtonsDoNothing) {
  const struct {
    std::string dialog;  // its title
    std::function<void()> open;
    std::vector<std::string> presses;  // the last one closes the dialog
    size_t errors;                     // reported in all
  } cases[] = {
      {"project1", [&] { ClickPlay(); }, {"Play", "OK"}, 1},
      {"project1", [&] { ClickPlay(); }, {"Browse", "OK"}, 1},
      {"Open File", [&] { ClickAt(8 + 303 - 11, 8 + 13); }, {"Browse", "Play", "Cancel"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dialog + " / " + c.presses.front());
    std::filesystem::remove(dir / "bin/mplayer");
    std::filesystem::remove_all(dir / "record");
    std::filesystem::create_directory(dir / "record");
    Start(PROJECT1, {"GTK_MODULES=gail:atk-bridge"});
    c.open();
    ASSERT_FALSE(WaitForWindow(program->Pid(), "^" + c.dialog + "$").empty());

    std::string pressed;
    for (const auto& name : c.presses) pressed += "pressed " + name + "\n";
    EXPECT_EQ(AsScreenReader(c.presses), pressed);
    EXPECT_TRUE(WindowGone(program->Pid(), "^(project1|Open File)$")) << "no dialog is left";
    ASSERT_TRUE(program->Running());
    std::istringstream log(Output());
    size_t errors = 0;
    for (std::string line; std::getline(log, line);) errors += line.starts_with("TApplication.HandleException");
    EXPECT_EQ(errors, c.errors) << Output();

    // Without the dialog, the same presses work.
    InstallStandInPlayer(dir / "bin");
    EXPECT_EQ(AsScreenReader({"Play"}), "pressed Play\n");
    EXPECT_EQ(Records(1).size(), 1u);
    EXPECT_EQ(AsScreenReader({"Browse"}), "pressed Browse\n");
    EXPECT_FALSE(WaitForWindow(program->Pid(), "^Open File$").empty());
  }
}

// Past the grab too, a screen reader reaches the selector, the entry and the
// focus. While a dialog is up none of them changes, and nothing of the
// window's shows over the dialog; once the dialog is gone, the same calls
// work.
TEST_F(Project1WithAScreenReaderTest, WhileADialogIsUpTheSelectorTheEntryAndTheFocusDoNotChange) {
  const struct {
    std::string title, close;  // the dialog's, and the button that closes it
    std::function<void()> open;
  } dialogs[] = {
      {"project1", "OK", [&] { ClickPlay(); }},
      {"Open File", "Cancel", [&] { ClickAt(8 + 303 - 11, 8 + 13); }},
  };
  const std::string entry = "File to be played";
  const struct {
    std::vector<std::string> commands;
    bool listShows;                     // once they are done, with no dialog
    std::vector<std::string> then;      // done next
    std::string mode, file;             // what Play runs with once they have worked
    bool refused = false;               // by the toolkit's bridge, under the dialog
  } ways[] = {
      {{"act:Output mode"}, true, {"act:Color (caca)"}, "caca", "clip.avi"},
      {{"act:Color (caca)"}, false, {}, "caca", "clip.avi"},  // the item, its list not shown
      {{"select:Output mode:1"}, false, {}, "caca", "clip.avi"},
      {{"set-text:" + entry + ":other.avi"}, false, {}, "aa", "other.avi"},
      {{"insert-text:" + entry + ":0:new "}, false, {}, "aa", "new clip.avi"},
      {{"delete-text:" + entry + ":0:4"}, false, {}, "aa", ".avi"},
      {{"cut-text:" + entry + ":0:4"}, false, {}, "aa", ".avi"},
      {{"copy-text:" + entry + ":0:4", "paste-text:" + entry + ":0"}, false, {}, "aa", "clipclip.avi"},
      // It would raise the window over the dialog; only focusable controls take it.
      {{"focus:Play"}, false, {}, "aa", "clip.avi", true},
  };
  const auto did = [](const std::vector<std::string>& commands) {
    std::string said;
    for (const auto& command : commands) said += "did " + command + "\n";
    return said;
  };
  const auto popupShows = [] { return WaitUntil([] { return ShownPopups() > 0; }, 1s); };
  for (const auto& d : dialogs) {
    for (const auto& way : ways) {
      SCOPED_TRACE(d.title + " / " + way.commands.back());
      std::filesystem::remove(dir / "bin/mplayer");
      Start(PROJECT1, {"GTK_MODULES=gail:atk-bridge"});
      ClickAt(100, 21);
      Xdotool({"type", "--delay", "10", "--", "clip.avi"});
      d.open();
      const std::string dialog = WaitForWindow(program->Pid(), "^" + d.title + "$");
      ASSERT_FALSE(dialog.empty());
      ASSERT_EQ(TopWindow(), dialog);
      // Moved off the window, which then shows whole, and given the focus, so
      // that no cursor blinks in the window.
      Xdotool({"windowmove", "--sync", dialog, "700", "0"});
      Xdotool({"windowfocus", "--sync", dialog});
      ASSERT_TRUE(WaitUntilIdle(program->Pid(), 500ms)) << "the window is drawn";
      const auto shown = PixelsOf(window);

      EXPECT_EQ(AsScreenReader(way.commands),
                way.refused ? "cannot do " + way.commands.front() + "\n" : did(way.commands));
      EXPECT_FALSE(popupShows()) << "nothing covers the dialog";
      EXPECT_EQ(AsScreenReader(way.then), did(way.then));
      EXPECT_FALSE(popupShows());
      EXPECT_EQ(TopWindow(), dialog);
      ASSERT_TRUE(WaitUntilIdle(program->Pid(), 500ms));
      EXPECT_TRUE(PixelsOf(window) == shown) << "the window looks as it did";
      EXPECT_EQ(AsScreenReader({d.close}), "pressed " + d.close + "\n");
      ASSERT_TRUE(WindowGone(program->Pid(), "^" + d.title + "$"));
      InstallStandInPlayer(dir / "bin");
      EXPECT_EQ(PlayOnce(), (std::vector<std::string>{"mplayer", "-vo", "aa", "clip.avi"})) << "as it was";

      // With no dialog up, the same calls work.
      EXPECT_EQ(AsScreenReader(way.commands), did(way.commands));
      EXPECT_EQ(popupShows(), way.listShows);
      EXPECT_EQ(AsScreenReader(way.then), did(way.then));
      EXPECT_TRUE(WaitUntil([] { return ShownPopups() == 0; }));
      EXPECT_EQ(PlayOnce(), (std::vector<std::string>{"mplayer", "-vo", way.mode, way.file}));
    }
  }
}

TEST_F(Project1Test, MissingPlayerIsReportedAndOkKeepsTheWindowAsItWas) {
  Start();
  const std::string file = dir / "clip.avi";
  TypeFileAndPickColour(file);
  ClickPlay();
  const std::string dialog = WaitForWindow(program->Pid(), "^project1$");
  ASSERT_FALSE(dialog.empty()) << "the error dialog shows, titled after the executable";
  EXPECT_EQ(TransientFor(dialog), window) << "the dialog belongs to the window";
  EXPECT_THAT(Output(), testing::StartsWith("TApplication.HandleException Executable not found: \"mplayer\"\n"));
  EXPECT_THAT(IconSizes(dialog), testing::UnorderedElementsAre(256, 128, 64, 48, 32, 16));

  Xdotool({"windowfocus", "--sync", dialog});
  Keys({"Return"});
  ASSERT_TRUE(WindowGone(program->Pid(), "^project1$"));
  ASSERT_TRUE(program->Running());

  // Going on after OK is no one-off: the same failure is reported again.
  ClickPlay();
  const std::string again = WaitForWindow(program->Pid(), "^project1$");
  ASSERT_FALSE(again.empty()) << "the second failure shows the dialog too";
  Xdotool({"windowfocus", "--sync", again});
  Keys({"Return"});
  ASSERT_TRUE(WindowGone(program->Pid(), "^project1$"));
  ASSERT_TRUE(program->Running());
  EXPECT_THAT(Output(), testing::Not(testing::HasSubstr("another exception")));

  InstallStandInPlayer(dir / "bin");
  ClickPlay();
  const auto records = Records(1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].args, (std::vector<std::string>{"mplayer", "-vo", "caca", file}));
}

TEST_F(Project1Test, ADirectoryNameCannotForgeALineOfTheLog) {
  const std::string forged = dir / "x\nTApplication.HandleException forged";
  std::filesystem::create_directory(forged);
  WriteFile(forged + "/mplayer", "#!/nonexistent\n", 0755);  // found, but cannot run
  path = forged;
  Start();
  ClickPlay();
  ASSERT_FALSE(WaitForWindow(program->Pid(), "^project1$").empty());

  std::istringstream log(Output());
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_THAT(lines[0], testing::StartsWith("TApplication.HandleException Failed to execute \"" + dir.Path() +
                                            "/x\\nTApplication.HandleException forged/mplayer\""));
  EXPECT_THAT(lines[1], testing::StartsWith("  0x")) << "the stack trace follows at once";
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.starts_with("TApplication.HandleException"); }),
            1);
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
  // The icon follows the window as soon as the window is drawn, the largest
  // picture last.
  EXPECT_TRUE(WaitUntil([&] { return IconSizes(window).size() == 6; }));
  EXPECT_THAT(IconSizes(window), testing::UnorderedElementsAre(256, 128, 64, 48, 32, 16));
  ClickPlay();
  const auto records = Records(1);
  ASSERT_EQ(records.size(), 1u);

  RequestClose(window);
  EXPECT_EQ(program->Exited(), 0);
  EXPECT_EQ(kill(records[0].pid, 0), 0) << "the player outlives the window";
  kill(records[0].pid, SIGTERM);
}

TEST_F(Project1Test, TheOpenDialogBelongsToTheWindowAndHasTheWholeIconToo) {
  Start();
  ClickAt(8 + 303 - 11, 8 + 13);  // the browse button, at the entry's right end
  const std::string dialog = WaitForWindow(program->Pid(), "^Open File$");
  ASSERT_FALSE(dialog.empty());
  EXPECT_EQ(TransientFor(dialog), window) << "a window manager keeps it above the window";
  // A click quicker than the window's first idle moment opens the dialog before
  // the icon is set; the dialog gets it then.
  EXPECT_TRUE(WaitUntil([&] { return IconSizes(dialog).size() == 6; }));
  EXPECT_THAT(IconSizes(dialog), testing::UnorderedElementsAre(256, 128, 64, 48, 32, 16));
}

TEST_F(Project1Test, ErrorDialogIsTitledAfterTheExecutableWhateverItsName) {
  const std::string renamed = dir / "Other Name.bin";
  std::filesystem::copy_file(PROJECT1, renamed);
  // Run through a descriptor, as the file itself is gone by then.
  const std::string deleted = dir / "Gone";
  std::filesystem::copy_file(PROJECT1, deleted);
  const int deletedFile = open(deleted.c_str(), O_RDONLY);
  ASSERT_GE(deletedFile, 0);
  std::filesystem::remove(deleted);
  const std::string named = dir / "Kept (deleted)";
  std::filesystem::copy_file(PROJECT1, named);
  const struct {
    std::string executable;
    std::optional<std::string> argv0;
    std::string title;  // a pattern
  } cases[] = {
      {renamed, std::nullopt, "Other Name"},
      {named, std::nullopt, "Kept \\(deleted\\)"},
      {PROJECT1, "Fake Name.x", "project1"},
      {PROJECT1, "", "project1"},
      {"/proc/self/fd/" + std::to_string(deletedFile), std::nullopt, "Gone"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv0.value_or(c.executable));
    Start(c.executable, {}, {.argv0 = c.argv0});
    ClickPlay();
    EXPECT_FALSE(WaitForWindow(program->Pid(), "^" + c.title + "$").empty());
  }
  close(deletedFile);
}

// A text or picture of the window as the layout probe saw it: the room it is
// drawn in, and where its ink lands in that room.
struct ShownText {
  int roomWidth, roomHeight, inkX, inkY, inkWidth, inkHeight;
  std::string what;
};

std::vector<ShownText> ReadLayoutProbe(const std::string& file) {
  std::vector<ShownText> texts;
  std::istringstream lines(ReadFile(file));
  for (std::string line; std::getline(lines, line);) {
    ShownText text;
    std::istringstream fields(line);
    fields >> text.roomWidth >> text.roomHeight >> text.inkX >> text.inkY >> text.inkWidth >> text.inkHeight >>
        std::ws;
    std::getline(fields, text.what);
    texts.push_back(text);
  }
  return texts;
}

// Checks that every text's and the picture's ink lies inside its room, and
// tells what was seen.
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

// What a desktop sets up before the program starts: X resources, XSETTINGS
// (xsettingsd's format), a gtkrc file given through GTK2_RC_FILES, and the
// fonts fontconfig offers (a FONTCONFIG_FILE; the tests' own pins "Sans" to
// the design's DejaVu Sans).
struct DesktopSetting {
  std::string resources, xsettings, gtkrc;
  std::string fonts = "";
};

constexpr const char* kAt96 = "Xft.dpi: 96\n";
std::string Theme(const std::string& name) { return "gtk-theme-name = \"" + name + "\"\n"; }
std::string FontAt96(const std::string& font) { return "Gtk/FontName \"" + font + "\"\nXft/DPI 98304\n"; }

// Where the hint is drawn at a layout grown by factor: the middle rows of the
// entry, clear of its frame under every theme.
WindowFrame HintArea(double factor) {
  const auto scaled = [&](int length) { return static_cast<int>(std::lround(length * factor)); };
  return {scaled(8 + 6), scaled(8 + 8), scaled(280 - 12), scaled(27 - 16)};
}

// The window is 320x71 and designed to open at 243,461, for 96 dpi, no theme
// and the toolkit's default font. Each row sets the desktop up on a server of
// its own before the program starts. The hint, the entry's only visible
// label, reads at 4.5:1 (WCAG 2) in every row where a colour on the way to
// the text's reads: in the theme's colour for insensitive text where that
// reads already, otherwise just readable.
TEST(Project1OnADesktopSetting, GrowsByOneFactorUntilEveryTextAndThePictureShowWholeAndTheHintReads) {
  constexpr double kDesign = 0;  // exactly as designed
  constexpr const char* kMoved = nullptr;  // the theme's grey does not read
  const struct {
    const char* name;
    DesktopSetting setting;
    double atLeast;
    const char* hint = "#757575";  // the toolkit's own grey
    double contrast = 4.5;         // the least the hint has
  } rows[] = {
      {"no theme at 96 dpi", {kAt96, "", ""}, kDesign},
      {"no theme at 96 dpi, \"Sans\" as Noto Sans", {kAt96, "", "", SANS_IS_NOTO}, 1.0},
      {"X resource Xft.dpi 144", {"Xft.dpi: 144\n", "", ""}, 1.5},
      {"XSETTINGS Xft/DPI 192", {"", "Xft/DPI 196608\n", ""}, 2.0},
      {"Sans 14 at 96 dpi", {"", FontAt96("Sans 14"), ""}, 1.1},
      {"Sans 14 at 144 dpi", {"", "Gtk/FontName \"Sans 14\"\nXft/DPI 147456\n", ""}, 1.5},
      {"a wide font, Nimbus Mono PS 14", {"", FontAt96("Nimbus Mono PS 14"), ""}, 1.1},
      {"gtkrc theme Adwaita", {kAt96, "", Theme("Adwaita")}, 1.0, kMoved},
      {"gtkrc theme Adwaita-dark", {kAt96, "", Theme("Adwaita-dark")}, 1.0, "#919494"},
      {"gtkrc theme HighContrast", {kAt96, "", Theme("HighContrast")}, 1.0, kMoved},
      {"gtkrc theme Clearlooks", {kAt96, "", Theme("Clearlooks")}, 1.0, kMoved},
      {"GNOME: XSETTINGS Net/ThemeName Adwaita, Cantarell 11",
       {"", "Net/ThemeName \"Adwaita\"\n" + FontAt96("Cantarell 11"), ""}, 1.0, kMoved},
      {"a gtkrc style's font, DejaVu Sans 14",
       {kAt96, "", "style \"user-font\" { font_name = \"DejaVu Sans 14\" }\nwidget_class \"*\" style \"user-font\"\n"},
       1.1},
      {"Sans 36", {"", FontAt96("Sans 36"), ""}, 2.5},
      {"Sans 40", {"", FontAt96("Sans 40"), ""}, 2.5},
      {"Sans 48", {"", FontAt96("Sans 48"), ""}, 2.5},
      {"Sans 20 at 192 dpi", {"", "Gtk/FontName \"Sans 20\"\nXft/DPI 196608\n", ""}, 2.5},
      {"URW Gothic 12, ink above its box", {"", FontAt96("URW Gothic 12"), ""}, 1.0},
      {"URW Bookman 12", {"", FontAt96("URW Bookman 12"), ""}, 1.0},
      {"Sans 13 at 120 dpi", {"", "Gtk/FontName \"Sans 13\"\nXft/DPI 122880\n", ""}, 1.25},
      {"XSETTINGS Gtk/IconSizes gtk-menu=32,32", {"", "Gtk/IconSizes \"gtk-menu=32,32\"\nXft/DPI 98304\n", ""}, 1.1},
      {"GNOME without a gtkrc: XSETTINGS themes Adwaita, Sans 14, icon sizes",
       {"",
        "Net/ThemeName \"Adwaita\"\nNet/IconThemeName \"Adwaita\"\nGtk/IconSizes \"gtk-menu=16,16\"\n" +
            FontAt96("Sans 14"),
        ""},
       1.1, kMoved},
      // GTK draws its built-in 24 px folder for the menu's 16 px.
      {"gtkrc icon theme without the folder picture", {kAt96, "", "gtk-icon-theme-name = \"default\"\n"}, 1.0},
      // And 48 px for the 32 px of a grown layout's larger size.
      {"gtkrc icon theme without the folder picture at 192 dpi",
       {"Xft.dpi: 192\n", "", "gtk-icon-theme-name = \"default\"\n"}, 2.0},
      {"XSETTINGS Net/IconThemeName of no theme", {"", "Net/IconThemeName \"no-such-theme\"\nXft/DPI 98304\n", ""},
       1.0},
      // The hint can read no better than in the theme's grey.
      {"a style's text as white as its base",
       {kAt96, "",
        "style \"white\" { base[NORMAL] = \"#ffffff\" text[NORMAL] = \"#ffffff\" text[INSENSITIVE] = \"#888888\" }\n"
        "widget_class \"*\" style \"white\"\n"},
       1.0, "#888888", 3.5},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    PrivateXServer server(1600, 1200);
    ASSERT_TRUE(server.Started());
    if (!row.setting.resources.empty()) MergeXResources(row.setting.resources);
    std::optional<XSettingsServer> xsettings;
    if (!row.setting.xsettings.empty()) {
      ASSERT_TRUE(xsettings.emplace(row.setting.xsettings).Serving());
    }
    TempDir dir;
    std::vector<std::string> environment{std::string("GTK_MODULES=") + LAYOUT_PROBE,
                                         "LAYOUT_PROBE_OUT=" + (dir / "layout")};
    if (!row.setting.gtkrc.empty()) {
      WriteFile(dir / "gtkrc", row.setting.gtkrc);
      environment.push_back("GTK2_RC_FILES=" + (dir / "gtkrc"));
    }
    if (!row.setting.fonts.empty()) environment.push_back("FONTCONFIG_FILE=" + row.setting.fonts);
    Program program(PROJECT1, dir / "stdout", environment);
    const std::string window = WaitForWindow(program.Pid(), "^Quorvane$");
    ASSERT_FALSE(window.empty()) << "the window shows";
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(dir / "layout"); })) << "the probe reports";

    const WindowFrame frame = FrameOf(window);
    const double factor = frame.width / 320.0;
    if (row.atLeast == kDesign) {
      EXPECT_EQ(frame, (WindowFrame{243, 461, 320, 71})) << "as designed";
    } else {
      EXPECT_GE(factor, row.atLeast);
      EXPECT_NEAR(frame.height, 71 * factor, 1) << "the same factor for every length";
      // On this screen a grown window moves only to stay on it. The factor
      // read off the width may be half a pixel in 320 off the window's.
      const auto slack = [](int designed) { return 0.5 + designed * 0.5 / 320; };
      EXPECT_NEAR(frame.x, std::min(243 * factor, 1600.0 - frame.width), slack(243));
      EXPECT_NEAR(frame.y, std::min(461 * factor, 1200.0 - frame.height), slack(461));
    }
    const std::vector<ShownText> texts = ReadLayoutProbe(dir / "layout");
    const std::vector<std::string> seen = ExpectInkInsideRooms(texts);
    for (const ShownText& text : texts) {
      if (text.what.starts_with("picture") && factor >= 1.5) {
        EXPECT_GT(text.inkWidth, 16) << "the picture grows with the layout";
      }
    }
    EXPECT_THAT(seen, testing::UnorderedElementsAre("label Play", "entry", "hint File to be played",
                                                    "picture gtk-open", "item Black and White (aa)",
                                                    "item Color (caca)"));

    // Play has the focus at start, so the empty entry shows its hint.
    ASSERT_TRUE(WaitUntilIdle(program.Pid())) << "the window is drawn";
    const DrawnText hint = MeasureDrawnText(window, HintArea(factor));
    const std::string shown = ColourName(hint.text) + " on " + ColourName(hint.background);
    // Kept in the test's XML report (--gtest_output=xml), where the contrasts are read from.
    RecordProperty(std::string("hint, ") + row.name, shown + ", " + std::to_string(hint.contrast));
    EXPECT_GE(hint.contrast, row.contrast) << shown;
    if (row.hint) {
      EXPECT_EQ(ColourName(hint.text), row.hint);
    } else {
      EXPECT_LT(hint.contrast, 4.6) << shown << ": no darker than readable, still grey";
    }
  }
}

// The window is 320x71 and designed to open at 243,461; grown by 1.5 at 144
// dpi it is 480x107, and its place 365,692.
TEST(Project1OnAScreenOfItsSize, OpensAtTheDesignedPlaceOrJustFarEnoughFromItToBeWhollyOnTheScreen) {
  const struct {
    int width, height;
    const char* resources;  // Xvfb derives about 100 dpi from its screen
    WindowFrame opened;
  } screens[] = {
      {1280, 1024, "Xft.dpi: 96\n", {243, 461, 320, 71}},
      {640, 480, "Xft.dpi: 96\n", {243, 480 - 71, 320, 71}},
      {320, 240, "Xft.dpi: 96\n", {0, 240 - 71, 320, 71}},
      {640, 480, "Xft.dpi: 144\n", {640 - 480, 480 - 107, 480, 107}},
      // Narrower than the grown window: its start stays on the screen.
      {320, 240, "Xft.dpi: 144\n", {0, 240 - 107, 480, 107}},
  };
  for (const auto& screen : screens) {
    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height) + ", " + screen.resources);
    PrivateXServer server(screen.width, screen.height);
    ASSERT_TRUE(server.Started());
    MergeXResources(screen.resources);
    TempDir dir;
    Program program(PROJECT1, dir / "stdout", {});
    const std::string window = WaitForWindow(program.Pid(), "^Quorvane$");
    ASSERT_FALSE(window.empty()) << "the window shows";
    EXPECT_EQ(FrameOf(window), screen.opened);
  }
}

// The program on an X server of the test's own, 1600x1200, whose XSETTINGS
// the test changes while the program runs, as a desktop does.
class Project1OnALiveDesktopTest : public DrivenProgramTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Started());
    DrivenProgramTest::SetUp();
  }
  void TearDown() override {
    program.reset();
    DrivenProgramTest::TearDown();
  }

  int Shown(const std::string& title) {
    std::istringstream ids(Xdotool({"search", "--all", "--onlyvisible", "--pid", std::to_string(program->Pid()),
                                    "--name", title}));
    return std::distance(std::istream_iterator<std::string>(ids), std::istream_iterator<std::string>());
  }

  PrivateXServer server{1600, 1200};
};

constexpr const char* kDesignSettings = "Xft/DPI 98304\n";
std::string Settings(const std::string& theme, const std::string& font, int dpi) {
  std::string settings = "Xft/DPI " + std::to_string(dpi * 1024) + "\n";
  if (!theme.empty()) settings += "Net/ThemeName \"" + theme + "\"\n";
  if (!font.empty()) settings += "Gtk/FontName \"" + font + "\"\n";
  return settings;
}

// Each row is what the desktop serves from then on. The user has moved the
// window near the screen's far corner, so growing pushes it back onto the
// screen; shrinking leaves it where it is.
TEST_F(Project1OnALiveDesktopTest, FollowsEveryChangeAsItHappensAndIsAsDesignedAgainAtTheEnd) {
  enum Dialog { kNone, kError, kOpen };
  const struct {
    const char* name;
    std::string settings;
    double atLeast;
    Dialog dialog = kNone;
  } rows[] = {
      {"text scaling 1.5: 144 dpi", Settings("", "", 144), 1.5},
      {"GNOME: Adwaita, Cantarell 11 and 120 dpi at once, fewer dots", Settings("Adwaita", "Cantarell 11", 120), 1.25},
      {"Cantarell 14", Settings("Adwaita", "Cantarell 14", 96), 1.1},
      {"high contrast, under the error dialog", Settings("HighContrast", "Cantarell 11", 96), 1.0, kError},
      {"back to Adwaita, under the Open dialog", Settings("Adwaita", "Cantarell 11", 96), 1.0, kOpen},
      {"KDE: Noto Sans 14", Settings("", "Noto Sans 14", 96), 1.1},
      {"LXQt: Sans 16", Settings("", "Sans 16", 96), 1.1},
      {"Sans 20 at 192 dpi", Settings("", "Sans 20", 192), 2.5},
      {"menu pictures of 32 pixels", std::string(kDesignSettings) + "Gtk/IconSizes \"gtk-menu=32,32\"\n", 1.0},
      {"Clearlooks, its icons in the gnome theme", Settings("Clearlooks", "", 96) + "Net/IconThemeName \"gnome\"\n",
       1.0},
  };
  XSettingsServer xsettings(kDesignSettings);
  ASSERT_TRUE(xsettings.Serving());
  Start(PROJECT1, {std::string("GTK_MODULES=") + LAYOUT_PROBE, "LAYOUT_PROBE_OUT=" + (dir / "layout")});
  ASSERT_EQ(FrameOf(window), (WindowFrame{243, 461, 320, 71}));
  Xdotool({"windowmove", "--sync", window, "1200", "1100"});
  WindowFrame frame = FrameOf(window);
  ASSERT_EQ(frame, (WindowFrame{1200, 1100, 320, 71}));

  const auto change = [&](const std::string& settings) {
    std::filesystem::remove(dir / "layout");
    xsettings.Change(settings);
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(dir / "layout"); })) << "laid out anew";
    EXPECT_TRUE(WaitUntilIdle(program->Pid(), 500ms));
    const WindowFrame before = frame;
    frame = FrameOf(window);
    // Kept where the user put it, or moved just far enough to be wholly on the screen.
    EXPECT_EQ(frame.x, std::max(0, std::min(before.x, 1600 - frame.width))) << frame;
    EXPECT_EQ(frame.y, std::max(0, std::min(before.y, 1200 - frame.height))) << frame;
  };

  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::string dialog;
    if (row.dialog == kError) {
      const double f = frame.width / 320.0;
      ClickAt(std::lround((216 + 47) * f), std::lround((40 + 13) * f));
      dialog = WaitForWindow(program->Pid(), "^project1$");
    } else if (row.dialog == kOpen) {
      Xdotool({"windowfocus", "--sync", window});
      Keys({"ctrl+o"});
      dialog = WaitForWindow(program->Pid(), "^Open File$");
    }
    ASSERT_EQ(dialog.empty(), row.dialog == kNone) << "the dialog is up";

    change(row.settings);
    std::ostringstream shown;
    shown << frame;
    RecordProperty(row.name, shown.str());
    const double factor = frame.width / 320.0;
    EXPECT_GE(factor, row.atLeast) << frame;
    EXPECT_NEAR(frame.height, 71 * factor, 1) << "the same factor for every length";
    const std::vector<std::string> seen = ExpectInkInsideRooms(ReadLayoutProbe(dir / "layout"));
    EXPECT_THAT(seen, testing::UnorderedElementsAre("label Play", "entry", "hint File to be played",
                                                    "picture gtk-open", "item Black and White (aa)",
                                                    "item Color (caca)"));

    if (!dialog.empty()) {
      EXPECT_EQ(TopWindow(), dialog) << "the dialog stays on top";
      EXPECT_EQ(TransientFor(dialog), window);
      // With no player on the PATH, a press of Play that went through would
      // bring up an error dialog of its own. The dialog is moved off it first.
      Xdotool({"windowmove", "--sync", dialog, "0", "0"});
      ClickAt(std::lround((216 + 47) * factor), std::lround((40 + 13) * factor));
      EXPECT_TRUE(WaitUntilIdle(program->Pid(), 500ms));
      EXPECT_EQ(Shown("^project1$"), row.dialog == kError ? 1 : 0) << "the dialog is still modal";
      Xdotool({"windowfocus", "--sync", dialog});
      Keys({row.dialog == kError ? "Return" : "Escape"});
      ASSERT_TRUE(WindowGone(program->Pid(), row.dialog == kError ? "^project1$" : "^Open File$"));
      ASSERT_TRUE(WaitUntilIdle(program->Pid(), 500ms)) << "the window is drawn again";
    }
    // Play has the focus, so the empty entry shows its hint, in a colour chosen for the theme now.
    const DrawnText hint = MeasureDrawnText(window, HintArea(factor));
    EXPECT_GE(hint.contrast, 4.5) << ColourName(hint.text) << " on " << ColourName(hint.background);
  }

  change(kDesignSettings);
  EXPECT_EQ(frame.width, 320);
  EXPECT_EQ(frame.height, 71);
}

TEST_F(Project1Test, TheWindowsClassIsTheNameOfTheProgramNotOfItsExecutable) {
  Start();
  // Docks match the class to the menu entry's StartupWMClass.
  EXPECT_EQ(RunCommand({"xprop", "-id", window, "WM_CLASS"}), "WM_CLASS(STRING) = \"Quorvane\", \"Quorvane\"\n");
}

}  // namespace

namespace {

// A folder of count empty files, file000001.avi and on.
void FillFolder(const std::string& folder, int count) {
  std::filesystem::create_directory(folder);
  for (int i = 1; i <= count; ++i) {
    char name[32];
    snprintf(name, sizeof name, "/file%06d.avi", i);
    WriteFile(folder + name, "");
  }
}

// The toolkit loads a large folder in steps and, once done, selects its first
// file unless told otherwise; the name offered must outlast that.
TEST_F(Project1Test, InALargeFolderTheOpenDialogStillOffersTheTypedNameWhenLoaded) {
  InstallStandInPlayer(dir / "bin");
  const struct {
    int files;
    int tries;
  } cases[] = {{40000, 5}, {150000, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.files) + " files");
    const std::string folder = dir / std::to_string(c.files);
    FillFolder(folder, c.files);
    Start(PROJECT1, {}, {.workingDirectory = folder});
    for (int attempt = 1; attempt <= c.tries; ++attempt) {
      SCOPED_TRACE("try " + std::to_string(attempt));
      std::filesystem::remove_all(dir / "record");
      std::filesystem::create_directory(dir / "record");
      Xdotool({"windowfocus", "--sync", window});
      ClickAt(100, 21);
      Keys({"ctrl+a"});
      Xdotool({"type", "--delay", "10", "--", "clip.avi"});  // not there yet
      Keys({"ctrl+o"});
      const std::string dialog = WaitForWindow(program->Pid(), "^Open File$");
      ASSERT_FALSE(dialog.empty());
      ASSERT_TRUE(WaitUntilIdle(program->Pid(), 1s, 4min)) << "the folder has loaded";
      Xdotool({"windowfocus", "--sync", dialog});
      Keys({"Return"});
      ASSERT_TRUE(WindowGone(program->Pid(), "^Open File$"));
      ClickPlay();
      const auto records = Records(1);
      ASSERT_EQ(records.size(), 1u);
      EXPECT_EQ(records[0].args.back(), folder + "/clip.avi");
    }
    std::filesystem::remove_all(folder);
  }
}

}  // namespace

namespace {

// The working directory holds a file of the name's last part; where the
// name's folder cannot be opened, Return in the Open dialog brings the
// toolkit's word on it instead of that file, and the entry keeps the name.
TEST_F(Project1Test, TheOpenDialogTakesNoOtherFileForANameWhoseFolderCannotBeOpened) {
  InstallStandInPlayer(dir / "bin");
  const std::string folder = dir / "videos";
  std::filesystem::create_directory(folder);
  WriteFile(folder + "/clip.avi", "");
  std::filesystem::create_directory_symlink("loop", folder + "/loop");
  Start(PROJECT1, {}, {.workingDirectory = folder});
  for (const std::string name : {"loop/clip.avi", "nonexist/clip.avi"}) {
    SCOPED_TRACE(name);
    std::filesystem::remove_all(dir / "record");
    std::filesystem::create_directory(dir / "record");
    Xdotool({"windowfocus", "--sync", window});
    ClickAt(100, 21);
    Keys({"ctrl+a", "BackSpace"});
    Xdotool({"type", "--delay", "10", "--", name});
    Keys({"ctrl+o"});
    const std::string dialog = WaitForWindow(program->Pid(), "^Open File$");
    ASSERT_FALSE(dialog.empty());
    ASSERT_TRUE(WaitUntilIdle(program->Pid())) << "the folder has loaded";
    Xdotool({"windowfocus", "--sync", dialog});
    Keys({"Return"});
    ASSERT_TRUE(WaitUntil([&] { return TopWindow() != dialog; }));
    const std::string message = TopWindow();
    ASSERT_EQ(TransientFor(message), dialog) << "the toolkit's message shows over the Open dialog";
    Xdotool({"windowfocus", "--sync", message});
    Keys({"Return"});
    ASSERT_TRUE(WaitUntil([&] { return TopWindow() == dialog; })) << "the Open dialog stays";
    Xdotool({"windowfocus", "--sync", dialog});
    Keys({"Escape"});
    ASSERT_TRUE(WindowGone(program->Pid(), "^Open File$"));
    ClickPlay();
    const auto records = Records(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].args.back(), name);
  }
}

}  // namespace

namespace {

// The Open dialog's settings file, which every GTK 2 program of the user
// shares, without the dialog's last place and size.
std::string ChooserSettingsBesidesGeometry(const std::string& home) {
  std::istringstream file(ReadFile(home + "/.config/gtk-2.0/gtkfilechooser.ini"));
  std::string kept;
  for (std::string line; std::getline(file, line);) {
    if (!line.starts_with("Geometry")) kept += line + "\n";
  }
  return kept;
}

// Moves the pointer onto the row of a list in the window that has the focus
// whose text is text, found by the row probe loaded into the program.
void PointAtRow(const std::string& report, const std::string& text) {
  std::filesystem::remove(report);
  Xdotool({"key", "F12"});
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(report); })) << "the probe reports";
  std::istringstream rows(ReadFile(report));
  std::string x, y, rowText;
  while (rows >> x >> y && std::getline(rows >> std::ws, rowText)) {
    if (rowText == text) {
      Xdotool({"mousemove", x, y});
      return;
    }
  }
  FAIL() << "no row \"" << text << "\" in:\n" << ReadFile(report);
}

void ClickRow(const std::string& report, const std::string& text) {
  ASSERT_NO_FATAL_FAILURE(PointAtRow(report, text));
  Xdotool({"click", "1"});
}

TEST_F(Project1Test, BrowsingLeavesTheUsersFileChooserSettingsAsTheyWere) {
  InstallStandInPlayer(dir / "bin");
  const std::string home = dir / "home", folder = dir / "videos";
  std::filesystem::create_directories(home + "/.config/gtk-2.0");
  std::filesystem::create_directory(folder);
  WriteFile(folder + "/a.avi", "");
  WriteFile(folder + "/.hidden.avi", "");
  WriteFile(folder + "/clip.avi~", "");  // a backup, which the dialog hides too
  const struct {
    std::string text;  // in the entry when browsing
    std::string click;  // a row of the places or the file list, clicked first
    std::string typed;  // then typed into the dialog
    const char* key;
    std::string played;  // what the entry then holds
  } cases[] = {
      // Only a name is offered, the whole one where its folder is missing.
      {"/no/such/folder/clip.avi", "", "", "Escape", "/no/such/folder/clip.avi"},
      {"clip.avi", "", "", "Return", folder + "/clip.avi"},
      {"clip.avi", "Recently Used", "", "Escape", "clip.avi"},
      {"clip.avi", "Search", "", "Escape", "clip.avi"},
      {"clip.avi", "a.avi", "", "Escape", "clip.avi"},
      {"clip.avi", "a.avi", "", "Return", folder + "/a.avi"},
      {"clip.avi", "", "x", "Return", folder + "/clip.avix"},
      // One that is there, hidden.
      {".hidden.avi", "", "", "Escape", ".hidden.avi"},
      {".hidden.avi", "", "", "Return", folder + "/.hidden.avi"},
      // The working directory, its first file selected.
      {"", "", "", "Escape", ""},
      {"", "", "", "Return", folder + "/a.avi"},
      {folder + "/a.avi", "", "", "Escape", folder + "/a.avi"},
      {folder + "/a.avi", "", "", "Return", folder + "/a.avi"},
      {folder + "/.hidden.avi", "", "", "Escape", folder + "/.hidden.avi"},
      {folder + "/.hidden.avi", "", "", "Return", folder + "/.hidden.avi"},
      {folder + "/clip.avi~", "", "", "Escape", folder + "/clip.avi~"},
  };
  for (const char* mode : {"path-bar", "filename-entry"}) {
    SCOPED_TRACE(mode);
    const std::string settings = std::string("[Filechooser Settings]\nLocationMode=") + mode +
                                 "\nShowHidden=false\nShowSizeColumn=true\nSortColumn=name\n"
                                 "SortOrder=ascending\nStartupMode=cwd\n";
    Start(PROJECT1,
          {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config", std::string("GTK_MODULES=") + ROW_PROBE,
           "ROW_PROBE_OUT=" + (dir / "rows")},
          {.workingDirectory = folder});
    for (const auto& c : cases) {
      SCOPED_TRACE("from \"" + c.text + "\", " + c.click + " \"" + c.typed + "\" " + c.key);
      WriteFile(home + "/.config/gtk-2.0/gtkfilechooser.ini", settings);
      std::filesystem::remove_all(dir / "record");
      std::filesystem::create_directory(dir / "record");
      Xdotool({"windowfocus", "--sync", window});
      ClickAt(100, 21);
      Keys({"ctrl+a", "BackSpace"});
      if (!c.text.empty()) Xdotool({"type", "--delay", "10", "--", c.text});
      Keys({"ctrl+o"});
      const std::string dialog = WaitForWindow(program->Pid(), "^Open File$");
      ASSERT_FALSE(dialog.empty());
      ASSERT_TRUE(WaitUntilIdle(program->Pid())) << "the folder has loaded";
      Xdotool({"windowfocus", "--sync", dialog});
      if (!c.click.empty()) ClickRow(dir / "rows", c.click);
      if (!c.typed.empty()) Xdotool({"type", "--delay", "10", "--", c.typed});
      Keys({c.key});
      ASSERT_TRUE(WindowGone(program->Pid(), "^Open File$"));
      EXPECT_EQ(ChooserSettingsBesidesGeometry(home), settings);
      ClickPlay();
      const auto records = Records(1);
      ASSERT_EQ(records.size(), 1u);
      EXPECT_EQ(records[0].args.back(), c.played);
    }
  }
}

// A theme may have the selector open its items as a list in a window of its
// own rather than as a menu (Redmond, of gtk2-engines, does); either holds a
// grab while it is open.
TEST_F(Project1Test, WhereverTheSelectorOpensItsItemsTheMousePicksTheModeAsTheKeysDo) {
  InstallStandInPlayer(dir / "bin");
  WriteFile(dir / "list-gtkrc",
            "style \"list\" { GtkComboBox::appears-as-list = 1 }\nclass \"GtkComboBox\" style \"list\"\n");
  WriteFile(dir / "Redmond-gtkrc", "gtk-theme-name = \"Redmond\"\n");
  WriteFile(dir / "menu-gtkrc", "");
  const std::string rows = dir / "rows";
  const auto opens = [] { return WaitUntil([] { return ShownPopups() > 0; }); };
  const int selectorX = 8 + 104, selectorY = 39 + 13;  // its middle
  const struct {
    const char* way;
    std::function<void()> pick;
  } ways[] = {
      {"click, click",
       [&] {
         ClickAt(selectorX, selectorY);
         ASSERT_TRUE(opens());
         ClickRow(rows, "Color (caca)");
       }},
      {"press, drag, release",
       [&] {
         Xdotool({"mousemove", "--window", window, std::to_string(selectorX), std::to_string(selectorY), "mousedown",
                  "1"});
         ASSERT_TRUE(opens());
         PointAtRow(rows, "Color (caca)");
         Xdotool({"mouseup", "1"});
       }},
      {"keys",
       [&] {
         ClickAt(100, 21);
         Keys({"Tab", "alt+Down"});
         ASSERT_TRUE(opens());
         Keys({"Down", "Return"});
       }},
  };
  for (const char* shown : {"list", "Redmond", "menu"}) {
    for (const auto& w : ways) {
      SCOPED_TRACE(std::string(shown) + ": " + w.way);
      Start(PROJECT1, {"GTK2_RC_FILES=" + (dir / (std::string(shown) + "-gtkrc")),
                       std::string("GTK_MODULES=") + ROW_PROBE, "ROW_PROBE_OUT=" + rows});
      Xdotool({"windowfocus", "--sync", window});
      w.pick();
      EXPECT_TRUE(WaitUntil([] { return ShownPopups() == 0; })) << "the items close";
      const auto played = PlayOnce();
      ASSERT_EQ(played.size(), 4u);
      EXPECT_EQ(played[2], "caca");
    }
  }
}

}  // namespace
