#pragma once

#include "tests/support/TempFolder.h"

#include <cstdint>
#include <string>
#include <vector>

// Small sound files made by the tests themselves.
namespace testing_sound {

// A RIFF WAVE file of 16-bit PCM; `samples` interleaved for `channels` channels.
std::vector<unsigned char> makeWav(std::vector<int16_t> const& samples, int channels, int rate);

// Mono samples 0, step, 2 * step, ... (frames values), so that a value tells its position.
std::vector<int16_t> ramp(int frames, int step);

// A four-channel module ("M.K.") of one pattern that plays one looping square-wave note on
// its first channel from the first row.
std::vector<unsigned char> makeModule();

// Writes bytes to path; answers whether all were written.
bool writeFile(std::string const& path, std::vector<unsigned char> const& bytes);

} // namespace testing_sound
