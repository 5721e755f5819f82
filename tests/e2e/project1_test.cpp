// The built program driven by real input events, with the stand-in player
// first on its PATH.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <sstream>

#include "desktop_driver.h"

namespace {

using namespace std::chrono_literals;

using Project1Test = DrivenProgramTest;

TEST_F(Project1Test, PlayStartsThePlayerOnTheTypedFileInTheChosenMode) {
  InstallStandInPlayer(dir / "bin");
  // Players stay, so that each one started is still the program's child
  // when looked for.
  Start(PROJECT1, {"STAND_IN_SECONDS=30"});
  const std::string file = dir / "my clip (1).avi";
  TypeFileAndPickColour(file);
  ClickAt(100, 21);
  Keys({"Return", "Escape"});
  // A player is running once the program has handled the keys: its start
  // returns only when the player's program is in place.
  ASSERT_TRUE(Settled());
  EXPECT_THAT(ChildrenNamed(program->Pid(), "mplayer"), testing::IsEmpty()) << "Enter and Escape press nothing";

  ClickPlay();
  const auto records = Records(1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].args, (std::vector<std::string>{"mplayer", "-vo", "caca", file}));
  EXPECT_EQ(records[0].parent, program->Pid());
  EXPECT_THAT(ChildrenNamed(program->Pid(), "mplayer"), testing::ElementsAre(records[0].pid)) << "Play's alone";
  EXPECT_TRUE(program->Running());
  for (pid_t player : ChildrenNamed(program->Pid(), "mplayer")) kill(player, SIGTERM);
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

// The dialog gives the focus back only to the controls it took it from: the
// browse button stays out of the Tab order, and Shift+Tab from the entry
// reaches Play again.
TEST_F(Project1Test, AfterTheOpenDialogTheTabOrderIsAsBefore) {
  InstallStandInPlayer(dir / "bin");
  Start();
  Xdotool({"windowfocus", "--sync", window});
  Keys({"ctrl+o"});
  const std::string dialog = WaitForWindow(program->Pid(), "^Open File$");
  ASSERT_FALSE(dialog.empty());
  Xdotool({"windowfocus", "--sync", dialog});
  Keys({"Escape"});
  ASSERT_TRUE(WindowGone(program->Pid(), "^Open File$"));
  Xdotool({"windowfocus", "--sync", window});
  Keys({"Tab"});  // from Play, where the focus starts
  Xdotool({"type", "--delay", "10", "--", "abc"});
  Keys({"shift+Tab", "space"});
  const auto records = Records(1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].args, (std::vector<std::string>{"mplayer", "-vo", "aa", "abc"}));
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
  // A screen reader's action is carried out in the program's next idle moment.
  const auto popupShows = [&] {
    EXPECT_TRUE(Settled());
    return ShownPopups() > 0;
  };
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
      ASSERT_TRUE(Settled()) << "the window is drawn";
      const auto shown = PixelsOf(window);

      EXPECT_EQ(AsScreenReader(way.commands),
                way.refused ? "cannot do " + way.commands.front() + "\n" : did(way.commands));
      EXPECT_FALSE(popupShows()) << "nothing covers the dialog";
      EXPECT_EQ(AsScreenReader(way.then), did(way.then));
      EXPECT_FALSE(popupShows());
      EXPECT_EQ(TopWindow(), dialog);
      ASSERT_TRUE(Settled());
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
      ASSERT_TRUE(FolderLoaded(4min)) << "the folder has loaded";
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
// toolkit's word on it instead of that file, and the entry keeps the name. A
// name longer than any folder holds is offered typed too, and Return takes it.
TEST_F(Project1Test, TheOpenDialogTakesNoOtherFileForANameWhoseFolderCannotBeOpenedOrHoldIt) {
  InstallStandInPlayer(dir / "bin");
  const std::string folder = dir / "videos";
  std::filesystem::create_directory(folder);
  WriteFile(folder + "/clip.avi", "");
  std::filesystem::create_directory_symlink("loop", folder + "/loop");
  Start(PROJECT1, {}, {.workingDirectory = folder});
  const std::string tooLong(NAME_MAX + 1, 'a');
  const struct {
    std::string name;
    bool refused;        // the toolkit says why
    std::string played;  // the entry's name afterwards
  } cases[] = {
      {"loop/clip.avi", true, "loop/clip.avi"},
      {"nonexist/clip.avi", true, "nonexist/clip.avi"},
      {"./" + tooLong, false, folder + "/" + tooLong},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 20));
    std::filesystem::remove_all(dir / "record");
    std::filesystem::create_directory(dir / "record");
    Xdotool({"windowfocus", "--sync", window});
    ClickAt(100, 21);
    Keys({"ctrl+a", "BackSpace"});
    Xdotool({"type", "--delay", "10", "--", c.name});
    Keys({"ctrl+o"});
    const std::string dialog = WaitForWindow(program->Pid(), "^Open File$");
    ASSERT_FALSE(dialog.empty());
    ASSERT_TRUE(FolderLoaded()) << "the folder has loaded";
    Xdotool({"windowfocus", "--sync", dialog});
    Keys({"Return"});
    if (c.refused) {
      ASSERT_TRUE(WaitUntil([&] { return TopWindow() != dialog; }));
      const std::string message = TopWindow();
      ASSERT_EQ(TransientFor(message), dialog) << "the toolkit's message shows over the Open dialog";
      Xdotool({"windowfocus", "--sync", message});
      Keys({"Return"});
      ASSERT_TRUE(WaitUntil([&] { return TopWindow() == dialog; })) << "the Open dialog stays";
      Xdotool({"windowfocus", "--sync", dialog});
      Keys({"Escape"});
    }
    ASSERT_TRUE(WindowGone(program->Pid(), "^Open File$"));
    ClickPlay();
    const auto records = Records(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].args.back(), c.played);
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
      ASSERT_TRUE(FolderLoaded()) << "the folder has loaded";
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
