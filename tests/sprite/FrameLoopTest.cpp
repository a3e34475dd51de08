#include "sprite/FrameLoop.h"

#include "core/Exception.h"
#include "core/Ref.h"
#include "host/TestClock.h"
#include "sprite/FrameClock.h"
#include "sprite/GameCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using sprite::FrameLoop;

namespace {

// Frames paced on the program's clock with a test clock installed, whose sleeps move it to
// their end at once: the test runs the passes itself.
host::TestClock::Sleeps const kAdvance = host::TestClock::Sleeps::Advance;

// A canvas without a window whose frames take the time the test gives them on its clock.
class PacedCanvas : public sprite::GameCanvas {
public:
    explicit PacedCanvas(host::TestClock& clock) : clock(clock) {}
    void nextFrame() override {
        startedAt.push_back(clock.now());
        if (onFrame)
            onFrame(int(startedAt.size()));
    }
    void doUpdate() override { ++draws; }

    host::TestClock& clock;
    std::vector<int64_t> startedAt;
    std::function<void(int)> onFrame; // with the 1-based number of the frame
    int draws = 0;
};

char const* nameOf(FrameLoop::Outcome o) {
    return o == FrameLoop::kDrawn ? "draw" : o == FrameLoop::kSkipped ? "skip" : "fail";
}

std::string outcomes(std::vector<FrameLoop::Pass> const& passes) {
    std::string out;
    for (FrameLoop::Pass const& p : passes)
        out += std::string(out.empty() ? "" : ", ") + nameOf(p.outcome);
    return out;
}

struct PacingCase {
    char const* name;
    bool allowSkip;
    std::vector<int64_t> work; // ms that frame n's nextFrame takes (the last repeats)
    std::string expected;      // the outcomes of as many passes
    std::vector<int64_t> sleeps = {};
};

TEST(FrameLoop, Pacing) {
    PacingCase const cases[] = {
        {"every frame 50 ms late", true, {90, 40}, "skip, skip, draw, skip, skip, draw"},
        {"every frame 50 ms late, skipping off",
         false,
         {90, 40},
         "draw, draw, draw, draw, draw, draw"},
        {"40 ms late is skipped", true, {80, 0}, "skip, draw", {0, 0}},
        {"39 ms late is drawn", true, {79, 0}, "draw, draw", {0, 1}},
        // The stalled frame restarts the schedule: the next one falls due 40 ms after the
        // stall, and none is hurried to catch up.
        {"a 300 ms stall", true, {300, 0}, "skip, draw, draw, draw", {0, 40, 40, 40}},
        {"on time", true, {5, 5}, "draw, draw, draw", {35, 35, 35}},
    };
    for (PacingCase const& c : cases) {
        SCOPED_TRACE(c.name);
        host::TestClock clock(1000, kAdvance);
        PacedCanvas canvas(clock);
        canvas.setAllowSkip(c.allowSkip);
        canvas.onFrame = [&](int n) {
            clock.advance(c.work[std::min(size_t(n - 1), c.work.size() - 1)]);
        };
        FrameLoop loop(canvas, sprite::FrameClock::standard());
        loop.begin();
        std::vector<FrameLoop::Pass> passes;
        int const count = int(std::count(c.expected.begin(), c.expected.end(), ',')) + 1;
        for (int i = 0; i < count; ++i)
            passes.push_back(loop.pass());
        EXPECT_EQ(outcomes(passes), c.expected);
        for (size_t i = 0; i < c.sleeps.size() && i < passes.size(); ++i)
            EXPECT_EQ(passes[i].sleep, c.sleeps[i]) << "pass " << i + 1;
        EXPECT_EQ(loop.frames(), count) << "every pass is counted";
    }
}

TEST(FrameLoop, TheFirstFrameRunsAtOnceAndTheFirstDeadlineIs40MsLater) {
    host::TestClock clock(1000, kAdvance);
    PacedCanvas canvas(clock);
    FrameLoop loop(canvas, sprite::FrameClock::standard());
    int64_t const start = clock.now();
    loop.begin();
    FrameLoop::Pass const first = loop.pass();
    ASSERT_EQ(canvas.startedAt.size(), 1u);
    EXPECT_EQ(canvas.startedAt[0], start);
    EXPECT_EQ(first.outcome, FrameLoop::kDrawn);
    EXPECT_EQ(first.sleep, 40);
    loop.pass();
    EXPECT_EQ(canvas.startedAt[1], start + 40);
}

TEST(FrameLoop, TheFrameDelayIsReadInEveryPass) {
    host::TestClock clock(1000, kAdvance);
    PacedCanvas canvas(clock);
    FrameLoop loop(canvas, sprite::FrameClock::standard());
    loop.begin();
    EXPECT_EQ(loop.pass().sleep, 40);
    canvas.setFrameDelay(100);
    // Frame 2 falls due at t0 + 2 x 100, and it is now t0 + 40.
    EXPECT_EQ(loop.pass().sleep, 160);
    EXPECT_EQ(loop.pass().sleep, 100);
}

TEST(FrameLoop, AThrowingPassSleepsOneFrameDelayAndIsNotCounted) {
    struct Thrower {
        char const* name;
        std::function<void()> raise;
    };
    Thrower const throwers[] = {
        {"lang::Exception*", [] { throw new lang::Exception("broken frame"); }},
        {"std::exception", [] { throw std::runtime_error("broken frame"); }},
    };
    for (Thrower const& t : throwers) {
        SCOPED_TRACE(t.name);
        host::TestClock clock(1000, kAdvance);
        PacedCanvas canvas(clock);
        canvas.setFrameDelay(25);
        canvas.onFrame = [&](int n) {
            if (n == 2)
                t.raise();
        };
        FrameLoop loop(canvas, sprite::FrameClock::standard());
        loop.begin();
        loop.pass();
        int64_t const before = clock.now();
        FrameLoop::Pass const failed = loop.pass();
        EXPECT_EQ(failed.outcome, FrameLoop::kFailed);
        EXPECT_EQ(failed.sleep, 25);
        EXPECT_EQ(clock.now(), before + 25);
        EXPECT_EQ(loop.frames(), 1);
        EXPECT_EQ(loop.pass().outcome, FrameLoop::kDrawn) << "the next pass runs normally";
        EXPECT_EQ(canvas.draws, 2);
    }
}

} // namespace
