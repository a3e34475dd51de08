#pragma once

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

// A new empty folder under the temporary folder, removed with its files by the destructor.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(TempFolder const&) = delete;
    TempFolder& operator=(TempFolder const&) = delete;
    std::string path(std::string const& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

} // namespace testing_sound
