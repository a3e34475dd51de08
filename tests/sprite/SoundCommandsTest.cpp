// The canvas's sound commands over clips that record what they are asked.
#include "sprite/GameCanvas.h"

#include "core/ObjectArray.h"
#include "core/Ref.h"
#include "tests/support/Gate.h"
#include "window/AudioClip.h"
#include "window/ImageArray.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// Counts each command instead of making sound. The counters are atomic because the two-thread test
// calls fade from both threads at once.
class RecordingClip : public window::AudioClip {
public:
    void play() override { ++plays; }
    void loop() override { ++loops; }
    void stop() override { ++stops; }
    void fade(int, int, unsigned char) override { ++fades; }
    void bend(float, int) override { ++bends; }
    // The total of all commands received.
    int asked() const { return plays + loops + stops + fades + bends; }

    std::atomic<int> plays{0}, loops{0}, stops{0}, fades{0}, bends{0};
};

// Exposes the canvas's fade list and sets its started flag, neither of which the tests can reach
// otherwise.
class SoundCanvas : public sprite::GameCanvas {
public:
    util::Vector& fades() { return fadeList; }
    void markStarted() { started.store(true); }
};

// Five sounds: recording clips at 0, 1 and 3, none at 2 and 4.
class SoundCommandsTest : public testing::Test {
protected:
    // Slots 2 and 4 stay null. Each filled slot gets a reference retained for the array, while
    // m_clips keeps another for the tests.
    SoundCommandsTest() {
        lang::ObjectArray sounds(5);
        for (int i : {0, 1, 3}) {
            m_clips[i] = lang::adoptRef(new RecordingClip);
            sounds[i] = lang::retainRef(m_clips[i].get()).detach();
        }
        window::ImageArray images(0);
        // No images; only the sound array matters here.
        m_canvas->setImages(images, sounds);
    }
    RecordingClip& clip(int i) { return *m_clips[i]; }

    lang::Ref<RecordingClip> m_clips[5];
    lang::Ref<SoundCanvas> m_canvas = lang::adoptRef(new SoundCanvas);
};

TEST_F(SoundCommandsTest, SwitchGatesPlayAndLoopButNotStop) {
    // Sound starts on, so play and loop reach the clip, both by index and by pointer.
    m_canvas->playSound(3);
    m_canvas->loopSound(&clip(3));
    EXPECT_EQ(clip(3).plays, 1);
    EXPECT_EQ(clip(3).loops, 1);

    // Switching off stops every clip present. After that, play and loop are ignored, while stop,
    // fade and bend still reach the clip.
    m_canvas->enableSound(0);
    for (int i : {0, 1, 3})
        EXPECT_EQ(clip(i).stops, 1) << i;
    m_canvas->playSound(3);
    m_canvas->playSound(&clip(3));
    m_canvas->loopSound(3);
    EXPECT_EQ(clip(3).plays, 1);
    EXPECT_EQ(clip(3).loops, 1);
    m_canvas->stopSound(3);
    EXPECT_EQ(clip(3).stops, 2);
    m_canvas->fadeSound(3, 0, 4, 0);
    m_canvas->bendSound(3, 2.0f, 4);
    EXPECT_EQ(clip(3).fades, 1) << "fades are not gated by the switch";
    EXPECT_EQ(clip(3).bends, 1);

    // Switching back on starts nothing and stops nothing.
    m_canvas->enableSound(1);
    for (int i : {0, 1, 3}) {
        EXPECT_EQ(clip(i).plays + clip(i).loops, i == 3 ? 2 : 0) << "enabling starts nothing";
        EXPECT_EQ(clip(i).stops, i == 3 ? 2 : 1);
    }
}

TEST_F(SoundCommandsTest, IndexOutsideAndNullClipDoNothing) {
    using Command = std::function<void(sprite::GameCanvas&, int)>;
    Command const commands[] = {
        [](sprite::GameCanvas& c, int i) { c.playSound(i); },
        [](sprite::GameCanvas& c, int i) { c.loopSound(i); },
        [](sprite::GameCanvas& c, int i) { c.stopSound(i); },
        [](sprite::GameCanvas& c, int i) { c.fadeSound(i, 10, 3, 1); },
        [](sprite::GameCanvas& c, int i) { c.bendSound(i, 0.5f, 3); },
    };
    for (auto const& command : commands)
        for (int i : {-1, 5, 4, 2, INT_MIN, INT_MAX})
            command(*m_canvas, i);
    window::AudioClip* none = nullptr;
    m_canvas->playSound(none);
    m_canvas->loopSound(none);
    m_canvas->stopSound(none);
    m_canvas->fadeSound(none, 10, 3, 1);
    m_canvas->bendSound(none, 0.5f, 3);
    for (int i : {0, 1, 3})
        EXPECT_EQ(clip(i).asked(), 0) << i;
    EXPECT_EQ(m_canvas->fades().size(), 0);
}

TEST_F(SoundCommandsTest, FadeListHoldsAClipOnce) {
    // Fading and bending both put a clip on the fade list, once per clip and in order of first
    // use: clip 3, then clip 1.
    m_canvas->fadeSound(3, 0, 10, 0);
    m_canvas->fadeSound(3, 0, 10, 0);
    m_canvas->bendSound(&clip(3), 1.5f, 10);
    m_canvas->bendSound(1, 1.5f, 10);
    EXPECT_EQ(clip(3).fades, 2);
    EXPECT_EQ(clip(3).bends, 1);
    ASSERT_EQ(m_canvas->fades().size(), 2);
    EXPECT_EQ(m_canvas->fades().elementAt(0), &clip(3));
    EXPECT_EQ(m_canvas->fades().elementAt(1), &clip(1));
}

TEST_F(SoundCommandsTest, FadeFromTwoThreadsAtOnceListsTheClipOnce) {
    for (int round = 0; round < 200; ++round) {
        m_canvas->fades().removeAllElements();
        // The gate holds both threads until it opens, so the two fade calls race on the list. Over
        // 200 rounds, a doubled entry is likely to show.
        tess_test::Gate go;
        auto fade = [&] {
            go.pass();
            m_canvas->fadeSound(&clip(0), 0, 5, 0);
        };
        std::thread a(fade), b(fade);
        go.open();
        a.join();
        b.join();
        ASSERT_EQ(m_canvas->fades().size(), 1) << "round " << round;
    }
}

TEST_F(SoundCommandsTest, KeySTogglesTheSwitchOnceStarted) {
    // Before the canvas is marked started, the s key is refused and the switch stays on. After
    // that, s and S toggle the switch, turning it off stops the clips, and other keys are refused.
    EXPECT_FALSE(m_canvas->keyDown(nullptr, 's'));
    EXPECT_EQ(m_canvas->getSoundOn(), 1);
    m_canvas->markStarted();
    EXPECT_TRUE(m_canvas->keyDown(nullptr, 's'));
    EXPECT_EQ(m_canvas->getSoundOn(), 0);
    EXPECT_EQ(clip(3).stops, 1);
    EXPECT_TRUE(m_canvas->keyDown(nullptr, 'S'));
    EXPECT_EQ(m_canvas->getSoundOn(), 1);
    EXPECT_FALSE(m_canvas->keyDown(nullptr, 'x'));
    EXPECT_EQ(m_canvas->getSoundOn(), 1);
}

} // namespace
