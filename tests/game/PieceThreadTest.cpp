// The piece thread's ends that the player must never be left waiting on: a cut, a resume or the
// start of their play that fails goes back to the gallery with a message, and the canvas does
// not go while its piece thread runs.

#include "game/PieceThread.h"
#include "core/Exception.h"
#include "core/Ref.h"
#include "game/BackgroundSprite.h"
#include "game/GallerySprite.h"
#include "game/JigsawCanvas.h"
#include "game/PieceSprite.h"
#include "game/RestartDialog.h"
#include "game/StartDialog.h"
#include "host/MainQueue.h"
#include "host/MainThread.h"
#include "host/TestClock.h"
#include "sprite/CanvasLock.h"
#include "tests/game/BoardTesting.h"
#include "tests/support/AlertRecorder.h"
#include "tests/support/ClockStepper.h"
#include "tests/support/Eventually.h"
#include "tests/support/Gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using board_testing::Board;
using jigsaw::JigsawCanvas;
using jigsaw::PieceSprite;

// A board whose piece thread can be made to fail, or to hold, at a chosen step: in the cut (its
// first look at the canvas's size), as play begins (its focus request), or in the board's layout
// once play is marked begun (its first look at the size there, or its third, with the board
// already laid out for the window). Only the piece thread is stopped: the test's own thread
// runs the frames.
class FaultyCanvas : public JigsawCanvas {
public:
    enum Step { kNone, kInTheCut, kAsPlayBegins, kOncePlaying, kInTheLayout };

    util::Dimension const& size() const override {
        if (onPieceThread(kInTheCut) || inPlay(kOncePlaying, 1) || inPlay(kInTheLayout, 3))
            act();
        return JigsawCanvas::size();
    }
    void requestFocus() override {
        if (onPieceThread(kAsPlayBegins))
            act();
        JigsawCanvas::requestFocus();
    }

    mutable std::atomic<Step> step{kNone};
    bool hold = false; // wait at the gate instead of failing
    mutable tess_test::Gate reached, release;

private:
    bool onPieceThread(Step s) const {
        Step expected = s;
        return !host::MainThread::isCurrent() && step.compare_exchange_strong(expected, kNone);
    }
    // The nth look in play off the main thread: the piece thread's, as the render thread waits
    // for the test's clock and no event is queued.
    bool inPlay(Step s, int nth) const {
        if (step.load() != s || getState() != kStatePlaying || host::MainThread::isCurrent())
            return false;
        return ++looksInPlay == nth && onPieceThread(s);
    }

    mutable std::atomic<int> looksInPlay{0};
    void act() const {
        reached.open();
        if (!hold)
            throw new lang::Exception("out of memory for the pieces");
        release.pass(std::chrono::seconds(60));
    }
};

class PieceThreadEnds : public Board {
protected:
    JigsawCanvas* makeCanvas() override { return new FaultyCanvas; }
    FaultyCanvas& faulty() { return static_cast<FaultyCanvas&>(*canvas); }

    void startCut() {
        canvas->setPackPath(pack(64, 48));
        ASSERT_TRUE(canvas->zoomToImage(0, 0));
        canvas->startGame(jigsaw::StartDialog::kStartPlay);
        canvas->nextFrame(); // starts the piece thread
    }

    // Steps frames and serves the main thread's queue until done answers true. It sets no time
    // of its own: a board that never gets there ends the test by the hang watchdog, with the
    // stacks of its threads.
    template <class Done>
    void framesUntil(Done done) {
        while (true) {
            canvas->nextFrame();
            host::MainQueue::instance().serve();
            if (done())
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Plays a two-piece cut under a puzzle's key and goes back to the gallery, which saves it.
    void saveAPuzzleAndGoBackToTheGallery() {
        canvas->setPuzzleKey("Animals:p.jig");
        canvas->setPackPath(pack(320, 160));
        ASSERT_TRUE(canvas->zoomToImage(0, 0));
        PieceSprite::setPuzzleSize(1, 2);
        PieceSprite::setPieceSize(PieceSprite::getScaledWidth() / 2,
                                  PieceSprite::getScaledHeight());
        canvas->startGame(jigsaw::StartDialog::kStartPlay);
        framesUntil([&] { return inPlay(); });
        canvas->showGallery();
        framesUntil(
            [&] { return canvas->getGallery()->visible() && canvas->getPieces().size() == 0; });
        ASSERT_TRUE(diskDone());
        lang::ByteArray saved;
        ASSERT_TRUE(user->getLargeDataOption(lang::String("Animals:p.jig"), saved))
            << "the puzzle was saved on the way to the gallery";
    }
    bool inPlay() {
        return canvas->getState() == JigsawCanvas::kStatePlaying &&
               canvas->getPieceThread() == nullptr;
    }
};

TEST_F(PieceThreadEnds, AFailedCutGoesBackToTheGalleryWithOneMessage) {
    for (FaultyCanvas::Step step : {FaultyCanvas::kInTheCut, FaultyCanvas::kAsPlayBegins}) {
        SCOPED_TRACE(step == FaultyCanvas::kInTheCut ? "in the cut" : "as play begins");
        build(1024, 768);
        AlertRecorder alerts;
        faulty().step = step;
        startCut();
        ASSERT_TRUE(faulty().reached.pass());
        EXPECT_TRUE(tess_test::eventually([&] {
            canvas->nextFrame();
            host::MainQueue::instance().serve();
            return canvas->getState() == JigsawCanvas::kStateIdle &&
                   canvas->getPieceThread() == nullptr && alerts.alerts.size() == 1;
        }));
        EXPECT_TRUE(canvas->getGallery()->visible());
        EXPECT_FALSE(canvas->getBoard()->visible());
        EXPECT_EQ(canvas->getPieces().size(), 0);
        EXPECT_FALSE(canvas->isLoading());
        EXPECT_FALSE(slot(JigsawCanvas::kSlotLoadingPicture)->visible());
        EXPECT_FALSE(slot(JigsawCanvas::kSlotProgressBar)->visible());
        // The cutting screen asked for every frame; the gallery lets them rest.
        int frames = 0;
        do
            canvas->nextFrame();
        while (canvas->quietUntil() == sprite::GameCanvas::kNextFrame && ++frames < 100);
        EXPECT_LT(frames, 100) << "the frames rest once the cut is given up";
        ASSERT_EQ(alerts.alerts.size(), 1u);
        EXPECT_EQ(alerts.alerts[0].message, "This puzzle could not be cut.");

        startCut();
        EXPECT_TRUE(playUntilPlaying()) << "the next cut plays";
    }
}

// Play is marked begun before the board is laid out for the window, and the frame that sees it
// lets the piece thread go. A layout that fails then still takes its way back to the gallery:
// the frame waits for the thread's end only once it has let the canvas lock go.
TEST_F(PieceThreadEnds, AFailureOncePlayIsMarkedBegunGoesBackToTheGallery) {
    struct Case {
        char const* name;
        FaultyCanvas::Step step;
        bool resume; // the saved puzzle resumes instead of a new cut
        char const* message;
    };
    Case const cases[] = {
        {"as the layout begins", FaultyCanvas::kOncePlaying, false,
         "This puzzle could not be cut."},
        {"midway through the layout", FaultyCanvas::kInTheLayout, false,
         "This puzzle could not be cut."},
        {"as a resumed puzzle's layout begins", FaultyCanvas::kOncePlaying, true,
         "This saved puzzle could not be read."},
        {"midway through a resumed puzzle's layout", FaultyCanvas::kInTheLayout, true,
         "This saved puzzle could not be read."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        build(1024, 768);
        AlertRecorder alerts;
        if (c.resume) {
            saveAPuzzleAndGoBackToTheGallery();
            if (HasFatalFailure())
                return;
            faulty().step = c.step;
            canvas->startGame(jigsaw::RestartDialog::kRestartResume);
        } else {
            faulty().step = c.step;
            startCut();
        }
        framesUntil([&] {
            return canvas->getState() == JigsawCanvas::kStateIdle &&
                   canvas->getPieceThread() == nullptr && alerts.alerts.size() == 1;
        });
        EXPECT_EQ(faulty().step.load(), FaultyCanvas::kNone) << "the fault was met";
        EXPECT_TRUE(canvas->getGallery()->visible());
        EXPECT_FALSE(canvas->getBoard()->visible());
        EXPECT_EQ(canvas->getPieces().size(), 0);
        EXPECT_FALSE(canvas->isLoading());
        EXPECT_FALSE(slot(JigsawCanvas::kSlotProgressBar)->visible());
        EXPECT_EQ(alerts.alerts[0].message, c.message);

        startCut();
        framesUntil([&] { return inPlay(); });
    }
}

// The thread holds a plain pointer to the canvas: however long it takes, destroy waits for it.
TEST_F(PieceThreadEnds, DestroyWaitsForAPieceThreadThatOutlastsTheJoinLimit) {
    faulty().hold = true;
    faulty().step = FaultyCanvas::kInTheCut;
    // The canvas's own threads end first, so that destroy's wait is the piece thread's alone.
    clock.letGo();
    canvas->stop();
    host::TestClock hostClock;
    startCut();
    ASSERT_TRUE(faulty().reached.pass());
    lang::Ref<jigsaw::PieceThread> thread = lang::retainRef(canvas->getPieceThread());
    ASSERT_TRUE(thread && thread->isActive());
    // Two join limits pass on the clock while destroy waits; then the thread is let go.
    tess_test::ClockStepper stepper(hostClock,
                                    {JigsawCanvas::kJoinWarnMs, JigsawCanvas::kJoinWarnMs});
    std::thread releaser([&] {
        tess_test::eventually([&] { return hostClock.now() >= 2 * JigsawCanvas::kJoinWarnMs; });
        faulty().release.open();
    });
    canvas->destroy();
    bool const endedFirst = !thread->isActive();
    faulty().release.open();
    releaser.join();
    stepper.finish();
    EXPECT_TRUE(endedFirst) << "destroy returned while the piece thread still ran";
    EXPECT_EQ(canvas->getPieceThread(), nullptr);
}

} // namespace
