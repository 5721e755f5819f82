// The built program driven by real input events, with the stand-in player
// first on its PATH.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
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

TEST_F(Project1Test, StartedWithoutStandardInputThePlayerStillGetsOnlyStandardStreams) {
  InstallStandInPlayer(dir / "bin");
  Start(PROJECT1, {}, Program::kCloseStandardInput);
  ClickPlay();
  const auto records = Records(1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].openFds, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(records[0].fdTargets.at(0), "/dev/null") << "not the program's X connection";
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

TEST_F(Project1Test, ADroppedFileBecomesTheFileToPlay) {
  InstallStandInPlayer(dir / "bin");
  Start();
  const struct {
    std::vector<std::string> uris;
    int x, y;  // where in the window it is dropped
    std::string played;
  } cases[] = {
      {{"file://" + (dir / "a%20clip%20%231.avi")}, 100, 21, dir / "a clip #1.avi"},  // on the entry
      {{"file://" + (dir / "caf%E9.avi"), "file:///second.avi"}, 263, 53, dir / "caf\xe9.avi"},  // on Play
      {{"http://example.com/clip.avi"}, 100, 50, dir / "caf\xe9.avi"},  // not a local file: no change
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uris.front());
    std::filesystem::remove_all(dir / "record");
    std::filesystem::create_directory(dir / "record");
    DropOnWindow(c.uris, c.x, c.y);
    EXPECT_TRUE(ReadPlayerRecords(dir / "record").empty()) << "a drop plays nothing";
    ClickPlay();
    const auto records = Records(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].args.back(), c.played);
  }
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
  // The icon follows the window as soon as the window is drawn.
  EXPECT_TRUE(WaitUntil([&] { return !IconSizes(window).empty(); }));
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

TEST_F(Project1Test, TheWindowsClassIsTheNameOfTheProgramNotOfItsExecutable) {
  Start();
  // Docks match the class to the menu entry's StartupWMClass.
  EXPECT_EQ(RunCommand({"xprop", "-id", window, "WM_CLASS"}), "WM_CLASS(STRING) = \"Quorvane\", \"Quorvane\"\n");
}

}  // namespace
