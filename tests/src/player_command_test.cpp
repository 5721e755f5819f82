/*
 * Checks the two conversions behind the player's command line: a selector index becomes an output
 * mode, and a name becomes a file argument.
 */
#include "player_command.h"

#include <gtest/gtest.h>

namespace {

TEST(OutputModeArgument, OnlyTheSecondItemAsksForColour) {
  EXPECT_EQ(OutputModeArgument(0), "aa");
  EXPECT_EQ(OutputModeArgument(1), "caca");
  EXPECT_EQ(OutputModeArgument(-1), "aa");
  EXPECT_EQ(OutputModeArgument(2), "aa");
}

// A dash with more after it gets "./" in front, while a lone "-" and an empty name pass unchanged.
TEST(FileNameArgument, ShieldsOnlyNamesThatWouldReadAsOptions) {
  const struct {
    std::string name, argument;
  } cases[] = {
      {"-vo", "./-vo"},
      {"--help", "./--help"},
      {"-rf clip.avi", "./-rf clip.avi"},
      {"-", "-"},
      {"", ""},
      {"clip-1.avi", "clip-1.avi"},
      {" -leading space", " -leading space"},
      {"/videos/-x.avi", "/videos/-x.avi"},
      {"~/clip.avi", "~/clip.avi"},
      {"$HOME/*;x", "$HOME/*;x"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileNameArgument(c.name), c.argument) << c.name;
}

}  // namespace
