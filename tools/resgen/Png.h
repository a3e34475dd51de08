#pragma once

#include <cstdint>
#include <vector>

namespace resgen {

class Picture;

// Encodes a picture as an 8-bit RGBA PNG with straight alpha. The bytes depend on the pixels
// and the zlib level alone: no time, text or gamma chunks are written, so the same picture always
// gives the same file. Level 9 packs the game's files smallest; lower levels are faster.
std::vector<std::uint8_t> encodePng(Picture const& picture, int zlibLevel = 9);

} // namespace resgen
