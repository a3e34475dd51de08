#pragma once

#include "host/SoundSource.h"

#include <cstddef>
#include <memory>

namespace host {

// A music module (.mod, .s3m, .xm and the other formats libxmp reads) rendered to stereo at
// the mixer's rate. One pass of the song is one play; a looping channel starts it again.
//
// Threads: made and destroyed by its owner; rendered only by the mixer under the mixer's lock.
class MusicModule : public SoundSource {
public:
    // Larger files are refused rather than read.
    static constexpr size_t kMaxFileBytes = size_t(64) << 20;

    // Answer null when the data is not a module that can be played. Loading a path is disk
    // work: never with the canvas lock held (asserted through BlockingCheck).
    static std::shared_ptr<MusicModule> load(char const* path, int rate);
    static std::shared_ptr<MusicModule> load(unsigned char const* data, size_t length, int rate);
    ~MusicModule() override;
    MusicModule(MusicModule const&) = delete;
    MusicModule& operator=(MusicModule const&) = delete;

    int pull(int16_t* out, int frames) override;
    void rewind() override;
    int rate() const override { return m_rate; }

private:
    MusicModule(void* context, int rate) : m_context(context), m_rate(rate) {}

    void* m_context; // xmp_context, with the module loaded and its player started
    int m_rate;
    bool m_ended = false;
};

} // namespace host
