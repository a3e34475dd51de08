#pragma once

#include "host/RegularFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace host {

// One open sound file (WAV, OGG, FLAC and whatever else libsndfile reads), from a path or from
// bytes that it keeps, read as interleaved stereo 16-bit frames (mono doubled, channels past
// the second left out).
//
// Threads: one thread at a time (the owner's, or the mixer's under its lock).
class SoundFile {
public:
    // Answer null when the data is not a sound that can be read; a path must name a regular
    // file (a pipe or device is refused without waiting). Opening a path is disk work: never
    // with the canvas lock held (asserted through BlockingCheck).
    static std::unique_ptr<SoundFile> open(char const* path);
    static std::unique_ptr<SoundFile> open(std::vector<unsigned char> bytes);
    ~SoundFile();
    SoundFile(SoundFile const&) = delete;
    SoundFile& operator=(SoundFile const&) = delete;

    int rate() const { return m_rate; }
    // Fills out with up to `frames` stereo frames; answers how many (0 at the end or on error).
    // A file of many channels may give fewer than asked before its end.
    int read(int16_t* out, int frames);
    void rewind();

    struct Memory {
        std::vector<unsigned char> bytes;
        int64_t position = 0;
    };
    struct Disk {
        RegularFile file;
        int64_t position = 0;
    };

private:
    SoundFile() = default;
    bool adopt(void* file, int channels, int rate);

    void* m_file = nullptr; // SNDFILE*
    std::unique_ptr<Memory> m_memory;
    std::unique_ptr<Disk> m_disk;
    std::vector<int16_t> m_scratch;
    int m_channels = 0;
    int m_rate = 0;
};

} // namespace host
