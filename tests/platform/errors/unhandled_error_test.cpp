/*
 * Runs tables of inputs and expected results through three text functions: the wording of the
 * error dialog, the escaping of a message for one line, and the program title taken from a path.
 */
#include "errors/unhandled_error.h"

#include <gtest/gtest.h>

namespace {

const std::string kClosingLines = "\n\nPress OK to ignore and risk data corruption.\nPress Cancel to kill the program.";

TEST(ErrorDialogText, EndsTheMessageWithOneFullStopThenTheTwoChoices) {
  const struct {
    // Only the last character decides: "Already ends." gets no second full stop, a message ending
    // in a quote gets one even after an inner full stop, and an empty message stays empty.
    std::string message, shown;
  } cases[] = {
      {"Executable not found: \"mplayer\"", "Executable not found: \"mplayer\"."},
      {"Failed to Fork process", "Failed to Fork process."},
      {"Already ends.", "Already ends."},
      {"Ends in dots...", "Ends in dots..."},
      {"Ends in a quote \"x.\"", "Ends in a quote \"x.\"."},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorDialogText(c.message), c.shown + kClosingLines) << c.message;
  }
}

TEST(EscapeControlCharacters, KeepsTheMessageOnOneLineAndReadableBackOneWay) {
  const struct {
    // A backslash is doubled so that a real newline, written as a backslash and an n, stays
    // distinct from those two characters in the message itself.
    std::string message, line;
  } cases[] = {
      {"Executable not found: \"mplayer\"", "Executable not found: \"mplayer\""},
      {"/tmp/x\nTApplication.HandleException forged", "/tmp/x\\nTApplication.HandleException forged"},
      {"cr\r tab\t", "cr\\r tab\\t"},
      {"esc\x1b[2J bell\x07 del\x7f unit\x1f", "esc\\x1b[2J bell\\x07 del\\x7f unit\\x1f"},
      {"a\\nb", "a\\\\nb"},  // a backslash and an n, not a newline
      {"caf\xe9 \xc3\xa9 \xff", "caf\xe9 \xc3\xa9 \xff"},  // any other byte, UTF-8 or not, as it is
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeControlCharacters(c.message), c.line) << c.message;
}

TEST(ApplicationTitleFromPath, IsTheFileNameWithoutDirectoryAndExtension) {
  const struct {
    const char* path;
    // Only the last extension goes, so player.tar.gz gives player.tar. Dots in directories do not
    // count, and a leading dot belongs to the name.
    const char* title;
  } cases[] = {
      {"/usr/bin/project1", "project1"},
      {"project1", "project1"},
      {"./build/src/project1", "project1"},
      {"/opt/My Player.bin", "My Player"},
      {"/tmp/player.tar.gz", "player.tar"},
      {"/dir.with.dots/player", "player"},
      {"/home/u/.hidden", ".hidden"},
  };
  for (const auto& c : cases) EXPECT_EQ(ApplicationTitleFromPath(c.path), c.title) << c.path;
}

}  // namespace
