/*
 * Drives window::AudioClip against a mixer that has no device: each test renders mixer output by
 * hand and serves the main queue itself, so playback moves only when a test tells it to. Requests
 * such as play, loop, pause and stop are posted to the MainQueue and take effect only when it is
 * served, whereas fades and bends step forward only through nextFrame. The fixture writes a ramp
 * WAV whose frame k holds 10k, which lets a test read back playback position and volume as exact
 * sample values, and it also writes a small music module. The last tests run outside the fixture
 * to check real SDL start-up, the class's names and an event constant.
 */
#include "window/AudioClip.h"

#include "core/ResourceFile.h"
#include "core/TRelease.h"
#include "host/MainQueue.h"
#include "host/SoundDevice.h"
#include "tests/support/ScopedResourceStore.h"
#include "tests/support/SoundFixtures.h"
#include "window/WexoEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

using host::MainQueue;
using lang::TRelease;
using testing_sound::makeWav;
using testing_sound::ramp;
using window::AudioClip;

namespace {

// Length of the ramp sample. Tests that have to run past its end or into its second round are
// sized from this value.
constexpr int kSampleFrames = 400;

// Sound output without a device: the tests render the mixer by hand, so every sound moves
// only when they say so. Requests are carried out when the test serves the main queue.
class AudioClipTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The queue is reopened on each start because some tests close it, and requests left from
        // an earlier test must not carry over.
        MainQueue::instance().reopen();
        ASSERT_TRUE(host::SoundDevice::startWithoutDevice(22050, 32));
        ASSERT_TRUE(AudioClip::initialize(nullptr, -1, 0));
        samplePath = folder.path("ramp.wav");
        ASSERT_TRUE(
            testing_sound::writeFile(samplePath, makeWav(ramp(kSampleFrames, 10), 1, 22050)));
        modulePath = folder.path("song.mod");
        ASSERT_TRUE(testing_sound::writeFile(modulePath, testing_sound::makeModule()));
    }
    void TearDown() override {
        // Requests still pending are carried out before sound is shut down, so each posted request
        // gives back the reference it holds on its clip.
        serve();
        AudioClip::deinitialize();
        MainQueue::instance().reopen();
    }

    static void serve() { MainQueue::instance().serve(); }

    // The mixer writes interleaved pairs, so the buffer is twice the frame count and out[2 * k] is
    // the first sample of frame k.
    static std::vector<int16_t> render(int frames) {
        std::vector<int16_t> out(size_t(frames) * 2);
        host::SoundDevice::mixer().render(out.data(), frames);
        return out;
    }

    static int peak(std::vector<int16_t> const& samples) {
        int best = 0;
        // Converted to int before taking the absolute value, so -32768 does not overflow.
        for (int16_t s : samples)
            best = std::max(best, std::abs(int(s)));
        return best;
    }

    // A new clip with the ramp sample loaded.
    AudioClip* loadedSample() {
        AudioClip* clip = new AudioClip;
        EXPECT_TRUE(clip->load(lang::String(samplePath.c_str()), AudioClip::kSample));
        return clip;
    }

    // A new clip that plays the ramp sample.
    AudioClip* playingSample() {
        AudioClip* clip = loadedSample();
        clip->play();
        // play only posts a request; the clip is playing only after the queue has been served.
        serve();
        EXPECT_TRUE(clip->getStatus());
        return clip;
    }

    TempFolder folder;
    std::string samplePath;
    std::string modulePath;
};

// Volumes after each frame of a fade, and the answers of nextFrame.
struct FadeCase {
    // -1 leaves the clip's volume untouched, so the fade starts from the clip's own default.
    int from; // -1: never set
    int target;
    int frames;
    std::vector<int> volumes;
};

} // namespace

TEST_F(AudioClipTest, FadesMoveTheVolumeFrameByFrameCarryingTheFraction) {
    // Each step adds (target - start) / frames while keeping the fraction, and the volume shown is
    // the truncated value: 0 to 10 in 4 steps is 2.5, 5, 7.5, 10, which reads as 2, 5, 7, 10. From
    // 255 to 55 the steps are 50 each. A target of 300 is clamped to 255, giving steps of 27.5,
    // which reads as 227 and then 255.
    std::vector<FadeCase> cases = {
        {200, 100, 4, {175, 150, 125, 100}},
        {0, 10, 4, {2, 5, 7, 10}},
        // A clip never set sounds at full volume, so the fade starts there.
        {-1, 55, 4, {205, 155, 105, 55}},
        // Targets outside 0 to 255 are brought within it.
        {200, 300, 2, {227, 255}},
        {10, -40, 2, {5, 0}},
    };
    for (FadeCase const& c : cases) {
        TRelease<AudioClip> clip(new AudioClip);
        if (c.from != -1)
            clip->setVolumeAbsolute(c.from);
        clip->fade(c.target, c.frames, 0);
        std::vector<int> volumes;
        std::vector<bool> answers;
        for (int i = 0; i < c.frames; ++i) {
            answers.push_back(clip->nextFrame(i));
            volumes.push_back(clip->getVolume());
        }
        EXPECT_EQ(volumes, c.volumes) << "from " << c.from << " to " << c.target;
        // nextFrame reports true while the fade still has frames to go and false on its last
        // frame, and it keeps reporting false after that.
        std::vector<bool> expected(size_t(c.frames), true);
        expected.back() = false;
        EXPECT_EQ(answers, expected);
        EXPECT_FALSE(clip->nextFrame(0));
    }
}

TEST_F(AudioClipTest, AFadeThatEndsWithAPausePausesThePlayingSound) {
    TRelease<AudioClip> clip(playingSample());
    // The last argument asks for a pause once the fade ends. nextFrame posts the pause only on the
    // final frame, and the mixer pauses only when the queue is served.
    clip->fade(0, 10, 1);
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(clip->nextFrame(i));
    EXPECT_FALSE(MainQueue::instance().hasWork());
    EXPECT_FALSE(clip->nextFrame(9));
    EXPECT_EQ(clip->getVolume(), 0);
    EXPECT_TRUE(MainQueue::instance().hasWork());
    serve();
    EXPECT_TRUE(host::SoundDevice::mixer().isPaused(clip->getChannel()));
}

TEST_F(AudioClipTest, AFadeOfNoFramesSetsTheVolumeAtOnceAndNeverPauses) {
    TRelease<AudioClip> clip(playingSample());
    clip->fade(50, 0, 1);
    EXPECT_EQ(clip->getVolume(), 50);
    EXPECT_FALSE(clip->nextFrame(0));
    EXPECT_FALSE(MainQueue::instance().hasWork());
    // Frame 1 of the ramp is 10, and at volume 50 it becomes 10 * 50 / 255, about 1.96; the
    // tolerance allows the rounding.
    EXPECT_NEAR(render(2)[2], 10 * 50 / 255, 1); // frame 1 of the ramp at volume 50
}

TEST_F(AudioClipTest, BendsMoveThePitchAndEndExactlyOnTheTarget) {
    TRelease<AudioClip> clip(new AudioClip);
    // Starting from pitch 1.0, four frames to 2.0 go up by 0.25 each and end exactly on the
    // target. A bend of zero frames sets the pitch at once.
    clip->bend(2.0f, 4);
    std::vector<float> pitches;
    std::vector<bool> answers;
    for (int i = 0; i < 4; ++i) {
        answers.push_back(clip->nextFrame(i));
        pitches.push_back(clip->getPitch());
    }
    EXPECT_EQ(pitches, (std::vector<float>{1.25f, 1.5f, 1.75f, 2.0f}));
    EXPECT_EQ(answers, (std::vector<bool>{true, true, true, false}));
    clip->bend(0.5f, 0);
    EXPECT_EQ(clip->getPitch(), 0.5f);
}

TEST_F(AudioClipTest, APitchOfZeroOrBelowStillMovesTheSoundForward) {
    for (float pitch : {0.0f, -1.0f}) {
        TRelease<AudioClip> clip(playingSample());
        clip->setPitch(pitch);
        // 1000 frames is far longer than the sample at normal speed, yet the clip is still
        // playing, while the last sample is above the first: the position moves forward, only
        // slowly.
        std::vector<int16_t> out = render(1000);
        EXPECT_TRUE(clip->getStatus()) << pitch;
        EXPECT_GT(out[2 * 999], out[0]) << pitch;
        clip->stop();
        serve();
    }
}

TEST_F(AudioClipTest, APitchOfTwoPlaysTheSampleInHalfTheFrames) {
    TRelease<AudioClip> clip(playingSample());
    clip->setPitch(2.0f);
    // At pitch 2 the 400-frame sample lasts 200 frames, so it is still playing after 195 and
    // finished after 205.
    render(kSampleFrames / 2 - 5);
    EXPECT_TRUE(clip->getStatus());
    render(10);
    EXPECT_FALSE(clip->getStatus());
}

TEST_F(AudioClipTest, StopPostsOnlyWhenThereIsSomethingToStop) {
    TRelease<AudioClip> sample(loadedSample());
    // A sample that was loaded but never played posts no request, whereas a module's stop posts
    // even before the module plays.
    sample->stop();
    EXPECT_FALSE(MainQueue::instance().hasWork());

    TRelease<AudioClip> module(new AudioClip);
    ASSERT_TRUE(module->load(lang::String(modulePath.c_str()), AudioClip::kMusicModule));
    EXPECT_EQ(module->getDefaultFrequency(), 0);
    module->stop(); // a module always posts, even before it plays
    EXPECT_TRUE(MainQueue::instance().hasWork());
    serve();
    module->play();
    serve();
    EXPECT_TRUE(module->getStatus());
    EXPECT_EQ(module->getChannel(), -1); // a module has no channel of its own
    // 4410 frames is 0.2 seconds at 22050 frames per second, enough for the module to reach
    // audible notes.
    EXPECT_GT(peak(render(4410)), 1000);
    module->stop();
    EXPECT_TRUE(MainQueue::instance().hasWork());
    serve();
    EXPECT_FALSE(module->getStatus());
    EXPECT_EQ(peak(render(100)), 0);
}

TEST_F(AudioClipTest, LoopRestartsAFinishedSampleAndKeepsItLooping) {
    TRelease<AudioClip> clip(playingSample());
    // 10 frames past the end, so the one-shot play has finished before loop is asked for.
    render(kSampleFrames + 10);
    EXPECT_FALSE(clip->getStatus());
    clip->loop();
    serve();
    EXPECT_TRUE(clip->getStatus());
    std::vector<int16_t> out = render(3 * kSampleFrames);
    EXPECT_TRUE(clip->getStatus());
    // Frame 400 of this render is frame 0 of the second round, which holds 0, and frame 407 holds
    // 7 x 10.
    EXPECT_EQ(out[2 * kSampleFrames], 0); // round again from the first frame
    EXPECT_EQ(out[2 * (kSampleFrames + 7)], 70);
}

TEST_F(AudioClipTest, LoopResumesAPausedClipWithoutRestarting) {
    TRelease<AudioClip> clip(playingSample());
    render(123);
    clip->pause();
    serve();
    EXPECT_TRUE(clip->getStatus());
    EXPECT_EQ(peak(render(500)), 0);
    clip->loop();
    serve();
    // The clip paused after 123 frames, so resuming gives 1230 and not the 0 that a restart would
    // give.
    EXPECT_EQ(render(1)[0], 1230);
    render(kSampleFrames * 2);
    EXPECT_TRUE(clip->getStatus()); // and it loops from now on
}

TEST_F(AudioClipTest, PlayStartsOverFromTheFirstFrame) {
    TRelease<AudioClip> clip(playingSample());
    clip->setVolumeAbsolute(255);
    render(100);
    clip->play();
    serve();
    // Frame 1 at full volume 255 is the unscaled 10, which shows that play went back to the start.
    EXPECT_EQ(render(2)[2], 10);
}

TEST_F(AudioClipTest, ANameThatFailedToLoadIsNeverTriedAgain) {
    std::string path = folder.path("later.wav");
    TRelease<AudioClip> clip(new AudioClip);
    EXPECT_FALSE(clip->load(lang::String(path.c_str()), AudioClip::kSample));
    EXPECT_TRUE(clip->loadFailed());
    // The file appears afterwards: the clip stays silent all the same.
    ASSERT_TRUE(testing_sound::writeFile(path, makeWav(ramp(100, 1), 1, 22050)));
    // None of these try the name again: once a load has failed the name is marked, so the file
    // that now exists stays unread.
    clip->play();
    clip->loop();
    serve();
    clip->reload();
    EXPECT_FALSE(clip->isLoaded());
    EXPECT_FALSE(clip->getStatus());
    EXPECT_EQ(peak(render(50)), 0);
}

TEST_F(AudioClipTest, AnUnloadedClipReloadsItsNameWhenPlayed) {
    TRelease<AudioClip> clip(loadedSample());
    clip->unload();
    EXPECT_FALSE(clip->isLoaded());
    clip->play();
    serve();
    EXPECT_TRUE(clip->isLoaded());
    EXPECT_TRUE(clip->getStatus());
}

TEST_F(AudioClipTest, LoadingOverAPlayingClipStopsItsSoundFirst) {
    TRelease<AudioClip> clip(playingSample());
    int oldChannel = clip->getChannel();
    std::string other = folder.path("other.wav");
    ASSERT_TRUE(testing_sound::writeFile(other, makeWav(ramp(100, 1), 1, 11025)));
    // Loading a new file stops the old channel at once, without waiting for the queue, and the
    // default frequency follows the new file (11025).
    ASSERT_TRUE(clip->load(lang::String(other.c_str()), AudioClip::kSample));
    EXPECT_FALSE(host::SoundDevice::mixer().isPlaying(oldChannel));
    EXPECT_EQ(peak(render(50)), 0);
    EXPECT_EQ(clip->getDefaultFrequency(), 11025);
    serve(); // the stop posted by the load finds nothing left to stop
    std::vector<unsigned char> wav = makeWav(ramp(100, 2), 1, 22050);
    clip->play();
    serve();
    // Loading from memory over a clip that is playing leaves it stopped and silent.
    ASSERT_TRUE(clip->load(wav.data(), int(wav.size()), AudioClip::kSample));
    EXPECT_FALSE(clip->getStatus());
    EXPECT_EQ(peak(render(50)), 0);
}

TEST_F(AudioClipTest, StreamsPlayTheirFileAndLoop) {
    TRelease<AudioClip> clip(new AudioClip);
    ASSERT_TRUE(clip->load(lang::String(samplePath.c_str()), AudioClip::kStream));
    EXPECT_EQ(clip->getDefaultFrequency(), 22050);
    clip->loop();
    serve();
    std::vector<int16_t> out = render(kSampleFrames + 5);
    // Frame 3 is 30 in the first pass and again at frame 403, so the stream went back to frame 0
    // after 400 frames.
    EXPECT_EQ(out[2 * 3], 30);
    EXPECT_EQ(out[2 * (kSampleFrames + 3)], 30);
    EXPECT_TRUE(clip->getStatus());
    clip->stop();
    serve();
    EXPECT_FALSE(clip->getStatus());
}

TEST_F(AudioClipTest, TheMasterVolumeTurnsDownSamplesButNotMusic) {
    TRelease<AudioClip> clip(playingSample());
    AudioClip::setMasterVolume(0);
    EXPECT_EQ(peak(render(100)), 0);
    TRelease<AudioClip> module(new AudioClip);
    ASSERT_TRUE(module->load(lang::String(modulePath.c_str()), AudioClip::kMusicModule));
    module->play();
    serve();
    EXPECT_GT(peak(render(4410)), 1000);
    // The master volume is shared by all clips and stays in place after the test, so it is set
    // back to full here.
    AudioClip::setMasterVolume(255);
}

TEST_F(AudioClipTest, ResourceStoreNamesLoadNothingWithoutAStore) {
    TRelease<AudioClip> clip(new AudioClip);
    EXPECT_FALSE(clip->load(lang::String("+sound0"), AudioClip::kSample));
    EXPECT_TRUE(clip->loadFailed());
}

TEST_F(AudioClipTest, ResourceStoreNamesLoadTheStoreItem) {
    // The file sits in a FILE folder under the store root, and "+beep.wav" finds it there. A
    // missing "+" name fails and is marked as failed, just like a missing path.
    std::filesystem::create_directories(folder.path("named/FILE"));
    ASSERT_TRUE(testing_sound::writeFile(folder.path("named/FILE/beep.wav"),
                                         makeWav(ramp(kSampleFrames, 10), 1, 22050)));
    ScopedResourceStore store(folder.path().string());
    lang::setResourceDLL(lang::String("Jigsaw.dll"));
    TRelease<AudioClip> clip(new AudioClip);
    EXPECT_TRUE(clip->load(lang::String("+beep.wav"), AudioClip::kSample));
    EXPECT_FALSE(clip->loadFailed());
    TRelease<AudioClip> missing(new AudioClip);
    EXPECT_FALSE(missing->load(lang::String("+nothing.wav"), AudioClip::kSample));
    EXPECT_TRUE(missing->loadFailed());
}

TEST_F(AudioClipTest, AWorkersRequestWaitsBrieflyAndHoldsTheClipUntilCarriedOut) {
    TRelease<AudioClip> clip(loadedSample());
    // The main thread serves nothing while the worker posts: the worker must not hang.
    std::thread worker([&] { clip->play(); });
    worker.join();
    EXPECT_EQ(clip->refCount(), 2); // the request's reference
    serve();
    EXPECT_EQ(clip->refCount(), 1);
    EXPECT_TRUE(clip->getStatus());
}

TEST_F(AudioClipTest, FadesSteppedOnAnotherThreadShareTheClipSafelyWithTheMainThread) {
    // Run under ThreadSanitizer: fades and bends are started on one thread (here the main
    // thread, which also plays the clip) and stepped on another, the canvas's render thread.
    TRelease<AudioClip> clip(playingSample());
    clip->setVolumeAbsolute(100);
    std::atomic<bool> done{false};
    std::thread renderThread([&] {
        for (int frame = 0; !done.load(); ++frame)
            clip->nextFrame(frame);
    });
    for (int round = 0; round < 200; ++round) {
        // On the last round, 199, the fade aims at 199 % 256 = 199 and the bend at 1 + 199 % 3 =
        // 2. Running nextFrame until the end therefore leaves exactly 199 and 2.0.
        clip->fade(round % 256, 3, 0);
        clip->bend(1.0f + float(round % 3), 3);
        clip->loop();
        serve();
        render(8);
        EXPECT_GE(clip->getVolume(), 0);
        EXPECT_GT(clip->getPitch(), 0.0f);
    }
    done.store(true);
    renderThread.join();
    while (clip->nextFrame(0)) {
    }
    EXPECT_EQ(clip->getVolume(), 199);
    EXPECT_EQ(clip->getPitch(), 2.0f);
}

TEST_F(AudioClipTest, RequestsDroppedByAClosingQueueReleaseTheClipWithoutPlaying) {
    TRelease<AudioClip> clip(loadedSample());
    clip->play();
    EXPECT_EQ(clip->refCount(), 2);
    // Closing the queue drops the pending play and gives back its reference; loop after the close
    // is refused without taking one.
    MainQueue::instance().close();
    EXPECT_EQ(clip->refCount(), 1);
    clip->loop(); // refused at once
    EXPECT_EQ(clip->refCount(), 1);
    EXPECT_FALSE(clip->getStatus());
}

TEST_F(AudioClipTest, AClipReleasedWhilePlayingStopsItsSound) {
    AudioClip* clip = playingSample();
    int channel = clip->getChannel();
    // Releasing the last reference stops the channel at once, with no request left in the queue.
    clip->release();
    EXPECT_FALSE(host::SoundDevice::mixer().isPlaying(channel));
    EXPECT_EQ(peak(render(50)), 0);
}

TEST_F(AudioClipTest, WithoutSoundEveryLoadAndRequestDoesNothing) {
    AudioClip::deinitialize();
    EXPECT_FALSE(AudioClip::isInitialized());
    TRelease<AudioClip> clip(new AudioClip);
    EXPECT_FALSE(clip->load(lang::String(samplePath.c_str()), AudioClip::kSample));
    std::vector<unsigned char> wav = makeWav(ramp(100, 1), 1, 22050);
    EXPECT_FALSE(clip->load(wav.data(), int(wav.size()), AudioClip::kSample));
    clip->play();
    clip->loop();
    clip->pause();
    clip->setVolumeAbsolute(10);
    clip->setPitch(2.0f);
    serve();
    EXPECT_FALSE(clip->isLoaded());
    EXPECT_FALSE(clip->getStatus());
    // The volume set while there is no sound is kept on the clip even though no load or request
    // has any effect.
    EXPECT_EQ(clip->getVolume(), 10); // kept for when it can apply
}

TEST(AudioClipOutput, HeadlessOutputStartsOnTheDummyDriverAndPlays) {
    // SDL's dummy driver lets real output start with no sound hardware, and a second initialize
    // still reports success.
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    MainQueue::instance().reopen();
    ASSERT_TRUE(AudioClip::initialize(nullptr, 100, 0));
    EXPECT_TRUE(AudioClip::initialize(nullptr, 100, 0));
    TempFolder folder;
    std::string path = folder.path("beep.wav");
    ASSERT_TRUE(testing_sound::writeFile(path, makeWav(ramp(22050, 1), 1, 22050)));
    {
        TRelease<AudioClip> clip(new AudioClip);
        ASSERT_TRUE(clip->load(lang::String(path.c_str()), AudioClip::kSample));
        clip->play();
        MainQueue::instance().serve();
        EXPECT_TRUE(clip->getStatus());
    }
    // This test is outside the fixture, so it shuts sound down itself.
    AudioClip::deinitialize();
    EXPECT_FALSE(AudioClip::isInitialized());
}

TEST(AudioClipOutput, AMachineWithoutSoundRunsSilent) {
    // A driver name SDL does not know makes initialize fail; after that, loads fail and requests
    // change nothing.
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    MainQueue::instance().reopen();
    EXPECT_FALSE(AudioClip::initialize(nullptr, -1, 0));
    TRelease<AudioClip> clip(new AudioClip);
    EXPECT_FALSE(clip->load(lang::String("/nonexistent.wav"), AudioClip::kSample));
    clip->play();
    MainQueue::instance().serve();
    EXPECT_FALSE(clip->getStatus());
}

TEST(AudioClipClass, AnswersItsNames) {
    TRelease<AudioClip> clip(new AudioClip);
    EXPECT_STREQ(clip->classname(), "AudioClip");
    EXPECT_TRUE(clip->typeof("AudioClip"));
    EXPECT_TRUE(clip->typeof("Object"));
    EXPECT_FALSE(clip->typeof("Image"));
    EXPECT_EQ(window::kEventClassWexo, 0x5765786FUL);
}
