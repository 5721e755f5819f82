#include "process/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "test_support.h"

namespace {

// Directories for the PATH search: empty/, player/ and later/ each hold what
// their name says; the rest hold an "mplayer" that cannot be run.
class ExeSearchTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"empty", "player", "later", "plainfile", "folder", "dangling"}) {
      std::filesystem::create_directory(dir / name);
    }
    WriteFile(dir / "player/mplayer", "#!/bin/sh\n", 0755);
    WriteFile(dir / "later/mplayer", "#!/bin/sh\n", 0755);
    WriteFile(dir / "plainfile/mplayer", "not a program", 0644);
    std::filesystem::create_directory(dir / "folder/mplayer");
    // The target is not created, so the entry exists while anything that follows the link fails. A
    // lookup that followed links would pass over this directory.
    std::filesystem::create_symlink(dir / "nowhere", dir / "dangling/mplayer");
  }

  std::string Dir(const std::string& name) const { return dir / name; }

  TempDir dir;
};

TEST_F(ExeSearchTest, FindsTheFirstDirectoryHoldingAnEntryOfThatName) {
  // An empty part must not stand for the working directory, which holds one.
  WriteFile(dir / "mplayer", "#!/bin/sh\n", 0755);
  // The working directory is shared by the whole program, so it is put back at the end. The checks
  // in between are EXPECT, not ASSERT, because a fatal one would return before that.
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  const std::string player = Dir("player");
  const std::string later = Dir("later");
  // An unset path goes in as a null pointer and is a different case from "". A directory wins by
  // its place in the list alone: "later:player" gives the one in later/, and "plainfile:player"
  // gives the file in plainfile/ although it cannot be run. A slash at the end of a part is not
  // doubled in the result.
  const struct {
    std::optional<std::string> path;
    std::optional<std::string> found;
  } cases[] = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"::", std::nullopt},
      {":" + Dir("empty") + ":", std::nullopt},
      {Dir("empty"), std::nullopt},
      {Dir("empty") + ":" + player + ":" + later, player + "/mplayer"},
      {later + ":" + player, later + "/mplayer"},
      {"::" + player + "::", player + "/mplayer"},
      {player + "/", player + "/mplayer"},
      {Dir("plainfile") + ":" + player, Dir("plainfile") + "/mplayer"},
      {Dir("folder") + ":" + player, Dir("folder") + "/mplayer"},
      {Dir("dangling") + ":" + player, Dir("dangling") + "/mplayer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.value_or("(unset)"));
    EXPECT_EQ(ExeSearch("mplayer", c.path ? c.path->c_str() : nullptr), c.found);
  }
  std::filesystem::current_path(cwd);
}

TEST_F(ExeSearchTest, AnEmptyPartNamesNoDirectoryNotEvenTheRoot) {
  // "tmp" is in the root directory, where an empty part must not lead.
  for (const char* path : {"", ":", "::", ":/nonexistent:"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(ExeSearch("tmp", path), std::nullopt);
  }
}

// Becomes a user who may not look into the first directory, and exits 0 only
// when the search passes over it to the next.
[[noreturn]] void SearchAsUserWhoCannotReadTheFirstDirectory(const std::string& locked, const std::string& open) {
  // The group has to change first, since a process that has given up root may no longer change it.
  // Code 3 keeps a failed setup apart from the 1 of a wrong search result.
  if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
  _exit(ExeSearch("mplayer", (locked + ":" + open).c_str()) == open + "/mplayer" ? 0 : 1);
}

TEST_F(ExeSearchTest, ADirectoryThatCannotBeSearchedIsPassedOver) {
  // Only root can change to another user, and an ordinary user would own the directory and so not
  // be shut out by its mode.
  if (getuid() != 0) GTEST_SKIP() << "needs root to take on a user the directory shuts out";
  std::filesystem::create_directory(Dir("locked"));
  WriteFile(Dir("locked") + "/mplayer", "#!/bin/sh\n", 0755);
  chmod(Dir("locked").c_str(), 0700);
  // The parent has to be open to others as well, or the new user could not reach player/ either
  // and the search would find nothing.
  chmod(dir.Path().c_str(), 0755);
  // The search runs in a child process, so the test program itself stays root.
  EXPECT_EXIT(SearchAsUserWhoCannotReadTheFirstDirectory(Dir("locked"), Dir("player")), testing::ExitedWithCode(0), "");
}

TEST_F(ExeSearchTest, RelativeDirectoriesAreTakenFromTheWorkingDirectory) {
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.Path());
  // The result stays relative, as the part was given: "player" and "mplayer" make
  // "player/mplayer", with no working directory put in front.
  EXPECT_EQ(ExeSearch("mplayer", "empty:player"), "player/mplayer");
  std::filesystem::current_path(cwd);
}

// Each test starts players from a bin/ directory of its own and reads what
// the stand-in player recorded in record/.
class ProcessTest : public testing::Test {
 protected:
  // Both directories start out empty. A test that wants a player that runs has to install it, and
  // MissingPlayerIsNotFound relies on there being none.
  void SetUp() override {
    std::filesystem::create_directory(dir / "bin");
    std::filesystem::create_directory(dir / "record");
  }

  void TearDown() override {
    // Children are counted for the whole program, so one left over here would spoil the counts of
    // the next test.
    EXPECT_TRUE(WaitUntil([] { return ChildProcesses() == 0; })) << "a started player was never reaped";
  }

public:
  // Public because PlayWithNoProcessesLeft, which is no member, calls it too. The TProcess is gone
  // when this returns, while the player may still run, so the process ID is all a test keeps of
  // it.
  pid_t Start(std::vector<std::string> parameters) {
    TProcess process;
    process.Executable = "mplayer";
    for (auto& parameter : parameters) process.Parameters.Add(parameter);
    process.Execute();
    return process.ProcessID();
  }

protected:
  // Players started side by side record in no fixed order, so the records are keyed by process ID.
  // Each try reads the directory afresh. A wait that fails is reported but does not end the test,
  // and the map then holds what had arrived, which is why callers check for their ID before using
  // at().
  std::map<pid_t, PlayerRecord> WaitForRecords(size_t count) {
    std::vector<PlayerRecord> records;
    EXPECT_TRUE(WaitUntil([&] {
      records = ReadPlayerRecords(dir / "record");
      return records.size() >= count;
    }));
    std::map<pid_t, PlayerRecord> byPid;
    for (auto& record : records) byPid[record.pid] = record;
    return byPid;
  }

  // Expects the start to throw with exactly this message. The children are counted at once,
  // without waiting, so a failed start must have cleaned up by the time it throws. The record
  // directory must still be empty, so this cannot follow a successful start within one test.
  void ExpectNoChildAndFailure(const std::vector<std::string>& parameters, const std::string& message) {
    try {
      Start(parameters);
      ADD_FAILURE() << "started, expected: " << message;
    } catch (const EProcess& e) {
      EXPECT_EQ(e.what(), message);
    }
    EXPECT_EQ(ChildProcesses(), 0);
    EXPECT_TRUE(ReadPlayerRecords(dir / "record").empty());
  }

  // Members are initialised in the order they are declared, so dir has to stand before the two
  // variables whose values are made from it. PATH is replaced, not extended, so that a real
  // mplayer on the machine is not found.
  TempDir dir;
  ScopedEnv path{"PATH", dir / "bin"};
  ScopedEnv record{"STAND_IN_RECORD", dir / "record"};
};

TEST_F(ProcessTest, EachArgumentArrivesWholeAndUnchanged) {
  InstallStandInPlayer(dir / "bin");
  // Each name would be changed by a shell, by splitting at blanks or by a conversion of the text.
  // The empty one must still arrive as an argument, and the last holds a lone \xe9 byte, which is
  // not valid UTF-8.
  const std::vector<std::string> names = {
      "clip.avi", "with spaces.avi", "quote\"and'apostrophe", "*.avi", "a;rm -rf x", "",
      "line\nbreak\ttab", "$HOME/~user/`cmd`", " padded ", "caf\xc3\xa9 \xe9.avi",
  };
  std::map<pid_t, std::string> started;
  for (const auto& name : names) started[Start({"-vo", "caca", name})] = name;

  const auto records = WaitForRecords(names.size());
  for (const auto& [pid, name] : started) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(records.count(pid));
    // The first argument is the bare name, not the path at which the file was found.
    EXPECT_EQ(records.at(pid).args, (std::vector<std::string>{"mplayer", "-vo", "caca", name}));
    // The player is a direct child, with no shell or helper process in between.
    EXPECT_EQ(records.at(pid).parent, getpid());
  }
}

TEST_F(ProcessTest, PlayerGetsOnlyTheStandardStreamsAndDefaultSignals) {
  InstallStandInPlayer(dir / "bin");
  const int inherited = open("/dev/null", O_RDONLY);  // no O_CLOEXEC: open to an exec
  // Ignored signals and the signal mask both survive an exec, as does the descriptor above, so the
  // player would inherit all three unless the start resets them.
  struct sigaction ignore = {}, oldInt = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &oldInt);
  sigset_t usr1, oldMask;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &usr1, &oldMask);

  const pid_t pid = Start({"-vo", "aa", "x"});

  pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
  sigaction(SIGINT, &oldInt, nullptr);
  close(inherited);

  const auto records = WaitForRecords(1);
  ASSERT_TRUE(records.count(pid));
  EXPECT_EQ(records.at(pid).openFds, (std::vector<int>{0, 1, 2}));
  // In the form Linux uses in /proc, signal n is bit n - 1, so SIGUSR1 (10) still blocked would
  // show as 0000000000000200.
  EXPECT_EQ(records.at(pid).blockedSignals, "0000000000000000");
  // Nothing was recorded as ignored at start, so nothing is ignored, not even
  // the C library's internal signals 32 and 33.
  EXPECT_EQ(records.at(pid).ignoredSignals, "0000000000000000");
}

TEST_F(ProcessTest, EndedPlayersAreReapedWithoutWaitingForThem) {
  InstallStandInPlayer(dir / "bin");
  // Players that would outlast the test: had a start waited for its player,
  // the first would still be starting when the test times out.
  ScopedEnv linger("STAND_IN_SECONDS", "600");
  std::vector<pid_t> players;
  for (int i = 0; i < 30; ++i) players.push_back(Start({"-vo", "aa", "clip"}));
  // Waiting for all the records first makes sure that every player is really running before it is
  // counted and sent its signal.
  EXPECT_EQ(WaitForRecords(30).size(), 30u);
  EXPECT_EQ(ChildProcesses(), 30) << "every player still runs";
  for (pid_t player : players) kill(player, SIGTERM);
  EXPECT_TRUE(WaitUntil([] { return ChildProcesses() == 0; })) << "every ended player was reaped";
  EXPECT_EQ(ChildProcesses(true), 0);
}

TEST_F(ProcessTest, MissingPlayerIsNotFound) {
  // One message covers three ways of finding nothing: a bin/ without a player, PATH unset and PATH
  // empty.
  const std::string message = "Executable not found: \"mplayer\"";
  ExpectNoChildAndFailure({"-vo", "aa", "x"}, message);
  {
    ScopedEnv unset("PATH", std::nullopt);
    ExpectNoChildAndFailure({"-vo", "aa", "x"}, message);
  }
  ScopedEnv empty("PATH", "");
  ExpectNoChildAndFailure({"-vo", "aa", "x"}, message);
}

TEST_F(ProcessTest, LocatedPlayerThatCannotRunIsReported) {
  const std::string located = dir / "bin/mplayer";
  const std::string plain = dir / "plain", empty = dir / "empty";
  WriteFile(plain, "#!/bin/sh\n", 0644);
  WriteFile(empty, "", 0755);
  // For a script whose interpreter is missing, exec gives the same error as for a missing file, so
  // the message has to name the interpreter. Blanks before the name are skipped and the next blank
  // ends it: "#! \t/nonexistent/sh -e  -x  " names "/nonexistent/sh". A file without execute
  // permission is reported as such even when its interpreter is missing too.
  const struct {
    const char* what;
    std::function<void()> make;
    // The last case passes one argument of 200 * 1024 = 204800 bytes. Linux allows 32 pages for a
    // single argument, which is 131072 bytes with pages of 4 KiB.
    std::vector<std::string> parameters;
    std::string reason;
  } cases[] = {
      {"not executable", [&] { WriteFile(located, "#!/bin/sh\n", 0644); }, {"x"}, "Permission denied"},
      {"not executable, missing interpreter", [&] { WriteFile(located, "#!/nonexistent/sh\n", 0644); }, {"x"},
       "Permission denied"},
      {"a directory", [&] { std::filesystem::create_directory(located); }, {"x"}, "Permission denied"},
      {"missing interpreter", [&] { WriteFile(located, "#!/nonexistent/sh\n", 0755); }, {"x"},
       "bad interpreter \"/nonexistent/sh\": No such file or directory"},
      {"missing interpreter with arguments", [&] { WriteFile(located, "#! \t/nonexistent/sh -e  -x  \n", 0755); },
       {"x"}, "bad interpreter \"/nonexistent/sh\": No such file or directory"},
      {"missing interpreter, trailing space", [&] { WriteFile(located, "#!/nonexistent/sh \nexit 0\n", 0755); },
       {"x"}, "bad interpreter \"/nonexistent/sh\": No such file or directory"},
      {"interpreter not executable", [&] { WriteFile(located, "#!" + plain + "\n", 0755); }, {"x"},
       "bad interpreter \"" + plain + "\": Permission denied"},
      {"interpreter of no known format", [&] { WriteFile(located, "#!" + empty, 0755); }, {"x"},
       "bad interpreter \"" + empty + "\": Exec format error"},
      {"no interpreter named", [&] { WriteFile(located, "#!  \n", 0755); }, {"x"}, "Exec format error"},
      {"dangling link", [&] { std::filesystem::create_symlink(dir / "nowhere", located); }, {"x"},
       "No such file or directory"},
      {"no known format", [&] { WriteFile(located, "", 0755); }, {"x"}, "Exec format error"},
      {"argument too long", [&] { InstallStandInPlayer(dir / "bin"); }, {std::string(200 * 1024, 'a')},
       "Argument list too long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The entry of the case before has to go, as a directory or link cannot be created under a
    // name already taken.
    std::filesystem::remove_all(located);
    c.make();
    ExpectNoChildAndFailure(c.parameters, "Failed to execute \"" + located + "\": " + c.reason);
  }
}

TEST_F(ProcessTest, TheFirstEntryOnPathIsRunEvenWhenALaterOneWould) {
  for (const char* name : {"player", "plain", "folder", "script", "dangling", "empty"}) {
    std::filesystem::create_directory(dir / name);
  }
  InstallStandInPlayer(dir / "player");
  WriteFile(dir / "plain/mplayer", "#!/bin/sh\n", 0644);
  std::filesystem::create_directory(dir / "folder/mplayer");
  WriteFile(dir / "script/mplayer", "#!/nonexistent/interpreter\n", 0755);
  std::filesystem::create_symlink(dir / "nowhere", dir / "dangling/mplayer");
  // These failures must end the start. The C library's execvp would go on to player/ after an
  // entry refused with "Permission denied", and play.
  const auto failure = [&](const char* name, const char* reason) {
    return "Failed to execute \"" + (dir / name) + "/mplayer\": " + reason;
  };
  const struct {
    std::string path;
    std::string failure;  // empty: the stand-in starts (last, as it leaves a record)
  } cases[] = {
      {"::", "Executable not found: \"mplayer\""},
      {dir / "plain" + ":" + dir / "player", failure("plain", "Permission denied")},
      {dir / "folder" + ":" + dir / "player", failure("folder", "Permission denied")},
      {dir / "script" + ":" + dir / "player",
       failure("script", "bad interpreter \"/nonexistent/interpreter\": No such file or directory")},
      {dir / "dangling" + ":" + dir / "player", failure("dangling", "No such file or directory")},
      {dir / "empty" + "::" + dir / "player", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ScopedEnv searched("PATH", c.path);
    if (c.failure.empty()) {
      const pid_t pid = Start({"-vo", "aa", "x"});
      EXPECT_TRUE(WaitForRecords(1).count(pid));
    } else {
      ExpectNoChildAndFailure({"-vo", "aa", "x"}, c.failure);
    }
  }
}

// Takes a limit of no processes beyond those running (root, whom the limit
// does not bind, becomes an ordinary user first), plays, and exits 0 only when
// that was reported as a failed fork.
[[noreturn]] void PlayWithNoProcessesLeft(ProcessTest& test) {
  if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
  // The limit counts the processes of the user, and at 0 even the first fork is refused.
  const rlimit none{0, 0};
  if (setrlimit(RLIMIT_NPROC, &none) != 0) _exit(3);
  // Exit codes: 0 for the expected message, 1 for another one, 2 when a player started after all
  // and 3 when the setup failed.
  try {
    test.Start({"-vo", "aa", "x"});
  } catch (const EProcess& e) {
    _exit(std::string(e.what()) == "Failed to Fork process" ? 0 : 1);
  }
  _exit(2);
}

TEST_F(ProcessTest, NoNewProcessIsReportedAsForkFailure) {
  // Whatever the located file: a script whose interpreter is missing too.
  const std::function<void()> players[] = {
      [&] { InstallStandInPlayer(dir / "bin"); },
      [&] { WriteFile(dir / "bin/mplayer", "#!/nonexistent/sh\n", 0755); },
  };
  // The user taken on must be able to look into bin/, or the start would end with "Executable not
  // found" before it came to a fork.
  chmod(dir.Path().c_str(), 0755);
  for (const auto& install : players) {
    install();
    EXPECT_EXIT(PlayWithNoProcessesLeft(*this), testing::ExitedWithCode(0), "");
  }
}

}  // namespace
