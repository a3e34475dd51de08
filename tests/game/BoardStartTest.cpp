// The way to a started puzzle: the cut of a new game and of the preview against the frozen
// cuts, the preview's rebuild requests, layout while cutting and while playing, the push ring,
// the resize grip, and the whole road from the gallery to a cut board driven by pointer events
// fed to the program's own window.
#include "core/CRand.h"
#include "core/Lock.h"
#include "core/RectangleNM.h"
#include "core/Ref.h"
#include "core/String.h"
#include "game/BackgroundSprite.h"
#include "game/CircleSprite.h"
#include "game/GallerySprite.h"
#include "game/JigsawCanvas.h"
#include "game/MenuSprite.h"
#include "game/MyFrame.h"
#include "game/PictureSprite.h"
#include "game/PieceSprite.h"
#include "game/PieceThread.h"
#include "game/PreviewSprite.h"
#include "game/Side.h"
#include "game/StartDialog.h"
#include "game/ThumbnailSprite.h"
#include "host/Alert.h"
#include "host/EventLoop.h"
#include "host/MainQueue.h"
#include "host/TestClock.h"
#include "host/WindowInput.h"
#include "sprite/ButtonSprite.h"
#include "sprite/CanvasLock.h"
#include "tests/game/BoardTesting.h"
#include "tests/game/CutTesting.h"
#include "tests/game/PieceCutGolden.h"
#include "tests/support/LoopPump.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScopedResourceStore.h"
#include "tests/support/TempFolder.h"
#include "window/AudioClip.h"
#include "window/Event.h"
#include "window/Graphics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

using cut_testing::CutCase;
using cut_testing::gridHash;
using jigsaw::JigsawCanvas;
using jigsaw::PieceSprite;
using jigsaw::StartDialog;

namespace {

using Board = board_testing::Board;

int centreX(sprite::Sprite const& s) {
    return s.getX() + s.getWidth() / 2;
}

int centreY(sprite::Sprite const& s) {
    return s.getY() + s.getHeight() / 2;
}

PieceSprite* pieceAt(JigsawCanvas& canvas, int i) {
    return static_cast<PieceSprite*>(canvas.getPieces().elementAt(i));
}

// Draws a few values from the calling thread's C generator, so that a cut that forgot to seed
// it would come out different.
void stirTheGenerator(unsigned seed) {
    lang::srand(seed);
    for (int i = 0; i < 17; ++i)
        lang::rand();
}

// ---- the cut of a new game and of the preview

struct GoldenCut {
    CutCase cut;
    uint64_t hash;
    int nextRand; // the cutting thread's next lang::rand() after the cut
};

TEST_F(Board, ANewGameCutsTheFrozenCutOfItsClockSeed) {
    using namespace piece_cut_golden;
    // The places and the stacking order come from the seeded ISAAC state, so they add no draws
    // of the C generator between the pieces: the game's cut is the frozen one.
    GoldenCut const cases[] = {
        {{"Built18x18", 18, 18, 26, 35, jigsaw::kCutSmooth, 2, 31, true},
         kHashBuilt18x18,
         kNextBuilt18x18},
        {{"Smooth64x48", 64, 48, 3, 4, jigsaw::kCutSmooth, 1, 31},
         kHashSmooth64x48,
         kNextSmooth64x48},
    };
    canvas->setPackPath(pack(640, 480));
    ASSERT_TRUE(canvas->zoomToImage(0, 0));
    for (GoldenCut const& g : cases) {
        SCOPED_TRACE(g.cut.name);
        sprite::underCanvasLock(*canvas, [&] { canvas->removePieces(); });
        cut_testing::applySettings(g.cut);
        stirTheGenerator(99);
        {
            host::TestClock clock(g.cut.seed);
            canvas->newPuzzle();
        }
        EXPECT_EQ(canvas->getSeed(), uint32_t(g.cut.seed));
        EXPECT_EQ(canvas->getPieces().size(), g.cut.rows * g.cut.columns);
        EXPECT_EQ(gridHash(), g.hash);
        EXPECT_EQ(lang::rand(), g.nextRand);
    }
}

TEST_F(Board, NewPuzzlesAtDifferentClockReadingsDiffer) {
    canvas->setPackPath(pack(320, 240));
    ASSERT_TRUE(canvas->zoomToImage(0, 0));
    cut_testing::applySettings({"Grid", 40, 30, 4, 5, jigsaw::kCutSmooth, 1, 0});
    struct Cut {
        uint32_t seed;
        uint64_t hash;
        std::vector<std::pair<int, int>> places;
    };
    host::TestClock clock(5000);
    auto cut = [&] {
        sprite::underCanvasLock(*canvas, [&] { canvas->removePieces(); });
        canvas->newPuzzle();
        Cut c{canvas->getSeed(), gridHash(), {}};
        for (int i = 0; i < canvas->getPieces().size(); ++i)
            c.places.emplace_back(pieceAt(*canvas, i)->getX(), pieceAt(*canvas, i)->getY());
        return c;
    };
    Cut const first = cut();
    Cut const again = cut();
    clock.advance(1);
    Cut const later = cut();
    EXPECT_EQ(first.seed, 5000u);
    EXPECT_EQ(later.seed, 5001u);
    EXPECT_EQ(again.hash, first.hash) << "one reading, one cut";
    EXPECT_EQ(again.places, first.places);
    EXPECT_NE(later.hash, first.hash);
    EXPECT_NE(later.places, first.places);
}

// Counts the holds of the canvas lock that the cutting thread begins: the lock lets the game catch
// its clock up on each outermost take by a thread other than the frame thread. The clock has
// nothing to catch up here (no puzzle is in play), so the count stands in for it.
class LockCountingCanvas : public JigsawCanvas {
public:
    std::atomic<std::thread::id> cutter;
    std::atomic<int> takes{0};

private:
    void catchUpTime() override {
        if (std::this_thread::get_id() == cutter.load())
            ++takes;
    }
};

class LockCountingBoard : public Board {
protected:
    JigsawCanvas* makeCanvas() override { return new LockCountingCanvas; }
    LockCountingCanvas& counting() { return static_cast<LockCountingCanvas&>(*canvas); }
};

// Frames and redraws hold the lock while they draw: a cut that took it for each piece would
// queue behind them once per piece. It takes it for a batch of pieces, and still lets it go
// between batches, so that the frames show the progress.
TEST_F(LockCountingBoard, ACutTakesTheCanvasLockForABatchOfPiecesNotForEachPiece) {
    canvas->setPackPath(pack(640, 480));
    ASSERT_TRUE(canvas->zoomToImage(0, 0));
    cut_testing::applySettings({"Grid", 20, 20, 12, 16, jigsaw::kCutSmooth, 1, 0});
    int const pieces = 12 * 16;
    std::thread cut([&] {
        counting().cutter.store(std::this_thread::get_id());
        canvas->newPuzzle();
    });
    cut.join();
    EXPECT_EQ(canvas->getPieces().size(), pieces);
    EXPECT_LE(counting().takes.load(), pieces / 8) << "far fewer holds than pieces";
    EXPECT_GE(counting().takes.load(), 6) << "the lock is let go between batches";
}

// The settings of the frozen preview cut.
CutCase const kPreviewCut{"Preview18x18", 18, 18, 26, 35, jigsaw::kCutSmooth, 2, 31};

TEST_F(Board, ThePreviewIsTheSameCutEveryTimeAndLeavesTheSmoothnessAlone) {
    canvas->setPackPath(pack(640, 480));
    ASSERT_TRUE(canvas->zoomToImage(0, 0));
    canvas->showStartDialog();
    ASSERT_TRUE(handled()) << "the preview that showing the panel asked for";
    cut_testing::applySettings(kPreviewCut);
    window::Graphics::setBezierSmoothness(41);
    for (unsigned stir : {5u, 1234u}) {
        SCOPED_TRACE(stir);
        stirTheGenerator(stir);
        canvas->updateCut();
        EXPECT_EQ(gridHash(), piece_cut_golden::kHashPreview18x18);
        EXPECT_EQ(lang::rand(), piece_cut_golden::kNextPreview18x18);
        EXPECT_EQ(window::Graphics::getBezierSmoothness(), 41);
    }

    // Once the panel has gone, a late request rebuilds nothing.
    sprite::underCanvasLock(*canvas,
                            [&] { canvas->getSlot(JigsawCanvas::kSlotStartDialog)->show(0); });
    PieceSprite::releasePieces();
    canvas->updateCut();
    EXPECT_EQ(PieceSprite::getPiece(1, 1), nullptr);
}

// A canvas that queues events as a started one does, while the test plays its input thread.
class QueueingCanvas : public JigsawCanvas {
public:
    QueueingCanvas() { started.store(true); }
    ~QueueingCanvas() override {
        lang::Lock lock(eventQueue, 1);
        eventQueue.removeAllElements();
    }
    int queuedUpdates() {
        lang::Lock lock(eventQueue, 1);
        int n = 0;
        for (int i = 0; i < eventQueue.size(); ++i) {
            auto* e = static_cast<window::Event*>(eventQueue.elementAtUnsafe(i));
            lang::Object* what = e->argument.get();
            n += e->id == window::Event::kAction && what &&
                         what->typeof("String")&& static_cast<lang::String*>(what)->equals(
                             "UPDATECUT")
                     ? 1
                     : 0;
        }
        return n;
    }
    // The input thread's step: the oldest queued event goes to processEvent.
    bool processNext() {
        lang::Ref<window::Event> e;
        {
            lang::Lock lock(eventQueue, 1);
            if (eventQueue.size() == 0)
                return false;
            e = lang::retainRef(static_cast<window::Event*>(eventQueue.elementAtUnsafe(0)));
            eventQueue.removeElementAt(0);
        }
        currentEvent = e.get();
        processEvent();
        currentEvent = nullptr;
        return true;
    }
};

class StartedBoard : public Board {
protected:
    JigsawCanvas* makeCanvas() override { return new QueueingCanvas; }
    // Started already, with the test as its input thread.
    void startCanvas() override {}
    QueueingCanvas& queueing() { return static_cast<QueueingCanvas&>(*canvas); }
};

TEST_F(StartedBoard, UpdateRequestsQueueOnceAndRebuildThePreviewOnTheInputThread) {
    // The start panel asks under the canvas lock: the request sets the piece count's text.
    auto askForUpdate = [&] { sprite::underCanvasLock(*canvas, [&] { canvas->needsUpdate(); }); };
    canvas->setPackPath(pack(640, 480));
    ASSERT_TRUE(canvas->zoomToImage(0, 0));
    canvas->showStartDialog();
    EXPECT_EQ(queueing().queuedUpdates(), 1) << "showing the panel asks for a preview";
    cut_testing::applySettings(kPreviewCut);
    askForUpdate();
    askForUpdate();
    EXPECT_EQ(queueing().queuedUpdates(), 1);
    PieceSprite::releasePieces();
    ASSERT_TRUE(queueing().processNext());
    EXPECT_FALSE(queueing().processNext()) << "nothing else was queued";
    EXPECT_EQ(gridHash(), piece_cut_golden::kHashPreview18x18);

    // A request still queued when the game starts would rebuild the grid under the cut.
    askForUpdate();
    canvas->startGame(StartDialog::kStartPlay);
    EXPECT_EQ(queueing().queuedUpdates(), 0);
}

// ---- layout

TEST_F(Board, AResizeWhileCuttingMovesThePanelsAndTheGripButNotTheBoard) {
    canvas->setPackPath(pack(320, 240));
    ASSERT_TRUE(canvas->zoomToImage(0, 0));
    cut_testing::applySettings({"Grid", 40, 30, 3, 4, jigsaw::kCutSmooth, 1, 0});
    canvas->startGame(StartDialog::kStartPlay);
    ASSERT_TRUE(canvas->isLoading());

    canvas->resize(800, 600);
    EXPECT_EQ(slot(JigsawCanvas::kSlotResizeGrip)->getX(), 784);
    EXPECT_EQ(slot(JigsawCanvas::kSlotResizeGrip)->getY(), 584);
    EXPECT_EQ(canvas->getGallery()->getWidth(), 800);
    EXPECT_EQ(canvas->getGallery()->getHeight(), 600);
    EXPECT_EQ(canvas->getBoard()->getWidth(), 1024);
    EXPECT_EQ(canvas->getBoard()->getHeight(), 768);
    EXPECT_EQ(canvas->getPauseButton()->getX(), 968);
    EXPECT_EQ(canvas->getTimerPanel()->getX(), 848);

    canvas->nextFrame(); // starts the cut and centres its progress on the new size
    sprite::Sprite* loading = slot(JigsawCanvas::kSlotLoadingPicture);
    EXPECT_EQ(loading->getX(), (800 - loading->getWidth()) / 2);
    EXPECT_EQ(loading->getY(), (600 - loading->getHeight()) / 2);
    ASSERT_TRUE(playUntilPlaying());

    // The board and its gadgets take the size the window has when play starts.
    EXPECT_EQ(canvas->getBoard()->getWidth(), 800);
    EXPECT_EQ(canvas->getBoard()->getHeight(), 600);
    EXPECT_EQ(canvas->getPauseButton()->getX(), 800 - 36 - 20);
    for (int i = 0; i < canvas->getPieces().size(); ++i) {
        PieceSprite* p = pieceAt(*canvas, i);
        EXPECT_LE(p->getDestinationX() + p->getWidth() / 2, 800) << i;
        EXPECT_LE(p->getDestinationY() + p->getHeight() / 2, 600) << i;
    }

    // Once playing, a resize lays the board out as well.
    canvas->resize(700, 500);
    EXPECT_EQ(canvas->getBoard()->getWidth(), 700);
    EXPECT_EQ(canvas->getBoard()->getHeight(), 500);
    EXPECT_EQ(canvas->getPauseButton()->getX(), 700 - 36 - 20);
}

TEST_F(Board, PullingBringsPiecesBackAndOutFromUnderTheGadgets) {
    canvas->setPackPath(pack(320, 240));
    ASSERT_TRUE(canvas->zoomToImage(0, 0));
    cut_testing::applySettings({"Grid", 40, 30, 3, 4, jigsaw::kCutSmooth, 1, 0});
    canvas->startGame(StartDialog::kStartPlay);
    ASSERT_TRUE(playUntilPlaying());

    sprite::ButtonSprite* pause = canvas->getPauseButton();
    PieceSprite* outside = pieceAt(*canvas, 0);
    PieceSprite* underPause = pieceAt(*canvas, 1);
    sprite::underCanvasLock(*canvas, [&] {
        outside->setPosition(1100 - outside->getWidth() / 2, 900 - outside->getHeight() / 2);
        underPause->setPosition(centreX(*pause) - underPause->getWidth() / 2,
                                centreY(*pause) - underPause->getHeight() / 2);
    });
    canvas->resizeGameArea(true);
    // Both come wholly onto the board and out from under every gadget.
    for (PieceSprite* p : {outside, underPause}) {
        util::RectangleNM const box(p->getX(), p->getY(), p->getWidth(), p->getHeight());
        EXPECT_TRUE(box.x >= 0 && box.y >= 0 && box.x + box.width <= 1024 &&
                    box.y + box.height <= 768)
            << box.x << ", " << box.y;
        for (sprite::Sprite* gadget : {static_cast<sprite::Sprite*>(pause), canvas->getTimerPanel(),
                                       static_cast<sprite::Sprite*>(canvas->getMenu())}) {
            util::RectangleNM const g(gadget->getX(), gadget->getY(), gadget->getWidth(),
                                      gadget->getHeight());
            EXPECT_TRUE(box.intersection(g).isEmpty()) << box.x << ", " << box.y;
        }
    }

    // Without pull the pieces stay where they are.
    sprite::underCanvasLock(*canvas, [&] {
        outside->setPosition(1100 - outside->getWidth() / 2, 900 - outside->getHeight() / 2);
    });
    canvas->resizeGameArea(false);
    EXPECT_EQ(centreX(*outside), 1100);
}

// ---- pictures of every shape

// The rectangle (x, y, w, h) lies inside the W x H board.
::testing::AssertionResult inside(int x, int y, int w, int h, int W, int H) {
    if (x >= 0 && y >= 0 && x + w <= W && y + h <= H)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << x << ", " << y << ") " << w << " x " << h
                                         << " is not inside " << W << " x " << H;
}

TEST_F(Board, PicturesOfEveryShapeAreCutWithinTheBoardAtTheFewestAndTheMostPieces) {
    struct Case {
        char const* what;
        int w0, h0, w, h;
    } const cases[] = {
        {"portrait", 600, 1200, 240, 480}, {"panorama", 2000, 300, 640, 96},
        {"tiny", 50, 40, 50, 40},          {"4:3, larger", 1280, 960, 640, 480},
        {"4:3", 640, 480, 640, 480},
    };
    int const W = 1024, H = 768;
    auto* start = static_cast<StartDialog*>(slot(JigsawCanvas::kSlotStartDialog));
    for (Case const& c : cases)
        for (int knob : {-100000, 100000}) { // the track's ends: the fewest, the most pieces
            SCOPED_TRACE(std::string(c.what) + (knob < 0 ? ", fewest" : ", most"));
            sprite::underCanvasLock(*canvas, [&] { canvas->removePieces(); });
            canvas->setPackPath(pack(c.w0, c.h0));
            ASSERT_TRUE(canvas->zoomToImage(0, 0));
            canvas->showStartDialog();
            // The slider's answer, as the input thread gives it, and the preview it asks for.
            sprite::underCanvasLock(*canvas, [&] { start->piecesFromSlider(knob); });
            ASSERT_TRUE(handled());
            EXPECT_EQ(PieceSprite::getScaledWidth(), c.w);
            EXPECT_EQ(PieceSprite::getScaledHeight(), c.h);
            sprite::Sprite* cutPreview = slot(JigsawCanvas::kSlotCutPreview);
            ASSERT_NE(cutPreview, nullptr);
            EXPECT_TRUE(inside(cutPreview->getX(), cutPreview->getY(), cutPreview->getWidth(),
                               cutPreview->getHeight(), W, H))
                << "the start panel's preview";
            int const rows = PieceSprite::getRows(), columns = PieceSprite::getCols();

            canvas->startGame(StartDialog::kStartPlay);
            ASSERT_TRUE(playUntilPlaying());
            ASSERT_EQ(canvas->getPieces().size(), rows * columns);
            int const lobe = PieceSprite::getMaxLobe();
            int const cw = PieceSprite::getPieceWidth(), ch = PieceSprite::getPieceHeight();
            int outside = 0;
            for (int i = 0; i < canvas->getPieces().size(); ++i) {
                PieceSprite const& p = *pieceAt(*canvas, i);
                // The piece's part of the picture; its margin may reach past the edge.
                auto const in = inside(p.getLeft() + lobe, p.getTop() + lobe, cw, ch, W, H);
                if (!in && outside++ == 0)
                    ADD_FAILURE() << "piece (" << p.getRow() << ", " << p.getColumn()
                                  << "): " << in.message();
            }
            EXPECT_EQ(outside, 0) << "of " << rows * columns << " pieces of " << cw << " x " << ch;

            // The picture preview and its two buttons, at each of its sizes.
            jigsaw::PictureSprite* preview = canvas->getPicturePreview();
            for (int size = 0; size < 3; ++size) {
                SCOPED_TRACE(preview->getSize());
                EXPECT_TRUE(inside(preview->getX(), preview->getY(), preview->getWidth(),
                                   preview->getHeight(), W, H));
                EXPECT_GE(preview->getCloseButton().getX(), preview->getSizeButton().getWidth())
                    << "the buttons apart";
                auto press = lang::adoptRef(
                    new window::Event(canvas.get(), window::Event::kMouseDown, nullptr));
                press->x = preview->getX() + preview->getSizeButton().getWidth() / 2;
                press->y = preview->getY() + preview->getSizeButton().getHeight() / 2;
                ASSERT_EQ(
                    sprite::underCanvasLock(*canvas, [&] { return preview->mouseDown(*press); }),
                    jigsaw::PictureSprite::kPictureResize);
            }
        }
}

// ---- the gallery after loading

TEST_F(Board, TheGalleryKeepsWorkingOnceTheLoadersImageListHasGone) {
    // The loader's list of images lives only while the game is built.
    images.reset();
    jigsaw::GallerySprite* gallery = canvas->getGallery();
    ASSERT_GT(gallery->getCategoryCount(), 1);
    // The category is read on the disk thread and shown under the canvas lock.
    gallery->changeCategory(1);
    ASSERT_TRUE(diskDone());
    EXPECT_EQ(gallery->getCurCategory(), 1);
    canvas->resize(800, 600);
    EXPECT_EQ(gallery->getWidth(), 800);
}

// ---- frames

TEST_F(Board, ThePushRingGrowsBySevenToSeventyOneAndHidesOnceThePushIsOver) {
    for (bool pushing : {true, false}) {
        SCOPED_TRACE(pushing);
        build(1024, 768);
        auto* ring = static_cast<CircleSprite*>(slot(JigsawCanvas::kSlotPushRing));
        if (pushing) {
            auto press =
                lang::adoptRef(new window::Event(canvas.get(), window::Event::kMouseDown, nullptr));
            press->x = 500;
            press->y = 400;
            canvas->startPushAway(press.get());
        } else {
            // The ring of a gesture that has ended already.
            sprite::CanvasLock lock(*canvas);
            ring->setSize(10);
            ring->show(1);
        }
        ASSERT_TRUE(ring->visible());
        for (int expected : {17, 24, 31, 38, 45, 52, 59, 66, 71}) {
            canvas->nextFrame();
            EXPECT_EQ(ring->getSize(), expected);
            EXPECT_TRUE(ring->visible()) << expected;
        }
        canvas->nextFrame();
        canvas->nextFrame();
        EXPECT_EQ(ring->visible(), pushing) << "at full size it hides once the push is over";
        EXPECT_EQ(ring->getSize(), 71);
    }
}

// ---- the resize grip

host::WindowInput mouseInput(host::WindowInput::Kind kind, int x, int y) {
    host::WindowInput in;
    in.kind = kind;
    in.x = x;
    in.y = y;
    in.button = host::WindowInput::kPrimaryButton;
    in.clicks = 1;
    return in;
}

TEST_F(Board, APressOnTheGripLetsThePlayerDragTheWindowsSize) {
    sprite::Sprite* grip = slot(JigsawCanvas::kSlotResizeGrip);
    int const x = centreX(*grip), y = centreY(*grip);
    frame->hostInput(mouseInput(host::WindowInput::kMouseDown, x, y));
    auto press =
        lang::adoptRef(new window::Event(canvas.get(), window::Event::kMouseDown, nullptr));
    press->x = x;
    press->y = y;
    EXPECT_TRUE(canvas->handleMouseDown(press.get()));
    host::MainQueue::instance().serve(); // the window takes the request
    frame->hostInput(mouseInput(host::WindowInput::kMouseDragged, x - 100, y - 50));
    host::EventLoop::runFor(0);
    frame->hostInput(mouseInput(host::WindowInput::kMouseUp, x - 200, y - 100));
    host::EventLoop::runFor(0);
    EXPECT_EQ(frame->getSize().width, 1024 - 200);
    EXPECT_EQ(frame->getSize().height, 768 - 100);
}

// ---- the road from the gallery to a cut board, headless

// Answers every message box at once and counts them.
class AlertCounter {
public:
    AlertCounter() {
        host::Alert::setStandInForTesting([this](host::Alert::Request const& r) {
            messages.push_back(r.message);
            return 1;
        });
    }
    ~AlertCounter() { host::Alert::setStandInForTesting({}); }
    std::vector<std::string> messages;
};

// The program's window made as main makes it, on the shipped resources with the sample packs,
// options in a folder of its own and a splash that does not wait.
class Road : public ::testing::Test {
protected:
    Road() {
        host::EventLoop::resetQuit();
        host::MainQueue::instance().reopen();
        lang::setResourceDLL("Jigsaw.dll");
        jigsaw::MyFrame::setSplashSeconds(0);
    }
    ~Road() override {
        if (frame) {
            frame->quit();
            tess_test::pumpUntil([] { return host::EventLoop::quitRequested(); });
            frame = nullptr;
        }
        host::MainQueue::instance().serve();
        host::EventLoop::resetQuit();
        jigsaw::MyFrame::setSplashSeconds(2.0);
    }

    void open() {
        frame = lang::adoptRef(new jigsaw::MyFrame);
        frame->setSoundInitializer([](int mix, unsigned char alternative) {
            return window::AudioClip::initialize(nullptr, mix, alternative);
        });
        ASSERT_TRUE(frame->create(nullptr, util::RectangleNM(0, 0, 1024, 768)));
        canvas = static_cast<JigsawCanvas*>(frame->getCanvas());
        ASSERT_NE(canvas, nullptr);
    }

    // Runs the main loop until what the game shows, read under the canvas lock, says so.
    bool until(std::function<bool()> const& done) {
        return tess_test::pumpUntil([&] { return sprite::underCanvasLock(*canvas, done); });
    }
    // A value of the game, read under the canvas lock.
    template <class F>
    auto read(F f) {
        return sprite::underCanvasLock(*canvas, f);
    }

    void input(host::WindowInput::Kind kind, int x, int y) {
        frame->hostInput(mouseInput(kind, x, y));
        tess_test::pump();
    }
    void click(int x, int y) {
        input(host::WindowInput::kMouseMoved, x, y);
        input(host::WindowInput::kMouseDown, x, y);
        input(host::WindowInput::kMouseUp, x, y);
    }

    TempFolder folder;
    ScopedEnv config{"XDG_CONFIG_HOME", folder.path("cfg").c_str()};
    ScopedResourceStore store{TESS_RESOURCES_DIR};
    AlertCounter alerts;
    piece_testing::PieceStaticsGuard guard;
    lang::Ref<jigsaw::MyFrame> frame;
    JigsawCanvas* canvas = nullptr;
};

TEST_F(Road, EventsFedToTheWindowLeadFromTheGalleryToACutBoard) {
    open();
    jigsaw::GallerySprite* gallery = nullptr;
    // The canvas takes presses once the loader has shown it, on this thread, after the start.
    ASSERT_TRUE(until([&] {
        gallery = canvas->getGallery();
        return canvas->isStarted() && canvas->visible() &&
               canvas->getState() == JigsawCanvas::kStateIdle && gallery != nullptr &&
               gallery->visible() && gallery->getCategoryCount() > 1;
    }));
    EXPECT_TRUE(frame->isSplashDone());

    // Another category.
    auto [tabX, tabY] = read([&] {
        sprite::ButtonSprite* tab = gallery->getTab(1);
        return std::pair{gallery->getX() + centreX(*tab), gallery->getY() + centreY(*tab)};
    });
    click(tabX, tabY);
    ASSERT_TRUE(until([&] {
        jigsaw::ThumbnailSprite* first = gallery->getThumbnail(0);
        return gallery->getCurCategory() == 1 && first != nullptr && first->visible();
    }));

    // Its first thumbnail: the start panel slides up with the cut preview over it.
    auto [thumbX, thumbY] = read([&] {
        jigsaw::ThumbnailSprite* first = gallery->getThumbnail(0);
        return std::pair{gallery->getX() + first->getX() + 8, gallery->getY() + first->getY() + 8};
    });
    click(thumbX, thumbY);
    StartDialog* start = nullptr;
    ASSERT_TRUE(until([&] {
        start = static_cast<StartDialog*>(canvas->getSlot(JigsawCanvas::kSlotStartDialog));
        return start->visible() && start->getY() == 768 - start->getHeight() &&
               canvas->getSlot(JigsawCanvas::kSlotCutPreview) != nullptr;
    }));
    EXPECT_FALSE(read([&] { return gallery->visible(); }));

    // The slider's knob dragged a quarter of the way to the right end: more pieces, yet a cut
    // that a sanitized build makes in seconds.
    int const before = read([] { return PieceSprite::getRows() * PieceSprite::getCols(); });
    auto [knobX, knobY, rightX, knobLeft] = read([&] {
        sprite::Sprite* knob = start->getKnob();
        util::RectangleNM const& track = start->getTrack();
        return std::tuple{start->getX() + centreX(*knob), start->getY() + centreY(*knob),
                          start->getX() + track.x + track.width, knob->getX()};
    });
    input(host::WindowInput::kMouseMoved, knobX, knobY);
    input(host::WindowInput::kMouseDown, knobX, knobY);
    int const toX = knobX + (rightX - knobX) / 4;
    input(host::WindowInput::kMouseDragged, (knobX + toX) / 2, knobY);
    input(host::WindowInput::kMouseDragged, toX, knobY);
    input(host::WindowInput::kMouseUp, toX, knobY);
    // The grid of the knob's last place: the one halfway has a grid of its own.
    int rows = 0, columns = 0;
    ASSERT_TRUE(until([&, knobLeft = knobLeft, knobX = knobX] {
        rows = PieceSprite::getRows();
        columns = PieceSprite::getCols();
        return !start->isDragging() && start->getKnob()->getX() == knobLeft + toX - knobX;
    }));
    EXPECT_GT(rows * columns, before);

    // Start: the cut runs behind the progress bar, then the board is up.
    auto [startX, startY] = read([&] {
        sprite::ButtonSprite* button = start->getStartButton();
        return std::pair{start->getX() + centreX(*button), start->getY() + centreY(*button)};
    });
    click(startX, startY);
    ASSERT_TRUE(until([&] {
        return canvas->getState() == JigsawCanvas::kStatePlaying &&
               canvas->getPieceThread() == nullptr;
    }));
    read([&] {
        EXPECT_EQ(canvas->getPieces().size(), rows * columns);
        EXPECT_EQ(canvas->getSlot(JigsawCanvas::kSlotCutPreview), nullptr);
        EXPECT_FALSE(start->visible());
        EXPECT_FALSE(gallery->visible());
        EXPECT_TRUE(canvas->getBoard()->visible());
        return 0;
    });
    EXPECT_TRUE(alerts.messages.empty());
}

} // namespace
