#pragma once

#include "host/SoundSource.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace host {

class SoundFile;

// A short sound decoded whole into memory (stereo 16-bit), played by any number of channels
// at once, each from a source of its own.
//
// Threads: immutable once made; any thread may start sources from it.
class SoundSample {
public:
    // The longest sample decoded: past this a file is meant to be streamed.
    static constexpr int64_t kMaxFrames = int64_t(1) << 24;

    // Answer null when the data is not a sound that can be read, has no frames, or has more
    // than kMaxFrames.
    static std::shared_ptr<SoundSample> load(char const* path);
    static std::shared_ptr<SoundSample> load(unsigned char const* data, size_t length);

    int rate() const { return m_rate; }
    int frames() const { return int(m_pcm->size() / 2); }
    // A reader of the sample from its first frame, for one sound.
    std::shared_ptr<SoundSource> newSource() const;

private:
    class Reader;

    static std::shared_ptr<SoundSample> decode(std::unique_ptr<SoundFile> file);

    SoundSample(std::shared_ptr<std::vector<int16_t> const> pcm, int rate)
        : m_pcm(std::move(pcm)), m_rate(rate) {}

    std::shared_ptr<std::vector<int16_t> const> m_pcm;
    int m_rate;
};

} // namespace host
