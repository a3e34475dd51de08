/*
 * Tests SoundMixer by rendering stereo int16 frames from small synthetic sources and checking
 * exact sample values. play(handle, source, tag, loop, effects) answers a handle or -1. That
 * handle drives setVolume, setFrequency, setPaused, setLoop, stop and isPlaying, and stopTagged
 * ends every sound sharing a tag. The tests require that a handle of an ended sound never reaches
 * a newer sound on the same slot. The same file covers WAV decoding into SoundSample, SoundStream
 * file reading, a MusicModule the test writes, and the isSounding answer and start listener that
 * the sound output uses.
 */
#include "host/SoundMixer.h"
#include "host/MusicModule.h"
#include "host/SoundSample.h"
#include "host/SoundStream.h"
#include "tests/support/HeapPeak.h"
#include "tests/support/SoundFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

using host::SoundMixer;
using host::SoundSource;
using testing_sound::makeWav;
using testing_sound::ramp;

namespace {

// Frames value(i) on both sides, `frames` of them, at `rate`.
class TestSource : public SoundSource {
public:
    // Frame i holds base + i * step on both channels for `frames` frames. The rate tells the mixer
    // how fast to step through them.
    TestSource(int frames, int rate, int step, int base = 0)
        : m_frames(frames), m_rate(rate), m_step(step), m_base(base) {}
    ~TestSource() override {
        if (destroyedOn)
            *destroyedOn = std::this_thread::get_id();
    }

    // Stops at the end of the data and returns the frames written, so a short return marks the end
    // of the sound.
    int pull(int16_t* out, int frames) override {
        int n = 0;
        for (; n < frames && m_next < m_frames; ++n, ++m_next) {
            out[2 * n] = int16_t(m_base + m_next * m_step);
            out[2 * n + 1] = int16_t(m_base + m_next * m_step);
        }
        return n;
    }
    void rewind() override { m_next = 0; }
    int rate() const override { return m_rate; }

    // When set, the destructor records the thread that destroyed the source.
    std::thread::id* destroyedOn = nullptr;

private:
    int m_frames, m_rate, m_step, m_base;
    int m_next = 0;
};

// A step of 0 makes every frame equal to `value`.
std::shared_ptr<TestSource> constant(int frames, int value, int rate = 22050) {
    return std::make_shared<TestSource>(frames, rate, 0, value);
}

// Two int16 values per frame; the left sample of frame i is at index 2 * i.
std::vector<int16_t> render(SoundMixer& mixer, int frames) {
    std::vector<int16_t> out(size_t(frames) * 2);
    mixer.render(out.data(), frames);
    return out;
}

int peak(std::vector<int16_t> const& samples) {
    int best = 0;
    for (int16_t s : samples)
        best = std::max(best, std::abs(int(s)));
    return best;
}

// Output frames until the sound of `handle` ends, rendering one frame at a time.
int framesUntilEnd(SoundMixer& mixer, int handle, int limit) {
    int frames = 0;
    while (mixer.isPlaying(handle) && frames < limit) {
        render(mixer, 1);
        ++frames;
    }
    return frames;
}

} // namespace

// Volume runs from 0 to 255, and 255 plays the source unchanged. 128 gives about 128 / 255 of
// 10000, close to 5000. Values above 255 act as full volume and negative values as silence.
TEST(SoundMixer, VolumeScalesTheAmplitudeAndStaysWithinItsRange) {
    SoundMixer mixer(22050, 4);
    int h = mixer.play(-1, constant(10000, 10000), nullptr, false, true);
    ASSERT_GE(h, 0);
    EXPECT_EQ(render(mixer, 4)[0], 10000);
    mixer.setVolume(h, 128);
    EXPECT_NEAR(render(mixer, 4)[0], 5000, 50); // 128 of 255: half
    mixer.setVolume(h, 0);
    EXPECT_EQ(peak(render(mixer, 4)), 0);
    mixer.setVolume(h, 1000);
    EXPECT_EQ(render(mixer, 4)[0], 10000);
    mixer.setVolume(h, -7);
    EXPECT_EQ(peak(render(mixer, 4)), 0);
}

// The first sound is an effect (last argument true) and the second is music. An effects volume of
// 0 leaves only the music's 4000; after the music stops and the effects volume is back at 255, the
// effect's 8000 is heard.
TEST(SoundMixer, TheEffectsVolumeScalesOnlyEffects) {
    SoundMixer mixer(22050, 4);
    mixer.play(-1, constant(1000, 8000), nullptr, false, true);
    int music = mixer.play(-1, constant(1000, 4000), nullptr, false, false);
    mixer.setEffectsVolume(0);
    EXPECT_EQ(render(mixer, 2)[0], 4000);
    mixer.stop(music);
    mixer.setEffectsVolume(255);
    EXPECT_EQ(render(mixer, 2)[0], 8000);
}

// The frequency sets how many source frames pass per output second at 22050 Hz. 1000 frames at
// 44100 take 500 output frames, and at 11025 they take 2000.
TEST(SoundMixer, TheFrequencySetsHowFastTheSoundEnds) {
    struct Case {
        int frequency;
        int expectedFrames;
    };
    for (Case c : {Case{22050, 1000}, Case{44100, 500}, Case{11025, 2000}}) {
        SoundMixer mixer(22050, 2);
        int h = mixer.play(-1, constant(1000, 100), nullptr, false, true);
        mixer.setFrequency(h, c.frequency);
        EXPECT_NEAR(framesUntilEnd(mixer, h, 10000), c.expectedFrames, 2) << c.frequency;
    }
}

// At half rate each output frame moves half a source frame. Between the ramp values 0, 10 and 20,
// the left channel therefore reads 0, 5, 10 and so on.
TEST(SoundMixer, AHalfRateInterpolatesBetweenFrames) {
    SoundMixer mixer(22050, 2);
    int h = mixer.play(-1, std::make_shared<TestSource>(100, 22050, 10), nullptr, false, true);
    mixer.setFrequency(h, 11025);
    std::vector<int16_t> out = render(mixer, 6);
    std::vector<int16_t> left;
    for (size_t i = 0; i < out.size(); i += 2)
        left.push_back(out[i]);
    // Only the left channel is compared, taken from the even indices.
    EXPECT_EQ(left, (std::vector<int16_t>{0, 5, 10, 15, 20, 25}));
}

// A frequency of 0 or below is raised to a slowest positive rate. After 400 output frames the
// 100-frame source is still playing, and its value has risen.
TEST(SoundMixer, FrequenciesAreKeptWithinBounds) {
    SoundMixer mixer(22050, 2);
    for (int frequency : {0, -44100}) {
        int h = mixer.play(-1, std::make_shared<TestSource>(100, 22050, 100), nullptr, false, true);
        mixer.setFrequency(h, frequency);
        std::vector<int16_t> out = render(mixer, 400);
        // Still moving forward at the slowest rate: never stalled, never backwards.
        EXPECT_TRUE(mixer.isPlaying(h));
        EXPECT_GT(out[2 * 399], out[0]);
        mixer.stop(h);
    }
}

// One channel makes every play use the same slot, so the second sound takes the slot of the ended
// first one but gets a different handle.
TEST(SoundMixer, AStaleHandleNeverReachesTheNewerSoundOnItsSlot) {
    SoundMixer mixer(22050, 1);
    int first = mixer.play(-1, constant(10, 1000), nullptr, false, true);
    render(mixer, 20);
    ASSERT_FALSE(mixer.isPlaying(first));
    int second = mixer.play(-1, constant(1000, 2000), nullptr, false, true);
    ASSERT_GE(second, 0);
    EXPECT_NE(first, second);
    // Offering the old handle as the slot to reuse must not end the newer sound either.
    int third = mixer.play(first, constant(1000, 3000), nullptr, false, true);
    // Passing the old handle does not free the slot held by `second`, so with no other channel
    // play answers -1.
    EXPECT_EQ(third, -1); // the only slot is busy with `second`
    mixer.stop(first);
    mixer.setVolume(first, 0);
    mixer.setFrequency(first, 100);
    mixer.setPaused(first, true);
    EXPECT_FALSE(mixer.isPlaying(first));
    EXPECT_TRUE(mixer.isPlaying(second));
    // Index 2 is the left sample of the second rendered frame. It is still `second`'s 2000,
    // because none of the calls with the stale handle touched it.
    EXPECT_EQ(render(mixer, 2)[2], 2000);
    // -1, the answer of a failed play, never counts as playing.
    EXPECT_FALSE(mixer.isPlaying(-1));
}

// Playing on a live handle replaces that sound on its slot. The old handle stops playing, and only
// the new 500 is heard.
TEST(SoundMixer, PlayingAgainOnItsOwnHandleReusesTheSlot) {
    SoundMixer mixer(22050, 1);
    int h = mixer.play(-1, constant(1000, 1000), nullptr, false, true);
    int again = mixer.play(h, constant(1000, 500), nullptr, false, true);
    ASSERT_GE(again, 0);
    EXPECT_FALSE(mixer.isPlaying(h));
    EXPECT_EQ(render(mixer, 1)[0], 500);
}

// Two channels take two sounds, and a third finds none.
TEST(SoundMixer, NoFreeChannelAnswersMinusOne) {
    SoundMixer mixer(22050, 2);
    EXPECT_GE(mixer.play(-1, constant(100, 1), nullptr, false, true), 0);
    EXPECT_GE(mixer.play(-1, constant(100, 1), nullptr, false, true), 0);
    EXPECT_EQ(mixer.play(-1, constant(100, 1), nullptr, false, true), -1);
    // A null source also answers -1.
    EXPECT_EQ(mixer.play(-1, nullptr, nullptr, false, true), -1);
}

// The ramp runs 0 to 9 and then starts again. Frame 10 is 0 and frame 24 is 24 mod 10 = 4.
TEST(SoundMixer, ALoopRestartsAtTheEndAndALoopTurnedOffEnds) {
    SoundMixer mixer(22050, 1);
    int h = mixer.play(-1, std::make_shared<TestSource>(10, 22050, 1), nullptr, true, true);
    std::vector<int16_t> out = render(mixer, 25);
    EXPECT_TRUE(mixer.isPlaying(h));
    EXPECT_EQ(out[2 * 9], 9);
    EXPECT_EQ(out[2 * 10], 0);
    EXPECT_EQ(out[2 * 24], 4);
    // After the loop is turned off, the sound ends within the rest of its current pass: at most 11
    // more frames.
    mixer.setLoop(h, false);
    EXPECT_LE(framesUntilEnd(mixer, h, 100), 11);
}

// Frames 0 to 4 play first. The 50 paused frames are silent, yet the sound still counts as
// playing, and it resumes at value 5.
TEST(SoundMixer, APausedSoundIsSilentAndGoesOnWhereItStopped) {
    SoundMixer mixer(22050, 1);
    int h = mixer.play(-1, std::make_shared<TestSource>(100, 22050, 1), nullptr, false, true);
    render(mixer, 5);
    mixer.setPaused(h, true);
    EXPECT_TRUE(mixer.isPaused(h));
    EXPECT_TRUE(mixer.isPlaying(h));
    EXPECT_EQ(peak(render(mixer, 50)), 0);
    mixer.setPaused(h, false);
    EXPECT_EQ(render(mixer, 1)[0], 5);
}

// The second play takes the shared source from the first sound's channel, so the output is 1000
// rather than a doubled 2000.
TEST(SoundMixer, ASourceSoundsOnOneChannelAtATime) {
    SoundMixer mixer(22050, 4);
    auto source = constant(1000, 1000);
    int first = mixer.play(-1, source, nullptr, false, true);
    int second = mixer.play(-1, source, nullptr, false, true);
    EXPECT_FALSE(mixer.isPlaying(first));
    EXPECT_TRUE(mixer.isPlaying(second));
    EXPECT_EQ(render(mixer, 1)[0], 1000);
}

// After source.reset() the mixer holds the last reference. The 10-frame sound ends on the renderer
// thread, but the source stays alive until stopTagged. stopTagged destroys the source on the
// calling thread and leaves the untagged sound playing.
TEST(SoundMixer, StoppingATagLetsGoOfItsSourcesOnTheCallersThread) {
    SoundMixer mixer(22050, 4);
    int tag = 0;
    std::thread::id destroyedOn;
    auto source = std::make_shared<TestSource>(10, 22050, 1);
    source->destroyedOn = &destroyedOn;
    std::weak_ptr<TestSource> watch = source;
    // The tag is any pointer that groups sounds for stopTagged; here it is the address of a local
    // int.
    int h = mixer.play(-1, source, &tag, false, true);
    int other = mixer.play(-1, constant(1000, 7), nullptr, false, true);
    source.reset();
    // The sound ends on a rendering thread, which must not destroy the source.
    std::thread renderer([&] { render(mixer, 50); });
    renderer.join();
    EXPECT_FALSE(mixer.isPlaying(h));
    EXPECT_FALSE(watch.expired());
    mixer.stopTagged(&tag);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(destroyedOn, std::this_thread::get_id());
    EXPECT_TRUE(mixer.isPlaying(other));
}

// The sample's own address serves as the tag. stopTagged ends its sound before the sample is
// released, and the output afterwards is silent.
TEST(SoundMixer, UnloadingASampleWhilePlayingIsClean) {
    SoundMixer mixer(22050, 4);
    std::vector<unsigned char> wav = makeWav(ramp(5000, 3), 1, 22050);
    auto sample = host::SoundSample::load(wav.data(), wav.size());
    ASSERT_TRUE(sample);
    int h = mixer.play(-1, sample->newSource(), sample.get(), false, true);
    render(mixer, 100);
    mixer.stopTagged(sample.get());
    sample.reset();
    EXPECT_FALSE(mixer.isPlaying(h));
    EXPECT_EQ(peak(render(mixer, 100)), 0);
}

// Four sounds of 30000 sum to 120000, which is clipped to the int16 maximum 32767.
TEST(SoundMixer, ClippedSumsStayWithinSixteenBits) {
    SoundMixer mixer(22050, 4);
    for (int i = 0; i < 4; ++i)
        mixer.play(-1, constant(100, 30000), nullptr, false, true);
    EXPECT_EQ(render(mixer, 1)[0], 32767);
}

// A rate of 30000 against an output of 22050 gives a fractional step through a looping 3000-frame
// ramp. One 1500-frame render must equal 1500 single-frame renders exactly, so the position
// carries over between render calls without drift.
TEST(SoundMixer, RenderingHundredsOfFramesAtOnceMatchesFrameByFrame) {
    SoundMixer whole(22050, 2), single(22050, 2);
    for (SoundMixer* m : {&whole, &single}) {
        int h = m->play(-1, std::make_shared<TestSource>(3000, 22050, 7), nullptr, true, true);
        m->setFrequency(h, 30000);
    }
    std::vector<int16_t> a = render(whole, 1500);
    std::vector<int16_t> b;
    for (int i = 0; i < 1500; ++i) {
        std::vector<int16_t> one = render(single, 1);
        b.insert(b.end(), one.begin(), one.end());
    }
    EXPECT_EQ(a, b);
}

// ---- decoded sounds

TEST(SoundSample, DecodesWavFilesToStereoAtTheirOwnRate) {
    struct Case {
        int channels;
        int rate;
    };
    // Mono and stereo WAV data at three rates. Frame i holds channels samples, so the right side
    // reads the last channel of the frame. For stereo, frame 123 is samples 246 and 247; for mono,
    // both sides are sample 123.
    for (Case c : {Case{1, 22050}, Case{2, 44100}, Case{1, 8000}}) {
        std::vector<int16_t> samples = ramp(300 * c.channels, 11);
        std::vector<unsigned char> wav = makeWav(samples, c.channels, c.rate);
        auto sample = host::SoundSample::load(wav.data(), wav.size());
        ASSERT_TRUE(sample) << c.channels << " " << c.rate;
        EXPECT_EQ(sample->rate(), c.rate);
        EXPECT_EQ(sample->frames(), 300);
        auto source = sample->newSource();
        std::vector<int16_t> out(600);
        ASSERT_EQ(source->pull(out.data(), 300), 300);
        // After all 300 frames, a further pull answers 0.
        EXPECT_EQ(source->pull(out.data(), 1), 0);
        int frame = 123;
        EXPECT_EQ(out[2 * frame], samples[size_t(frame * c.channels)]);
        EXPECT_EQ(out[2 * frame + 1], samples[size_t(frame * c.channels + c.channels - 1)]);
    }
}

// Bytes 24 to 27 and 22 to 23 of the WAV header are overwritten with zeros, as the existing
// comments mark, giving a rate of 0 and no channels.
TEST(SoundSample, MalformedDataLoadsNothing) {
    std::vector<unsigned char> wav = makeWav(ramp(100, 1), 1, 22050);
    std::vector<unsigned char> badRate = wav;
    badRate[24] = badRate[25] = badRate[26] = badRate[27] = 0; // 0 Hz
    std::vector<unsigned char> noChannels = wav;
    noChannels[22] = noChannels[23] = 0;
    // The bad inputs are: no bytes, the RIFF tag alone, a header cut at 30 bytes, 200 bytes of
    // 0xFF, and the two damaged headers. Both SoundSample::load and SoundStream::open must refuse
    // each one.
    std::vector<std::vector<unsigned char>> cases = {
        {},
        {'R', 'I', 'F', 'F'},
        std::vector<unsigned char>(wav.begin(), wav.begin() + 30),
        std::vector<unsigned char>(200, 0xFF),
        badRate,
        noChannels,
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_FALSE(host::SoundSample::load(cases[i].data(), cases[i].size())) << i;
        EXPECT_FALSE(host::SoundStream::open(cases[i].data(), cases[i].size())) << i;
    }
    // A missing file and an empty path are refused as well.
    EXPECT_FALSE(host::SoundSample::load("/nonexistent/sound.wav"));
    EXPECT_FALSE(host::SoundStream::open(""));
}

TEST(SoundSample, ASoundOfNoFramesIsNoSample) {
    // The second row was found by the fuzz target: 256 channels and 32 bytes of data.
    std::vector<unsigned char> manyChannels = makeWav(ramp(16, 1000), 1, 22050);
    // These two bytes set the channel count to 256. The 16 samples of 2 bytes make 32 bytes, less
    // than one 512-byte frame, so the data holds zero frames.
    manyChannels[22] = 0;
    manyChannels[23] = 1;
    std::vector<std::vector<unsigned char>> cases = {makeWav({}, 1, 22050), manyChannels};
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_FALSE(host::SoundSample::load(cases[i].data(), cases[i].size())) << i;
}

// A header may declare up to 1024 channels: reading one meant 8 MB of scratch per 4096 frames,
// whatever the file held. It is read in smaller pieces, into the same frames.
TEST(SoundStream, AFileOfAThousandChannelsReadsItsFirstTwoInBoundedMemory) {
    // Channels 0 and 1 carry +100 * i and -100 * i, and the other 1022 channels hold 7. Only the
    // first two channels reach the stereo output.
    int const channels = 1024, frames = 20;
    std::vector<int16_t> samples(size_t(channels) * frames, 7);
    for (int i = 0; i < frames; ++i) {
        samples[size_t(i) * channels] = int16_t(100 * i);
        samples[size_t(i) * channels + 1] = int16_t(-100 * i);
    }
    std::vector<unsigned char> wav = makeWav(samples, channels, 22050);
    auto stream = host::SoundStream::open(wav.data(), wav.size());
    ASSERT_TRUE(stream);
    // Measures the peak heap use from here, while the stream is read.
    tess_test::HeapPeak heap;
    std::vector<int16_t> out(2 * 4096), all;
    // pull answers 0 at the end of the data, which ends the loop.
    while (int n = stream->pull(out.data(), 4096))
        all.insert(all.end(), out.begin(), out.begin() + 2 * n);
    // Reading the stream must stay within 1 MB of heap.
    EXPECT_LE(heap.bytes(), size_t(1) << 20);
    ASSERT_EQ(all.size(), size_t(2 * frames));
    EXPECT_EQ(all[2 * 19], 1900);
    EXPECT_EQ(all[2 * 19 + 1], -1900);
    // Loading the same bytes as a whole sample also gives 20 frames.
    auto sample = host::SoundSample::load(wav.data(), wav.size());
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->frames(), frames);
}

// A 2000-sample mono ramp at 11025 Hz is read in pieces of 300 frames, each placed after the last.
// The final piece is 2000 - 6 * 300 = 200 frames.
TEST(SoundStream, ReadsTheFileInOrderAndRewinds) {
    TempFolder folder;
    std::vector<int16_t> samples = ramp(2000, 5);
    std::string path = folder.path("stream.wav");
    ASSERT_TRUE(testing_sound::writeFile(path, makeWav(samples, 1, 11025)));
    auto stream = host::SoundStream::open(path.c_str());
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->rate(), 11025);
    std::vector<int16_t> out(4000);
    int got = 0;
    // Each piece starts at frame `got`, which is 2 * got int16 values into the buffer.
    while (int n = stream->pull(out.data() + 2 * got, 300))
        got += n;
    EXPECT_EQ(got, 2000);
    EXPECT_EQ(out[2 * 1999], samples[1999]);
    // rewind starts the stream over. Index 2 is the left sample of the second frame, which comes
    // from samples[1].
    stream->rewind();
    ASSERT_EQ(stream->pull(out.data(), 2), 2);
    EXPECT_EQ(out[2], samples[1]);
}

// The module plays looping as music (effects false), with its own address as the tag.
TEST(MusicModule, AModuleWrittenByTheTestProducesSound) {
    std::vector<unsigned char> mod = testing_sound::makeModule();
    auto module = host::MusicModule::load(mod.data(), mod.size(), 22050);
    ASSERT_TRUE(module);
    EXPECT_EQ(module->rate(), 22050);
    SoundMixer mixer(22050, 2);
    int h = mixer.play(-1, module, module.get(), true, false);
    ASSERT_GE(h, 0);
    // 4410 frames are 0.2 s at 22050 Hz, and within them the peak must pass 1000.
    EXPECT_GT(peak(render(mixer, 4410)), 1000);
    mixer.setVolume(h, 0);
    EXPECT_EQ(peak(render(mixer, 1000)), 0);
    mixer.stopTagged(module.get());
}

// WAV data, the first 1000 bytes of a module, 3000 zero bytes, a null buffer and a missing path
// must each fail to load.
TEST(MusicModule, AFileThatIsNoModuleLoadsNothing) {
    std::vector<unsigned char> wav = makeWav(ramp(100, 1), 1, 22050);
    std::vector<unsigned char> mod = testing_sound::makeModule();
    std::vector<unsigned char> truncated(mod.begin(), mod.begin() + 1000);
    for (auto const& bytes : {wav, truncated, std::vector<unsigned char>(3000, 0)})
        EXPECT_FALSE(host::MusicModule::load(bytes.data(), bytes.size(), 22050));
    EXPECT_FALSE(host::MusicModule::load(nullptr, 0, 22050));
    EXPECT_FALSE(host::MusicModule::load("/nonexistent/song.mod", 22050));
}

// What the sound output reads to close its device while nothing sounds and open it again.
TEST(SoundMixer, ItSaysWhetherItSoundsAndWhenASoundStarts) {
    // The start listener runs when a sound starts, including when a paused sound is unpaused, and
    // not when play fails. isSounding is false while the only sound is paused or after it has
    // ended.
    SoundMixer mixer(22050, 1);
    int starts = 0;
    mixer.setStartListener([&] { ++starts; });
    EXPECT_FALSE(mixer.isSounding());
    int const h = mixer.play(-1, constant(10, 100), nullptr, false, true);
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(mixer.isSounding());
    // The only channel is busy, so play answers -1 and the listener stays quiet.
    EXPECT_EQ(mixer.play(-1, constant(10, 100), nullptr, false, true), -1) << "no free channel";
    EXPECT_EQ(starts, 1) << "nothing started";
    mixer.setPaused(h, true);
    EXPECT_FALSE(mixer.isSounding()) << "paused";
    EXPECT_EQ(starts, 1);
    mixer.setPaused(h, false);
    EXPECT_EQ(starts, 2) << "an unpaused sound starts again";
    EXPECT_TRUE(mixer.isSounding());
    framesUntilEnd(mixer, h, 100);
    EXPECT_FALSE(mixer.isSounding()) << "ended";
    // Setting a null listener removes it, so the next play adds no count.
    mixer.setStartListener(nullptr);
    mixer.play(-1, constant(10, 100), nullptr, false, true);
    EXPECT_EQ(starts, 2);
}
