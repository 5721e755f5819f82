#pragma once

#include <string>

// The player's video output for the selector's item index: only the second
// item asks for colour.
std::string OutputModeArgument(int itemIndex);

// The file name as the player must receive it: a name starting with "-" would
// be read as an option, so it is given as "./name". Anything else is unchanged.
std::string FileNameArgument(std::string fileName);
