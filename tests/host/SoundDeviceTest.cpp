/*
 * Exercises SoundDevice, a process-wide output driven by static calls, under SDL audio drivers
 * chosen with the SDL_AUDIODRIVER environment variable: the dummy driver for working runs and an
 * unknown name to force failure. The tests check buffer sizing, repeated start and close, and
 * closing an idle device after a silence delay. They also check that the device reopens when
 * mixer().play starts a sound. SoundRequest tests then post perform and release callbacks to
 * MainQueue with a semaphore. Their fixture reopens the queue before each test and serves what is
 * left afterwards.
 */
#include "host/SoundDevice.h"
#include "host/MainQueue.h"
#include "host/SoundRequest.h"

#include "tests/support/Eventually.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using host::MainQueue;
using host::SoundDevice;
using host::SoundRequest;

namespace {

// Frames of nothing (zeros are sound too: the channel plays).
class Silence : public host::SoundSource {
public:
    // Plays m_frames stereo frames of zeros, then reports its end by returning fewer frames than
    // asked.
    explicit Silence(int frames) : m_frames(frames) {}
    int pull(int16_t* out, int frames) override {
        int const n = std::min(frames, m_frames - m_next);
        // Each frame is two int16 values, left then right, so n frames fill 2 * n entries.
        std::fill(out, out + 2 * n, int16_t(0));
        m_next += n;
        return n;
    }
    void rewind() override { m_next = 0; }
    int rate() const override { return 22050; }

private:
    int m_frames;
    int m_next = 0;
};

} // namespace

// In this table, lengths of zero or less give 1024 frames, and 1 ms (about 22 frames) gives 128.
// Other positive lengths round up to a power of two: 50 ms at 22050 Hz is about 1103 frames,
// giving 2048. Anything large, up to INT_MAX, stops at 16384.
TEST(SoundDevice, BufferLengthsMapToPowersOfTwoFrames) {
    struct Case {
        int ms;
        int frames;
    };
    for (Case c : {Case{-1, 1024}, Case{0, 1024}, Case{-50, 1024}, Case{1, 128}, Case{50, 2048},
                   Case{100, 4096}, Case{200, 8192}, Case{100000, 16384}, Case{2147483647, 16384}})
        EXPECT_EQ(SoundDevice::bufferFrames(22050, c.ms), c.frames) << c.ms;
}

TEST(SoundDevice, TheDummyDriverStartsAndCloses) {
    // SDL's dummy driver lets the device open without sound hardware.
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    for (bool alternative : {false, true}) {
        ASSERT_TRUE(SoundDevice::start(22050, 32, 100, alternative)) << alternative;
        EXPECT_TRUE(SoundDevice::isStarted());
        // A second start while started answers true and keeps the first settings: the rate stays
        // 22050 and the channel count stays 32.
        EXPECT_TRUE(SoundDevice::start(11025, 4, -1, false)); // already started: unchanged
        EXPECT_EQ(SoundDevice::mixer().outputRate(), 22050);
        EXPECT_EQ(SoundDevice::mixer().channelCount(), 32);
        SoundDevice::close();
        EXPECT_FALSE(SoundDevice::isStarted());
    }
    SoundDevice::close(); // twice is harmless
}

TEST(SoundDevice, ASilentDeviceClosesAndTheNextSoundOpensItAgain) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    // A 50 ms silence delay lets the polling check below see the device close soon. The default is
    // restored at the end, so later tests get the normal delay.
    SoundDevice::setSilenceBeforeClose(50);
    ASSERT_TRUE(SoundDevice::start(22050, 32, 10, false));
    EXPECT_TRUE(SoundDevice::isDeviceOpen());
    // With no sound playing, the device closes after the silence delay while SoundDevice stays
    // started.
    EXPECT_TRUE(tess_test::eventually([] { return !SoundDevice::isDeviceOpen(); }))
        << "nothing sounds: the device closes";
    EXPECT_TRUE(SoundDevice::isStarted()) << "the output itself stays";
    auto sound = std::make_shared<Silence>(22050 * 10); // ten seconds
    // Arguments as used across these tests: -1 for any free channel, the source, no tag, no loop,
    // and true for an effect sound.
    int const h = SoundDevice::mixer().play(-1, sound, nullptr, false, true);
    // play reopens the device before it returns, so isDeviceOpen is already true with no waiting.
    EXPECT_TRUE(SoundDevice::isDeviceOpen()) << "open again by the time play answers";
    EXPECT_TRUE(SoundDevice::mixer().isPlaying(h));
    SoundDevice::mixer().stop(h);
    EXPECT_TRUE(tess_test::eventually([] { return !SoundDevice::isDeviceOpen(); }));
    SoundDevice::close();
    EXPECT_FALSE(SoundDevice::isDeviceOpen());
    SoundDevice::setSilenceBeforeClose(SoundDevice::kSilenceBeforeCloseMs);
}

TEST(SoundDevice, NoSoundDeviceAnswersFalseAtOnce) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    // An unknown driver name makes start fail at once, and close is still callable afterwards.
    EXPECT_FALSE(SoundDevice::start(22050, 32, -1, false));
    EXPECT_FALSE(SoundDevice::isStarted());
    SoundDevice::close();
}

// ---- requests carried to the main thread

namespace {

class SoundRequestTest : public ::testing::Test {
protected:
    // Reopens the queue so each test posts to an open queue, even after a test that closed it.
    void SetUp() override { MainQueue::instance().reopen(); }
    // Serves leftover requests so their callbacks run, then reopens the queue for the next test.
    void TearDown() override {
        MainQueue::instance().serve();
        MainQueue::instance().reopen();
    }
};

} // namespace

// wait(0) polls the semaphore without blocking. Perform sees it unsignalled and release sees it
// signalled, which shows the order: perform, then signal, then release.
TEST_F(SoundRequestTest, ARequestPerformsThenSignalsThenReleases) {
    host::Semaphore semaphore(1, 0);
    std::vector<std::string> steps;
    SoundRequest::post(
        this, &semaphore, [&] { steps.push_back(semaphore.wait(0) ? "signalled" : "perform"); },
        [&] { steps.push_back(semaphore.wait(0) ? "release after signal" : "release"); });
    EXPECT_TRUE(steps.empty());
    // serve runs the posted request on this thread and answers how many it handled, here the
    // single one.
    EXPECT_EQ(MainQueue::instance().serve(), 1);
    EXPECT_EQ(steps, (std::vector<std::string>{"perform", "release after signal"}));
}

TEST_F(SoundRequestTest, ADroppedRequestSignalsAndReleasesWithoutPerforming) {
    host::Semaphore semaphore(1, 0);
    int performed = 0, released = 0;
    auto perform = [&] { ++performed; };
    auto release = [&] { ++released; };
    SoundRequest::post(this, &semaphore, perform, release);
    // Purging this owner's requests drops the request, yet the semaphore is still signalled and
    // release still runs. Perform never runs.
    MainQueue::instance().purge(this);
    EXPECT_TRUE(semaphore.wait(0));
    MainQueue::instance().close();
    // Posting to a closed queue answers false, and the request is still signalled and released on
    // the spot.
    EXPECT_FALSE(SoundRequest::post(this, &semaphore, perform, release));
    EXPECT_TRUE(semaphore.wait(0));
    EXPECT_EQ(performed, 0);
    EXPECT_EQ(released, 2);
    // Without a semaphore, release still runs: the count goes from 2 to 3.
    SoundRequest::post(this, nullptr, perform, release); // no semaphore: nothing to signal
    EXPECT_EQ(released, 3);
}
