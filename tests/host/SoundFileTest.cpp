/*
 * Writes a one-second sine with libsndfile as WAV, Ogg Vorbis and FLAC into a temporary folder. It
 * then reads each file back with SoundSample and SoundStream to check that the rate, the length
 * and the amplitude survive decoding.
 */
#include "host/SoundSample.h"
#include "host/SoundStream.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// A second of a 441 Hz sine at half scale, written by libsndfile in the given format.
bool writeSine(std::string const& path, int format, int rate) {
    // libsndfile takes the rate, channel count and format from SF_INFO when it opens a file for
    // writing.
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    // One second of mono means `rate` samples. For example, the FLAC case writes 16000 samples at
    // amplitude 16000.
    std::vector<short> samples(static_cast<size_t>(rate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = short(16000 * std::sin(2 * std::numbers::pi * 441 * double(i) / rate));
    // The write succeeds only if every sample was written, and the file must also close without
    // error.
    bool ok = sf_write_short(file, samples.data(), sf_count_t(samples.size())) ==
              sf_count_t(samples.size());
    return sf_close(file) == 0 && ok;
}

} // namespace

TEST(SoundFile, SamplesAndStreamsReadWavOggAndFlac) {
    struct Case {
        char const* name;
        int format;
        int rate;
    };
    Case cases[] = {
        {"sine.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050},
        {"sine.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100},
        {"sine.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 16000},
    };
    TempFolder folder;
    for (Case const& c : cases) {
        std::string path = folder.path(c.name);
        ASSERT_TRUE(writeSine(path, c.format, c.rate)) << c.name;
        auto sample = host::SoundSample::load(path.c_str());
        ASSERT_TRUE(sample) << c.name;
        EXPECT_EQ(sample->rate(), c.rate) << c.name;
        // The length may be off by rate / 50 frames, for example 441 at 22050 Hz.
        EXPECT_NEAR(sample->frames(), c.rate, c.rate / 50) << c.name;
        auto stream = host::SoundStream::open(path.c_str());
        ASSERT_TRUE(stream) << c.name;
        // 2000 stereo frames need 4000 int16 values.
        std::vector<int16_t> out(2 * 2000);
        ASSERT_EQ(stream->pull(out.data(), 2000), 2000) << c.name;
        int peak = 0;
        for (int16_t s : out)
            peak = std::max(peak, std::abs(int(s)));
        // A tolerance of 1500 lets the lossy Vorbis encoding shift the peak a little.
        EXPECT_NEAR(peak, 16000, 1500) << c.name;
    }
}
