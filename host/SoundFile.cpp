/*
 * Reads a sound through libsndfile's virtual I/O, from bytes it keeps (Memory) or from a file on
 * disk (Disk), as interleaved stereo 16-bit frames. Each store has its own length, seek, read and
 * tell callbacks over its own position, and the SoundFile owns the store whose pointer libsndfile
 * holds as user data. open builds the store first, then hands the SNDFILE to adopt. adopt keeps
 * even a handle it rejects, so the destructor closes it. The destructor's sf_close runs before the
 * stores are destroyed.
 */
#include "host/SoundFile.h"

#include "host/BlockingCheck.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace host {
namespace {

// Rates outside these bounds are taken for a damaged header.
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;
// The most samples read at once into the scratch buffer, whatever the channel count: a header
// that declares a thousand channels costs no more than one that declares a few.
constexpr int kMaxScratchSamples = 16384;

using Memory = SoundFile::Memory;

sf_count_t memoryLength(void* user) {
    return sf_count_t(static_cast<Memory*>(user)->bytes.size());
}

sf_count_t memorySeek(sf_count_t offset, int whence, void* user) {
    Memory* m = static_cast<Memory*>(user);
    sf_count_t size = sf_count_t(m->bytes.size());
    // Any whence other than SEEK_CUR or SEEK_END counts from 0. Example: size 100, position 40,
    // SEEK_CUR by -50 is refused because 50 > 40, while SEEK_END by 0 lands at 100.
    sf_count_t base = whence == SEEK_CUR ? m->position : (whence == SEEK_END ? size : 0);
    // A seek before the start or past the end is refused, as a file of this size would.
    if ((offset < 0 && -offset > base) || (offset > 0 && offset > size - base))
        return -1;
    m->position = base + offset;
    return m->position;
}

sf_count_t memoryRead(void* ptr, sf_count_t count, void* user) {
    Memory* m = static_cast<Memory*>(user);
    sf_count_t left = sf_count_t(m->bytes.size()) - m->position;
    // Seeks never pass the end, so `left` is never negative; a negative count reads nothing.
    sf_count_t n = std::clamp<sf_count_t>(count, 0, left);
    if (n > 0)
        std::memcpy(ptr, m->bytes.data() + m->position, size_t(n));
    m->position += n;
    return n;
}

// Both tables share this: files are opened with SFM_READ only, so a write stores nothing.
sf_count_t memoryWrite(void const*, sf_count_t, void*) {
    return 0;
}

sf_count_t memoryTell(void* user) {
    return static_cast<Memory*>(user)->position;
}

SF_VIRTUAL_IO s_memoryIo = {memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};

// A file on disk, read through RegularFile so that a pipe or device is never opened and no
// read passes the size the file had at open.
using Disk = SoundFile::Disk;

sf_count_t diskLength(void* user) {
    return sf_count_t(static_cast<Disk*>(user)->file.size());
}

sf_count_t diskSeek(sf_count_t offset, int whence, void* user) {
    Disk* d = static_cast<Disk*>(user);
    sf_count_t size = d->file.size();
    sf_count_t base = whence == SEEK_CUR ? d->position : (whence == SEEK_END ? size : 0);
    if ((offset < 0 && -offset > base) || (offset > 0 && offset > size - base))
        return -1;
    d->position = base + offset;
    return d->position;
}

sf_count_t diskRead(void* ptr, sf_count_t count, void* user) {
    Disk* d = static_cast<Disk*>(user);
    if (count <= 0)
        return 0;
    // A read of zero or less ends the data for libsndfile and leaves the position where it was.
    long got = d->file.readAt(d->position, ptr, size_t(count));
    if (got <= 0)
        return 0;
    d->position += got;
    return got;
}

sf_count_t diskTell(void* user) {
    return static_cast<Disk*>(user)->position;
}

SF_VIRTUAL_IO s_diskIo = {diskLength, diskSeek, diskRead, memoryWrite, diskTell};

} // namespace

std::unique_ptr<SoundFile> SoundFile::open(char const* path) {
    TESS_ASSERT_BLOCKING_ALLOWED();
    if (path == nullptr || *path == 0)
        return nullptr;
    // Plain new, because the constructor is private.
    std::unique_ptr<SoundFile> result(new SoundFile);
    result->m_disk = std::make_unique<Disk>();
    // The store is dropped with `result`; m_file is still null, so nothing is closed.
    if (!result->m_disk->file.open(path))
        return nullptr;
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&s_diskIo, SFM_READ, &info, result->m_disk.get());
    // On a rejected file `result` still holds the SNDFILE, and its destructor closes it.
    if (!result->adopt(file, info.channels, info.samplerate))
        return nullptr;
    return result;
}

std::unique_ptr<SoundFile> SoundFile::open(std::vector<unsigned char> bytes) {
    if (bytes.empty())
        return nullptr;
    std::unique_ptr<SoundFile> result(new SoundFile);
    result->m_memory = std::make_unique<Memory>();
    result->m_memory->bytes = std::move(bytes);
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&s_memoryIo, SFM_READ, &info, result->m_memory.get());
    if (!result->adopt(file, info.channels, info.samplerate))
        return nullptr;
    return result;
}

bool SoundFile::adopt(void* file, int channels, int rate) {
    if (file == nullptr)
        return false;
    m_file = file;
    m_channels = channels;
    m_rate = rate;
    // A channel count below 1 or a rate outside 1000 to 384000 rejects the file.
    return channels >= 1 && rate >= kMinRate && rate <= kMaxRate;
}

SoundFile::~SoundFile() {
    if (m_file)
        sf_close(static_cast<SNDFILE*>(m_file));
}

int SoundFile::read(int16_t* out, int frames) {
    if (frames <= 0)
        return 0;
    if (m_channels == 2)
        return int(
            std::max<sf_count_t>(0, sf_readf_short(static_cast<SNDFILE*>(m_file), out, frames)));
    // Caps frames so the scratch buffer stays under kMaxScratchSamples. Example: 6 channels gives
    // 2730 frames (16380 samples); 1000 channels gives 16; above 16384 channels gives 1.
    frames = std::min(frames, std::max(1, kMaxScratchSamples / m_channels));
    m_scratch.resize(size_t(frames) * size_t(m_channels));
    sf_count_t got = sf_readf_short(static_cast<SNDFILE*>(m_file), m_scratch.data(), frames);
    // Clamped so a negative error result or an overlong count never indexes past the scratch
    // buffer.
    int n = int(std::clamp<sf_count_t>(got, 0, frames));
    for (int i = 0; i < n; ++i) {
        int16_t const* in = &m_scratch[size_t(i) * size_t(m_channels)];
        out[2 * i] = in[0];
        // Mono is written to both sides; from the third channel on, samples are skipped.
        out[2 * i + 1] = m_channels == 1 ? in[0] : in[1];
    }
    return n;
}

void SoundFile::rewind() {
    // The result of the seek is not checked.
    sf_seek(static_cast<SNDFILE*>(m_file), 0, SEEK_SET);
}

} // namespace host
