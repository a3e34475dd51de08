#pragma once

#include <cstdint>
#include <vector>

namespace resgen {

// A RIFF WAVE file of 16-bit mono PCM samples at the given rate: a plain 44-byte header and the
// samples, little-endian.
std::vector<std::uint8_t> encodeWav(std::vector<std::int16_t> const& samples, int rate);

} // namespace resgen
