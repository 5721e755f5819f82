/*
 * Builds two of the player's arguments; a lone "-" stays as it is.
 */
#include "player_command.h"

std::string OutputModeArgument(int itemIndex) { return itemIndex == 1 ? "caca" : "aa"; }

std::string FileNameArgument(std::string fileName) {
  if (fileName.size() > 1 && fileName.front() == '-') return "./" + fileName;
  return fileName;
}
