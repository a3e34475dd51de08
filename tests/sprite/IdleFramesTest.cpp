// The render loop while nothing moves: it sleeps until something changes or timed work falls
// due, and runs frame by frame again while anything glides, fades or animates. Frames are
// counted on clocks that move only when the test says so.

#include "core/Lock.h"
#include "core/Ref.h"
#include "host/Clock.h"
#include "host/MainQueue.h"
#include "host/TestClock.h"
#include "sprite/AnimateSprite.h"
#include "sprite/CanvasLock.h"
#include "sprite/FrameLoop.h"
#include "sprite/MoreFrames.h"
#include "sprite/NumberSprite.h"
#include "sprite/Sprite.h"
#include "tests/sprite/CanvasFixtures.h"
#include "tests/sprite/SpriteFixtures.h"
#include "tests/support/ClockStepper.h"
#include "tests/support/Gate.h"
#include "tests/support/ManualFrameClock.h"
#include "window/AudioClip.h"
#include "window/Event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using canvas_test::CanvasHarness;
using lang::Ref;
using sprite::FrameLoop;

namespace {

Ref<sprite::AnimateSprite> animated(int x, int y) {
    auto s =
        lang::adoptRef(new sprite::AnimateSprite(canvas_test::edgedImage(20, 20, 0x80C040), 1, 1));
    s->setPosition(x, y);
    return s;
}

// A strip of four 10 x 10 cells, stepping one cell a frame without end.
Ref<sprite::AnimateSprite> spinner(int x, int y) {
    auto s =
        lang::adoptRef(new sprite::AnimateSprite(canvas_test::edgedImage(40, 10, 0x4060A0), 4, 1));
    s->setPosition(x, y);
    s->setFrameStep(1, 1);
    return s;
}

// Whether one tick of s asks for another frame.
bool asksAfterTick(sprite::SpriteBase& s, int tick) {
    sprite::MoreFrames::Collector more;
    sprite_test::tick(s, tick);
    return more.asked();
}

// ---- what each sprite says while it has work of its own

TEST(MoreFrames, ASpriteAsksWhileItMovesByItselfAndStopsWhenItIsDone) {
    struct Case {
        char const* name;
        std::function<Ref<sprite::SpriteBase>()> make;
        int asking; // ticks that ask for one more frame; every later one asks nothing
    };
    Case const cases[] = {
        {"still", [] { return Ref<sprite::SpriteBase>(animated(0, 0)); }, 0},
        {"a glide of 5 steps",
         [] {
             auto s = animated(0, 0);
             s->setDestination(50, 0, 5);
             return Ref<sprite::SpriteBase>(s);
         },
         4},
        {"a fade of 4 steps",
         [] {
             auto s = animated(0, 0);
             s->setAlphaDestination(0, 4, 0);
             return Ref<sprite::SpriteBase>(s);
         },
         3},
        {"a run of 3 cells played once",
         [] {
             auto s = lang::adoptRef(
                 new sprite::AnimateSprite(canvas_test::edgedImage(30, 10, 0x4060A0), 3, 1));
             s->setFrameStep(1, 0);
             return Ref<sprite::SpriteBase>(s);
         },
         2},
        {"a paused glide",
         [] {
             auto s = animated(0, 0);
             s->setDestination(50, 0, 5);
             s->setPaused(1);
             return Ref<sprite::SpriteBase>(s);
         },
         0},
        {"a number counting up to 3",
         [] {
             auto n = lang::adoptRef(new sprite::NumberSprite(0));
             n->setNumber(0);
             n->countTo(3);
             return Ref<sprite::SpriteBase>(n);
         },
         2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<sprite::SpriteBase> s = c.make();
        for (int tick = 0; tick < c.asking + 3; ++tick)
            EXPECT_EQ(asksAfterTick(*s, tick), tick < c.asking) << "tick " << tick;
    }
}

TEST(MoreFrames, AnEndNotificationAsksForOneMoreFrame) {
    struct Receiver : window::Receiver {
        bool action(window::Event*) override { return true; }
    } receiver;
    auto s = animated(0, 0);
    s->setDestination(10, 0, 1);
    s->setNotify(&receiver, nullptr);
    // The receiver may have set off a sprite that ticked before this one.
    EXPECT_TRUE(asksAfterTick(*s, 0));
    EXPECT_FALSE(asksAfterTick(*s, 1));
}

TEST(MoreFrames, AnInnerCollectionPassesItsAskOutward) {
    sprite::MoreFrames::Collector outer;
    {
        sprite::MoreFrames::Collector inner;
        sprite::MoreFrames::ask();
        EXPECT_TRUE(inner.asked());
    }
    EXPECT_TRUE(outer.asked());
    sprite::MoreFrames::Collector fresh;
    EXPECT_FALSE(fresh.asked());
}

// ---- the loop pass by pass on this thread, on a clock that jumps over its sleeps

class LoopPasses : public ::testing::Test {
protected:
    LoopPasses() {
        clock.setJumps(true);
        h.canvas().setFillDirty(true);
    }

    // Runs passes until the clock reads `until`; answers the clock reading at which each began.
    std::vector<int64_t> runUntil(FrameLoop& loop, int64_t until,
                                  std::function<void()> const& afterPass = {}) {
        std::vector<int64_t> starts;
        while (clock.now() < until) {
            starts.push_back(clock.now());
            loop.pass();
            if (afterPass)
                afterPass();
        }
        return starts;
    }

    static std::string gaps(std::vector<int64_t> const& starts) {
        std::string out;
        for (size_t i = 1; i < starts.size(); ++i)
            out += (i > 1 ? " " : "") + std::to_string(starts[i] - starts[i - 1]);
        return out;
    }

    tess_test::ManualFrameClock clock{1000};
    CanvasHarness h;
};

TEST_F(LoopPasses, AStillSceneIsDrawnOnceAndThenTickedOnceASecond) {
    h.put(1, canvas_test::pictureSprite(canvas_test::edgedImage(30, 30, 0x808080), 5, 5));
    FrameLoop loop(h.canvas(), clock);
    loop.begin();
    std::vector<int64_t> const starts = runUntil(loop, 11000);
    // The first frame draws the sprite; then one frame a second, in case something reached
    // the scene without waking the loop.
    EXPECT_EQ(gaps(starts), "1000 1000 1000 1000 1000 1000 1000 1000 1000");
    EXPECT_EQ(h.canvas().safeUpdates.load(), 1) << "nothing was drawn after the first frame";
    EXPECT_TRUE(h.showsScene("still"));
}

TEST_F(LoopPasses, GlidesAndFadesRunFrameByFrameAndTheLoopSleepsWhenTheyEnd) {
    struct Case {
        char const* name;
        std::function<void(sprite::AnimateSprite&)> start;
        int steps;
    };
    Case const cases[] = {
        {"glide", [](sprite::AnimateSprite& s) { s.setDestination(110, 40, 10); }, 10},
        {"fade", [](sprite::AnimateSprite& s) { s.setAlphaDestination(0, 8, 0); }, 8},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasHarness harness;
        harness.canvas().setFillDirty(true);
        auto s = animated(10, 40);
        harness.put(1, s.get());
        FrameLoop loop(harness.canvas(), clock);
        loop.begin();
        int64_t const start = clock.now();
        runUntil(loop, start + 2000); // drawn, then asleep
        c.start(*s);
        int const drawsBefore = harness.canvas().safeUpdates.load();
        std::vector<std::string> looks;
        std::vector<int64_t> const starts = runUntil(loop, clock.now() + 3000, [&] {
            looks.push_back(std::to_string(s->getX()) + "/" + std::to_string(s->getAlpha()));
        });
        // Every step in a frame of its own, 40 ms apart and each drawn; after the last the loop
        // sleeps.
        std::string expected;
        for (int i = 1; i < c.steps; ++i)
            expected += std::string(i > 1 ? " " : "") + "40";
        EXPECT_EQ(gaps(starts).substr(0, expected.size() + 5), expected + " 1000");
        EXPECT_EQ(harness.canvas().safeUpdates.load() - drawsBefore, c.steps);
        for (size_t i = 1; i < size_t(c.steps); ++i)
            EXPECT_NE(looks[i], looks[i - 1]) << "step " << i << " changed the sprite";
        EXPECT_TRUE(harness.showsScene(std::string("after the ") + c.name));
    }
}

TEST_F(LoopPasses, PausedAnimationsLetTheLoopSleepAndResumeFrameByFrame) {
    auto s = spinner(20, 20);
    h.put(1, s.get());
    FrameLoop loop(h.canvas(), clock);
    loop.begin();
    int64_t const start = clock.now();
    std::vector<int64_t> running = runUntil(loop, start + 400);
    EXPECT_EQ(gaps(running), "40 40 40 40 40 40 40 40 40");

    h.canvas().setAnimateSpritesPaused(1);
    int const frameWhenPaused = s->getFrame();
    std::vector<int64_t> const paused = runUntil(loop, clock.now() + 3000);
    EXPECT_LE(paused.size(), 5u) << gaps(paused);
    EXPECT_EQ(s->getFrame(), frameWhenPaused);

    h.canvas().setAnimateSpritesPaused(0);
    std::vector<int> frames;
    std::vector<int64_t> const resumed =
        runUntil(loop, clock.now() + 160, [&] { frames.push_back(s->getFrame()); });
    EXPECT_EQ(gaps(resumed), "40 40 40");
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0], (frameWhenPaused + 1) % 4);
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_EQ(frames[i], (frames[i - 1] + 1) % 4) << "one cell a frame";
}

// A canvas whose timed work falls due when the test says.
class TimedCanvas : public canvas_test::TestCanvas {
public:
    int64_t nextTimedWork() override { return due; }
    int64_t due = host::Clock::kNever;
};

TEST(LoopTimedWork, TheLoopSleepsUntilTimedWorkFallsDueAndNoLongerThanASecond) {
    struct Case {
        char const* name;
        int64_t due; // after the first frame's start, or the next frame
        std::string gaps;
    };
    Case const cases[] = {
        {"due in 250 ms", 250, "250"},
        {"due at once", 0, "40"},
        {"the next frame", sprite::GameCanvas::kNextFrame, "40"},
        {"due in 3 s", 3000, "1000"},
        {"nothing due", host::Clock::kNever, "1000"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        tess_test::ManualFrameClock clock(5000);
        clock.setJumps(true);
        auto canvas = lang::adoptRef(new TimedCanvas);
        canvas->due = c.due == host::Clock::kNever || c.due == sprite::GameCanvas::kNextFrame
                          ? c.due
                          : 5000 + c.due;
        FrameLoop loop(*canvas, clock);
        loop.begin();
        FrameLoop::Pass const first = loop.pass();
        EXPECT_EQ(std::to_string(clock.now() - 5000), c.gaps);
        EXPECT_EQ(first.idle, c.gaps != "40");
    }
}

TEST(LoopTimedWork, AChangeWithinAFramePeriodKeepsThePeriodAndALaterOneHasAFrameAtOnce) {
    for (int64_t changeAfter : {10, 39, 40, 300}) {
        SCOPED_TRACE(changeAfter);
        tess_test::ManualFrameClock clock(5000);
        clock.setJumps(true);
        auto canvas = lang::adoptRef(new TimedCanvas);
        bool changed = false;
        clock.onWait = [&](int64_t) {
            if (changed)
                return;
            changed = true;
            clock.advanceTo(5000 + changeAfter);
            canvas->wakeFrames(); // as a release of the canvas lock by another thread does
        };
        FrameLoop loop(*canvas, clock);
        loop.begin();
        FrameLoop::Pass const pass = loop.pass();
        EXPECT_TRUE(pass.idle);
        EXPECT_EQ(clock.now(), 5000 + std::max<int64_t>(40, changeAfter)) << "the next frame";
    }
}

// ---- the render thread itself, on the program's clock replaced by a test clock

constexpr auto kRealBound = std::chrono::seconds(20);

class SleepingRenderThread : public ::testing::Test {
protected:
    void SetUp() override {
        host::MainQueue::instance().reopen();
        h.canvas().setFillDirty(true);
        picture = canvas_test::pictureSprite(canvas_test::edgedImage(30, 30, 0x808080), 10, 10);
        h.put(1, picture.get());
        h.canvas().onProcessEvent = [this](window::Event* e) {
            if (!e)
                return;
            sprite::CanvasLock lock(h.canvas());
            picture->setPosition(e->x, 10);
        };
    }
    void TearDown() override {
        // A frame may be waiting for its deadline on the test clock: keep it moving.
        tess_test::Gate stopped;
        std::thread mover([&] {
            while (!stopped.pass(std::chrono::milliseconds(1)))
                clock.advance(40);
        });
        h.canvas().stop();
        stopped.open();
        mover.join();
        host::MainQueue::instance().serve();
    }

    // Whether the input and render threads are both parked on the clock, having seen its
    // reading, with the scene quiet and drawn.
    bool asleep() {
        return h.canvas().quietUntil() != sprite::GameCanvas::kNextFrame &&
               !h.canvas().isRedrawPending() && clock.awaitWaiters(2, 1);
    }
    // Moves the clock `step` ms at a time, each once both threads are parked, serving the
    // main queue (the render thread's redraws), until done() or `most` ms have passed;
    // answers the ms it took.
    int64_t stepUntil(std::function<bool()> const& done, int64_t most, int64_t step = 1) {
        int64_t const start = clock.now();
        auto const limit = std::chrono::steady_clock::now() + kRealBound;
        while (!done() && std::chrono::steady_clock::now() < limit) {
            host::MainQueue::instance().serve();
            // Asked again once both are parked: what they did before parking is done.
            if (!clock.awaitWaiters(2, 1) || done())
                continue;
            if (clock.now() - start >= most)
                break;
            clock.advance(step);
        }
        host::MainQueue::instance().serve();
        return clock.now() - start;
    }
    // Serves the main queue until done(), without moving the clock (bounded in real time).
    bool serveUntil(std::function<bool()> const& done) {
        auto const limit = std::chrono::steady_clock::now() + kRealBound;
        while (!done() && std::chrono::steady_clock::now() < limit) {
            host::MainQueue::instance().serve();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // Steps the clock until the loop sleeps with nothing moving (at most 2 s of it). A frame
    // that found its own redraw already being drawn sleeps to the next frame's deadline instead,
    // a sleep that only the clock ends, and looks the same from here once that redraw is done:
    // one frame period more ends it, and the frame after it, with nothing to draw, goes to the
    // sleep that nothing moving gives.
    bool settle() {
        stepUntil([this] { return asleep(); }, 2000, 10);
        if (!asleep())
            return false;
        clock.advance(h.canvas().getFrameDelay());
        stepUntil([this] { return asleep(); }, 0);
        return asleep();
    }

    host::TestClock clock{1000};
    CanvasHarness h;
    Ref<sprite::Sprite> picture;
};

TEST_F(SleepingRenderThread, APressWhileItSleepsIsDrawnAtOnce) {
    h.canvas().start();
    // The first frames draw the picture; then nothing moves, and the loop sleeps, by now
    // for longer than a frame.
    ASSERT_TRUE(settle());
    stepUntil([] { return false; }, 300, 10);
    ASSERT_TRUE(settle());
    int const draws = h.canvas().safeUpdates.load();
    int64_t const pressedAt = clock.now();
    auto press = lang::adoptRef(new window::Event(nullptr, window::Event::kMouseDown, nullptr));
    press->x = 120;
    ASSERT_TRUE(h.canvas().mouseDown(press.get(), 120, 10));
    EXPECT_TRUE(serveUntil([&] { return h.canvas().safeUpdates.load() > draws; }))
        << "the press was drawn";
    EXPECT_EQ(clock.now(), pressedAt) << "without the clock moving";
    EXPECT_EQ(picture->getX(), 120);
    EXPECT_TRUE(h.showsScene("pressed"));
}

// The frame of a press is drawn on the main thread while the render thread goes back to sleep:
// it waits for that redraw only when the next frame asks for another.
TEST_F(SleepingRenderThread, ItSleepsWhileItsRedrawIsDrawnAndAsksForOneAtATime) {
    h.canvas().start();
    // Asleep for longer than a frame, so that a press has its frame at once.
    ASSERT_TRUE(settle());
    stepUntil([] { return false; }, 300, 10);
    ASSERT_TRUE(settle());
    int const draws = h.canvas().safeUpdates.load();
    auto press = [this](int x) {
        auto e = lang::adoptRef(new window::Event(nullptr, window::Event::kMouseDown, nullptr));
        e->x = x;
        return h.canvas().mouseDown(e.get(), x, 10);
    };
    ASSERT_TRUE(press(120));
    // Nobody serves the main queue: the frame's redraw stays queued, and still both threads
    // park on the clock.
    auto const limit = std::chrono::steady_clock::now() + kRealBound;
    bool parked = false;
    while (!parked && std::chrono::steady_clock::now() < limit)
        parked = h.canvas().isRedrawPending() && clock.awaitWaiters(2, 1);
    EXPECT_TRUE(parked) << "the render thread sleeps with its redraw queued";
    EXPECT_EQ(h.canvas().safeUpdates.load(), draws);
    // A second press while the first redraw waits: one redraw is queued at a time, and what
    // both frames changed is drawn.
    int64_t const secondAt = clock.now();
    ASSERT_TRUE(press(150));
    bool done = false;
    while (!done && std::chrono::steady_clock::now() < limit) {
        EXPECT_LE(host::MainQueue::instance().serve(), 1) << "redraws queued at once";
        if (!clock.awaitWaiters(2, 1))
            continue;
        // The second press came within a frame of the first: its frame keeps the schedule.
        done = clock.now() >= secondAt + 40 && asleep();
        if (!done)
            clock.advance(10);
    }
    EXPECT_TRUE(done);
    EXPECT_GT(h.canvas().safeUpdates.load(), draws);
    {
        sprite::CanvasLock lock(h.canvas());
        EXPECT_EQ(picture->getX(), 150);
    }
    EXPECT_TRUE(h.showsScene("second press"));
}

TEST_F(SleepingRenderThread, WithNothingMovingItWakesOnceASecondAndDrawsNothing) {
    h.canvas().start();
    ASSERT_TRUE(settle());
    int const draws = h.canvas().safeUpdates.load();
    int64_t const parksBefore = clock.parks();
    stepUntil([] { return false; }, 10000, 10);
    // A step ends a parked wait only when it passes that wait's deadline: the input thread
    // waits for events without one, the render thread a second at a time.
    EXPECT_LE(clock.parks() - parksBefore, 11);
    EXPECT_EQ(h.canvas().safeUpdates.load(), draws);
}

TEST_F(SleepingRenderThread, AFadeAskedWhileItSleepsIsSteppedFrameByFrame) {
    // A sound whose fade takes `left` frames; counts the frames that stepped it.
    struct FadingClip : window::AudioClip {
        void fade(int, int frames, unsigned char) override { left = frames; }
        bool nextFrame(int) override {
            ++steps;
            return --left > 0;
        }
        int left = 0;
        std::atomic<int> steps{0};
    };
    auto clip = lang::adoptRef(new FadingClip);
    h.canvas().start();
    ASSERT_TRUE(settle());
    stepUntil([] { return false; }, 300, 10);
    ASSERT_TRUE(settle());
    h.canvas().fadeSound(clip.get(), 0, 5, 0); // from this thread, as the input thread would
    ASSERT_TRUE(serveUntil([&] { return clip->steps.load() == 1; })) << "a frame at once";
    int64_t const took = stepUntil([&] { return clip->steps.load() == 5; }, 400);
    EXPECT_EQ(clip->steps.load(), 5);
    EXPECT_EQ(took, 4 * 40) << "then a step a frame";
    EXPECT_TRUE(serveUntil([&] {
        lang::Lock fades(h.canvas().fades(), 1);
        return h.canvas().fades().size() == 0;
    })) << "done, and off the list";
}

TEST_F(SleepingRenderThread, StopEndsItWhileItSleepsWithoutTheClockMoving) {
    h.canvas().start();
    ASSERT_TRUE(settle());
    int64_t const before = clock.now();
    // No steps: it only moves the clock, and fails the test, should stop hang on it.
    tess_test::ClockStepper watch(clock, {}, 0);
    h.canvas().stop();
    EXPECT_TRUE(watch.finish());
    EXPECT_EQ(clock.now(), before);
}

} // namespace
