#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace resgen {

// One entry of the game data file's sound list: 16-bit mono samples at 22050 Hz and the file
// they are written to (at the top of the resources folder).
struct GameSound {
    std::string file;
    std::vector<std::int16_t> samples;
};

// The nine sounds by index: 0 pick up, 1 drop, 2 join, 3 and 4 silent (unused), 5 completed,
// 6 push-away, 7 click, 8 turn.
std::vector<GameSound> makeGameSounds();

// The level that every sound peaks at, in decibels below full scale.
constexpr double kSoundPeakDbfs = -3.0;

} // namespace resgen
