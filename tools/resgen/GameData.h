#pragma once

#include "tools/resgen/DataFile.h"

#include <vector>

namespace resgen {

// The integer list of the game data file (167 entries): positions, sizes, counts and colours
// that the game's panels read by index.
std::vector<IntEntry> gameIntegers();

// The string list of the game data file (10 entries).
std::vector<TextEntry> gameStrings();

} // namespace resgen
