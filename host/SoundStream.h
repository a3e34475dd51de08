#pragma once

#include "host/SoundSource.h"

#include <cstddef>
#include <memory>

namespace host {

class SoundFile;

// A sound decoded while it plays (longer pieces: music, ambience), from a file or from bytes
// that it keeps. It has one read position, so it sounds on one channel at a time.
//
// Threads: made and destroyed by its owner; read only by the mixer under the mixer's lock.
class SoundStream : public SoundSource {
public:
    // Answer null when the data is not a sound that can be read.
    static std::shared_ptr<SoundStream> open(char const* path);
    static std::shared_ptr<SoundStream> open(unsigned char const* data, size_t length);
    ~SoundStream() override;

    int pull(int16_t* out, int frames) override;
    void rewind() override;
    int rate() const override { return m_rate; }

private:
    explicit SoundStream(std::unique_ptr<SoundFile> file);

    std::unique_ptr<SoundFile> m_file;
    int m_rate;
};

} // namespace host
