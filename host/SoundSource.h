#pragma once

#include <cstdint>

namespace host {

// What a mixer channel plays: interleaved stereo 16-bit frames at a rate of the source's own,
// taken in order.
//
// Threads: the mixer calls `pull` and `rewind` only while it holds its own lock, so a source
// is never read by two threads at once.
class SoundSource {
public:
    virtual ~SoundSource() = default;

    // Fills out with up to `frames` stereo frames from the current point on and answers how many
    // it gave; 0 means the end.
    virtual int pull(int16_t* out, int frames) = 0;
    // Back to the first frame.
    virtual void rewind() = 0;
    // The frames per second at which the source sounds as recorded.
    virtual int rate() const = 0;
};

} // namespace host
