// The board in play while nothing moves: the render loop, run pass by pass on a clock that
// jumps over its sleeps, wakes for the clock's whole seconds and the hints' times, runs frame
// by frame while a hint slides, and keeps the playing time exact across a pause.
#include "game/BackgroundSprite.h"
#include "game/GameTips.h"
#include "game/JigsawCanvas.h"
#include "game/PieceSprite.h"
#include "game/StartDialog.h"
#include "sprite/CanvasLock.h"
#include "sprite/FrameLoop.h"
#include "sprite/NumberSprite.h"
#include "tests/game/BoardTesting.h"
#include "window/Event.h"
#include "window/Frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

using jigsaw::JigsawCanvas;
using jigsaw::PieceSprite;
using sprite::FrameLoop;

namespace {

// What one pass of the loop began at and left behind.
struct Pass {
    int64_t at;
    int64_t elapsed;
    int timer;
    bool tipOut;
    int slideSteps;
};

class BoardIdle : public board_testing::Board {
protected:
    static constexpr int64_t kPlayStart = 100000;

    // A 12-piece puzzle in play and drawn, and a loop on this thread; the clock starts at
    // kPlayStart and from then on jumps over the loop's sleeps.
    void startPlaying() {
        frame->show(1);
        canvas->show(1);
        frame->idle(); // the back buffer that the frames draw into
        clock.set(kPlayStart);
        canvas->setPackPath(pack(320, 240));
        ASSERT_TRUE(canvas->zoomToImage(0, 0));
        PieceSprite::setPuzzleSize(3, 4);
        PieceSprite::setPieceSize(PieceSprite::getScaledWidth() / 4,
                                  PieceSprite::getScaledHeight() / 3);
        canvas->startGame(jigsaw::StartDialog::kStartPlay);
        ASSERT_TRUE(playUntilPlaying());
        // The gallery's thumbnails are read on the disk thread, which takes the canvas lock to
        // show each one and so counts the playing time too: they are all in before the loop runs.
        ASSERT_TRUE(diskDone());
        ASSERT_NE(canvas->getGameTips(), nullptr);
        clock.setJumps(true);
        loop = std::make_unique<FrameLoop>(*canvas, clock);
        loop->begin();
    }

    // Passes until the clock reads `until`.
    std::vector<Pass> runUntil(int64_t until) {
        std::vector<Pass> passes;
        while (clock.now() < until) {
            int64_t const at = clock.now();
            loop->pass();
            jigsaw::GameTips* tips = canvas->getGameTips();
            passes.push_back(Pass{at, canvas->getElapsed(), canvas->getTimer()->getNumber(),
                                  tips->isTipOut(), tips->getStepsLeft()});
        }
        return passes;
    }

    // While the loop sleeps past `at`, the clock moves to `at` and another thread pauses or
    // resumes, as the input thread does.
    void togglePauseAt(int64_t at) {
        toggles.push_back(at);
        clock.onWait = [this](int64_t deadline) {
            if (toggles.empty() || deadline <= toggles.front())
                return;
            clock.advanceTo(toggles.front());
            toggles.erase(toggles.begin());
            std::thread input([this] { canvas->togglePause(); });
            input.join();
        };
    }

    std::vector<int64_t> toggles;
    std::unique_ptr<FrameLoop> loop;
};

TEST_F(BoardIdle, TheClockChangesOnTheSecondAndTheBoardSleepsInBetween) {
    startPlaying();
    std::vector<Pass> const passes = runUntil(kPlayStart + 10500);
    for (Pass const& p : passes)
        EXPECT_EQ(p.timer, int(p.elapsed / 1000)) << "at " << p.at;
    // From the second second on (the first has the hint panel's closing slide): the frame
    // that shows a new second comes on the second, and no other frame that second.
    for (int second = 2; second <= 10; ++second) {
        SCOPED_TRACE(second);
        int inSecond = 0;
        bool shownOnTime = false;
        for (Pass const& p : passes) {
            if (p.elapsed / 1000 != second)
                continue;
            if (inSecond++ == 0)
                shownOnTime = p.elapsed == second * 1000;
        }
        EXPECT_TRUE(shownOnTime);
        EXPECT_EQ(inSecond, 1);
    }
}

TEST_F(BoardIdle, AHintComesOnTimeAndSlidesInFrameByFrame) {
    startPlaying();
    std::vector<Pass> const passes = runUntil(kPlayStart + 40000);
    // The first timing step closes the hint that the panel starts with; the time counts from
    // the end of that slide, and the first hint opens once more than 30 s are counted.
    size_t closed = 0;
    while (closed < passes.size() && passes[closed].slideSteps > 0)
        ++closed;
    ASSERT_LT(closed, passes.size());
    size_t opened = closed;
    while (opened < passes.size() && !passes[opened].tipOut)
        ++opened;
    ASSERT_LT(opened, passes.size()) << "a hint opened";
    EXPECT_EQ(passes[opened].at, passes[closed].at + 31000);
    // Its slide: one step a frame, 40 ms apart; then the loop sleeps again.
    ASSERT_LT(opened + jigsaw::GameTips::kSlideSteps, passes.size());
    for (int i = 1; i < jigsaw::GameTips::kSlideSteps; ++i) {
        EXPECT_EQ(passes[opened + i].at - passes[opened + i - 1].at, 40);
        EXPECT_EQ(passes[opened + i].slideSteps, passes[opened + i - 1].slideSteps - 1);
    }
    EXPECT_EQ(passes[opened + jigsaw::GameTips::kSlideSteps - 1].slideSteps, 0);
    EXPECT_GT(passes[opened + jigsaw::GameTips::kSlideSteps].at -
                  passes[opened + jigsaw::GameTips::kSlideSteps - 1].at,
              40);
}

TEST_F(BoardIdle, APauseWhileTheLoopSleepsKeepsThePlayingTimeExact) {
    startPlaying();
    // The loop sleeps from the frame after the second second towards the third; the pause
    // comes half way, the resume five seconds later.
    togglePauseAt(kPlayStart + 2500);
    togglePauseAt(kPlayStart + 7500);
    std::vector<Pass> const passes = runUntil(kPlayStart + 10000);
    int whilePaused = 0;
    bool sawThree = false;
    for (Pass const& p : passes) {
        SCOPED_TRACE(p.at);
        if (p.at < kPlayStart + 2500) {
            EXPECT_EQ(p.timer, (p.at - kPlayStart) / 1000);
        } else if (p.at < kPlayStart + 7500) {
            ++whilePaused;
            EXPECT_EQ(p.elapsed, 2500) << "the time up to the pause counts, and no more";
            EXPECT_EQ(p.timer, 2);
        } else {
            EXPECT_EQ(p.elapsed, 2500 + (p.at - (kPlayStart + 7500)));
            if (p.timer == 3 && !sawThree) {
                sawThree = true;
                EXPECT_EQ(p.at, kPlayStart + 8000) << "half a second after the resume";
            }
        }
    }
    EXPECT_GE(whilePaused, 1);
    EXPECT_LE(whilePaused, 7) << "about one frame a second while paused";
    EXPECT_TRUE(sawThree);
    EXPECT_EQ(canvas->getState(), JigsawCanvas::kStatePlaying);
}

// At rest is what the tests wait for before they look at the board: nothing moves, nothing was
// changed since the last frame, that frame's drawing is done, and no drag or cut is under way.
TEST_F(BoardIdle, TheBoardIsAtRestOnlyOnceNothingMovesChangesOrIsUnderWay) {
    startPlaying();
    loop->pass();
    EXPECT_FALSE(canvas->isAtRest()) << "the hint panel slides";
    runUntil(kPlayStart + 2500);
    EXPECT_TRUE(canvas->isAtRest()) << "between two seconds of the clock";
    EXPECT_TRUE(canvas->isAtRest()) << "asking changes nothing";

    // Changed as the input thread changes it: not at rest until a frame has run and drawn.
    auto* piece = static_cast<PieceSprite*>(canvas->getPieces().elementAt(0));
    std::thread([&] {
        sprite::CanvasLock lock(*canvas);
        piece->movePosition(7, 5);
    }).join();
    EXPECT_FALSE(canvas->isAtRest()) << "a piece moved since the last frame";
    loop->pass();
    EXPECT_TRUE(canvas->isAtRest()) << "the frame after the move";

    // A piece held by the pointer, with nothing moving on the board: a drag under way.
    PieceSprite* top = nullptr;
    jigsaw::BackgroundSprite* board = canvas->getBoard();
    for (int i = board->getChildCount() - 1; i >= 0 && top == nullptr; --i)
        if (board->elementAt(i)->typeof("PieceSprite"))
            top = static_cast<PieceSprite*>(board->elementAt(i));
    ASSERT_NE(top, nullptr);
    auto pointer = [&](int id, int32_t time) {
        auto e = lang::adoptRef(new window::Event(nullptr, id, nullptr));
        e->x = top->getCenterX();
        e->y = top->getCenterY();
        e->time = time;
        return e;
    };
    ASSERT_TRUE(send(pointer(window::Event::kMouseDown, 1000).get()));
    ASSERT_EQ(canvas->getState(), JigsawCanvas::kStateDragging);
    loop->pass();
    EXPECT_FALSE(canvas->isAtRest()) << "a piece is held";
    ASSERT_TRUE(send(pointer(window::Event::kMouseUp, 1600).get()));
    runUntil(clock.now() + 2000);
    EXPECT_TRUE(canvas->isAtRest()) << "the drag ended";
}

} // namespace
