/*
 * Decodes a whole sound file into one shared, immutable buffer of interleaved stereo 16-bit
 * samples and hands out readers over it. Each Reader shares ownership of the buffer and keeps its
 * own position, so many can play the same sample at once without copying its frames.
 */
#include "host/SoundSample.h"

#include "host/SoundFile.h"

#include <algorithm>
#include <cstring>

namespace host {

// A position in a sample's frames; the frames stay alive as long as a reader does.
class SoundSample::Reader : public SoundSource {
public:
    Reader(std::shared_ptr<std::vector<int16_t> const> pcm, int rate)
        : m_pcm(std::move(pcm)), m_rate(rate) {}

    int pull(int16_t* out, int frames) override {
        size_t total = m_pcm->size() / 2;
        // The position never passes the end, so total - m_next cannot wrap; a negative request
        // counts as zero. Example: with 10 frames left and 4096 asked, 10 are given.
        size_t n = std::min(total - m_next, size_t(frames < 0 ? 0 : frames));
        if (n == 0)
            return 0;
        // Two int16_t per stereo frame: frame m_next starts at element 2 * m_next.
        std::memcpy(out, m_pcm->data() + 2 * m_next, n * 2 * sizeof(int16_t));
        m_next += n;
        return int(n);
    }
    void rewind() override { m_next = 0; }
    int rate() const override { return m_rate; }

private:
    std::shared_ptr<std::vector<int16_t> const> m_pcm;
    int m_rate;
    size_t m_next = 0;
};

namespace {

std::shared_ptr<std::vector<int16_t>> decodeAll(SoundFile& file) {
    constexpr int kChunk = 4096;
    auto pcm = std::make_shared<std::vector<int16_t>>();
    int16_t chunk[kChunk * 2];
    for (;;) {
        int n = file.read(chunk, kChunk);
        if (n <= 0)
            break;
        // The check comes before the chunk is copied. A chunk that would carry the total past
        // kMaxFrames makes the whole decode answer null rather than a cut-off sample.
        if (int64_t(pcm->size() / 2) + n > SoundSample::kMaxFrames)
            return nullptr;
        pcm->insert(pcm->end(), chunk, chunk + 2 * n);
    }
    if (pcm->empty())
        return nullptr; // nothing to play: not a sample
    return pcm;
}

} // namespace

std::shared_ptr<SoundSample> SoundSample::decode(std::unique_ptr<SoundFile> file) {
    if (!file)
        return nullptr;
    auto pcm = decodeAll(*file);
    if (!pcm)
        return nullptr;
    return std::shared_ptr<SoundSample>(new SoundSample(std::move(pcm), file->rate()));
}

std::shared_ptr<SoundSample> SoundSample::load(char const* path) {
    return decode(SoundFile::open(path));
}

std::shared_ptr<SoundSample> SoundSample::load(unsigned char const* data, size_t length) {
    if (data == nullptr || length == 0)
        return nullptr;
    return decode(SoundFile::open(std::vector<unsigned char>(data, data + length)));
}

std::shared_ptr<SoundSource> SoundSample::newSource() const {
    return std::make_shared<Reader>(m_pcm, m_rate);
}

} // namespace host
