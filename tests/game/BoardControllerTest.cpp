// The board controller: building the game from the shipped data, layout, states, background,
// frames, the picture choice and a new cut, and the start-up frame's splash.
#include "game/JigsawCanvas.h"

#include "core/ByteArray.h"
#include "core/Random.h"
#include "core/String.h"
#include "game/BackgroundSprite.h"
#include "game/GallerySprite.h"
#include "game/GameTips.h"
#include "game/JigInfo.h"
#include "game/MenuSprite.h"
#include "game/MyFrame.h"
#include "game/PieceSprite.h"
#include "game/PieceThread.h"
#include "game/PreviewSprite.h"
#include "game/RestartDialog.h"
#include "game/SavedPuzzle.h"
#include "game/StartDialog.h"
#include "game/ThumbnailSprite.h"
#include "host/Alert.h"
#include "host/MainQueue.h"
#include "sprite/ButtonSprite.h"
#include "sprite/CanvasLock.h"
#include "sprite/NumberSprite.h"
#include "sprite/TextSprite.h"
#include "sprite/TiledSprite.h"
#include "tests/game/BoardTesting.h"
#include "tests/game/PanelTesting.h"
#include "tests/game/PieceTesting.h"
#include "tests/game/SavedPuzzleTesting.h"
#include "tests/support/Eventually.h"
#include "tests/support/TempFolder.h"
#include "tools/makepack/PackMaker.h"
#include "tools/makepack/PackWriter.h"
#include "tools/makepack/Picture.h"
#include "window/Frame.h"
#include "window/Graphics.h"
#include "window/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

using jigsaw::JigsawCanvas;
using jigsaw::PieceSprite;

namespace {

using Board = board_testing::Board;

struct Layout {
    int w, h;
    int pauseX, pauseY, panelX, panelY, timerX, timerY, gripX, gripY, menuX, menuY;
    int hintX, hintY, hintW, hintH;
};

TEST_F(Board, LaysOutTheGadgetsAtBothSizes) {
    // At the smallest size the first hint takes two lines inside the hint bar's inset, so the
    // bar grows upward from the timer panel's height.
    for (Layout const& c :
         {Layout{1024, 768, 968, 732, 848, 732, 908, 740, 1008, 752, 8, 744, 168, 732, 670, 36},
          Layout{621, 360, 565, 324, 445, 324, 505, 332, 605, 344, 8, 336, 168, 314, 267, 46}}) {
        SCOPED_TRACE(c.w);
        build(c.w, c.h);
        ASSERT_NE(canvas->getPauseButton(), nullptr);
        EXPECT_EQ(canvas->getState(), JigsawCanvas::kStateIdle);
        EXPECT_EQ(canvas->getPauseButton()->getX(), c.pauseX);
        EXPECT_EQ(canvas->getPauseButton()->getY(), c.pauseY);
        EXPECT_EQ(canvas->getTimerPanel()->getX(), c.panelX);
        EXPECT_EQ(canvas->getTimerPanel()->getY(), c.panelY);
        // The timer is centred (alignment 1): its anchor is the middle of the drawn digits,
        // on the middle of the timer panel.
        sprite::NumberSprite* timer = canvas->getTimer();
        EXPECT_EQ(timer->getX() + timer->getWidth() / 2, c.timerX);
        EXPECT_EQ(timer->getY(), c.timerY);
        EXPECT_EQ(slot(JigsawCanvas::kSlotResizeGrip)->getX(), c.gripX);
        EXPECT_EQ(slot(JigsawCanvas::kSlotResizeGrip)->getY(), c.gripY);
        EXPECT_EQ(canvas->getMenu()->getX(), c.menuX);
        EXPECT_EQ(canvas->getMenu()->getY(), c.menuY);
        jigsaw::GameTips* hints = canvas->getGameTips();
        EXPECT_EQ(hints->getX(), c.hintX);
        EXPECT_EQ(hints->getOpenY(), c.hintY);
        EXPECT_EQ(hints->getWidth(), c.hintW);
        EXPECT_EQ(hints->getHeight(), c.hintH);
        EXPECT_TRUE(canvas->getGallery()->visible());
    }
}

// Every place and size of the data file at the ends of the range the game takes, as
// place(i, v) sets integer i from its shipped value v: the board and its panels are built,
// laid out at the smallest and a larger size, shown and played with them, and no sum they make
// leaves an int (the asan preset's undefined-behaviour check stops the test at one that does).
class PlacesAtTheEnds : public Board {
protected:
    class Canvas : public board_testing::MarkingCanvas {
    public:
        void setImages(window::ImageArray& images, lang::ObjectArray& sounds) override {
            for (int i = 0; i < ints.length(); ++i)
                if (intRange(i).high == kPlaceLimit)
                    ints[i] = place(i, ints[i]);
            MarkingCanvas::setImages(images, sounds);
        }
        std::function<int(int, int)> place;
    };
    JigsawCanvas* makeCanvas() override {
        auto* c = new Canvas;
        c->place = place;
        return c;
    }
    // The shipped values, until a case sets its own.
    std::function<int(int, int)> place = [](int, int v) { return v; };
};

TEST_F(PlacesAtTheEnds, TheGameIsLaidOutAndPlayedWithoutASumLeavingAnInt) {
    int const limit = JigsawCanvas::kPlaceLimit;
    struct Case {
        char const* what;
        std::function<int(int, int)> place;
    } const cases[] = {
        {"all at the low end", [=](int, int) { return -limit; }},
        {"all at the high end", [=](int, int) { return limit; }},
        {"even ones low, odd ones high", [=](int i, int) { return i % 2 == 0 ? -limit : limit; }},
        {"every offset made larger by the limit",
         [=](int, int v) { return v < 0               ? -limit
                                  : v + limit > limit ? limit
                                                      : v + limit; }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        place = c.place;
        build(621, 360);
        EXPECT_EQ(slot(JigsawCanvas::kSlotResizeGrip)->getX(), 621 + c.place(145, -16))
            << "the board took the places";
        canvas->setPackPath(pack(320, 240));
        ASSERT_TRUE(canvas->zoomToImage(0, 0));
        for (int panel : {JigsawCanvas::kSlotInfoDialog, JigsawCanvas::kSlotExitDialog,
                          JigsawCanvas::kSlotCompletedDialog, JigsawCanvas::kSlotOptionsDialog,
                          JigsawCanvas::kSlotRestartDialog, JigsawCanvas::kSlotSavingNotice})
            sprite::underCanvasLock(*canvas, [&] { canvas->getSlot(panel)->show(1); });
        canvas->setDesktopPictureAllowed(true);
        sprite::underCanvasLock(*canvas, [&] {
            canvas->getSlot(JigsawCanvas::kSlotCompletedDialog)->show(0);
            canvas->getSlot(JigsawCanvas::kSlotCompletedDialog)->show(1);
        });
        canvas->resize(3000, 2000);
        canvas->resized();
        EXPECT_EQ(slot(JigsawCanvas::kSlotResizeGrip)->getX(), 3000 + c.place(145, -16));
        canvas->resize(621, 360);
        canvas->resized();

        PieceSprite::setPuzzleSize(2, 3);
        canvas->startGame(jigsaw::StartDialog::kStartPlay);
        ASSERT_TRUE(playUntilPlaying());
        canvas->togglePause();
        canvas->showQuit(true);
        canvas->resize(1024, 768);
        canvas->resized();
        EXPECT_EQ(canvas->getState(), JigsawCanvas::kStatePaused);
    }
}

TEST_F(Board, TheStateStack) {
    EXPECT_EQ(canvas->popState(), JigsawCanvas::kStateNone);
    for (int i = 0; i < 9; ++i)
        canvas->pushState(JigsawCanvas::kStatePaused);
    EXPECT_EQ(canvas->getStackDepth(), 8) << "a ninth entry is refused";
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(canvas->popState(), JigsawCanvas::kStatePaused);
    EXPECT_EQ(canvas->popState(), JigsawCanvas::kStateNone);
}

TEST_F(Board, BackgroundColourAndPattern) {
    // The options panel's answers, as the input thread gives them: under the canvas lock, the
    // choice stored once the lock is let go.
    auto colour = [&](int n) {
        sprite::underCanvasLock(*canvas, [&] { canvas->setBackgroundColor(n); });
    };
    auto pattern = [&](int n) {
        sprite::underCanvasLock(*canvas, [&] { canvas->setBackgroundPattern(n); });
    };
    colour(7);
    EXPECT_EQ(canvas->getBackgroundColor(), 7);
    EXPECT_EQ(user->ints["BACKGROUND"], 7);
    int writes = user->writes["BACKGROUND"];
    colour(7);
    EXPECT_EQ(user->writes["BACKGROUND"], writes) << "the same colour writes nothing";
    for (int outside : {0, 16, -3}) {
        colour(outside);
        EXPECT_EQ(user->ints["BACKGROUND"], 7) << "colour " << outside << " is not stored";
        EXPECT_EQ(canvas->getBackgroundColor(), 7) << "nothing shown for " << outside;
    }

    pattern(4);
    EXPECT_FALSE(canvas->getPatternLayer()->visible());
    pattern(5);
    EXPECT_TRUE(canvas->getPatternLayer()->visible());
    EXPECT_EQ(canvas->getBackgroundPattern(), 5);
    pattern(1);
    EXPECT_EQ(canvas->getBackgroundPattern(), 1);
    EXPECT_EQ(user->ints["BACKGROUNDPATTERN"], 1);
    pattern(6);
    EXPECT_EQ(user->ints["BACKGROUNDPATTERN"], 1) << "pattern 6 is not stored";
    EXPECT_EQ(canvas->getBackgroundPattern(), 1);
}

TEST_F(Board, StoredBackgroundsOutsideTheirRangeStartWithTheUsualOnes) {
    for (auto [color, pattern] : {std::pair{0, 0}, std::pair{99, 9}}) {
        build(1024, 768, {{"BACKGROUND", color}, {"BACKGROUNDPATTERN", pattern}});
        EXPECT_EQ(canvas->getBackgroundColor(), 4);
        EXPECT_EQ(canvas->getBackgroundPattern(), 1);
    }
}

TEST(BoardPictureChoice, PracticalSizes) {
    struct Case {
        int w, h, pw, ph;
    } const cases[] = {
        {800, 600, 640, 480}, {600, 480, 600, 450}, {320, 600, 320, 240}, {1024, 768, 640, 480}};
    for (Case const& c : cases) {
        int pw = 0, ph = 0;
        JigsawCanvas::practicalSize(c.w, c.h, pw, ph);
        EXPECT_EQ(pw, c.pw) << c.w << "x" << c.h;
        EXPECT_EQ(ph, c.ph) << c.w << "x" << c.h;
    }
}

TEST(BoardPictureChoice, PreviewSmoothness) {
    EXPECT_EQ(JigsawCanvas::previewSmoothness(41, 64), 40);
    EXPECT_EQ(JigsawCanvas::previewSmoothness(41, 1200), 21);
    EXPECT_EQ(JigsawCanvas::previewSmoothness(20, 1200), 20);
    EXPECT_EQ(JigsawCanvas::previewSmoothness(41, 63), 41);
}

TEST(BoardPictureChoice, OnePieceShufflesWithItself) {
    util::Random r(5);
    int order[1] = {0};
    JigsawCanvas::shuffleOrder(r, order, 1);
    EXPECT_EQ(order[0], 0);
}

TEST(BoardPictureChoice, TheShuffleKeepsEveryIndex) {
    util::Random r(9);
    std::vector<int> order(50);
    for (int i = 0; i < 50; ++i)
        order[size_t(i)] = i;
    JigsawCanvas::shuffleOrder(r, order.data(), 50);
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(sorted[size_t(i)], i);
}

TEST_F(Board, PauseIsIgnoredWhileTheGalleryIsUp) {
    canvas->togglePause();
    EXPECT_EQ(canvas->getState(), JigsawCanvas::kStateIdle) << "the gallery is up";
}

TEST_F(Board, ANewPuzzleIsCutScatteredAndPlayable) {
    canvas->setPackPath(pack(320, 240));
    ASSERT_TRUE(canvas->zoomToImage(0, 0));
    ASSERT_NE(canvas->getSlot(JigsawCanvas::kSlotCutPreview), nullptr);
    PieceSprite::setPuzzleSize(3, 4);
    PieceSprite::setPieceSize(PieceSprite::getScaledWidth() / 4,
                              PieceSprite::getScaledHeight() / 3);
    canvas->startGame(jigsaw::StartDialog::kStartPlay);
    EXPECT_EQ(canvas->getState(), JigsawCanvas::kStateCutting);
    ASSERT_TRUE(playUntilPlaying());
    EXPECT_EQ(canvas->getPieces().size(), 12);
    EXPECT_EQ(canvas->getSlot(JigsawCanvas::kSlotCutPreview), nullptr) << "the preview goes";
    EXPECT_FALSE(canvas->getGallery()->visible());
    EXPECT_TRUE(canvas->getBoard()->visible());
    for (int i = 0; i < canvas->getPieces().size(); ++i) {
        auto* p = static_cast<PieceSprite*>(canvas->getPieces().elementAt(i));
        EXPECT_GE(p->getX(), 0);
        EXPECT_LE(p->getX(), 1024 - PieceSprite::getWidthWithLobe());
        EXPECT_LE(p->getY(), 768 - PieceSprite::getHeightWithLobe());
    }

    // The clock counts whole seconds while playing, not while paused.
    clock.advance(2500);
    canvas->nextFrame();
    EXPECT_EQ(canvas->getTimer()->getNumber(), 2);
    canvas->togglePause();
    EXPECT_EQ(canvas->getState(), JigsawCanvas::kStatePaused);
    clock.advance(5000);
    canvas->nextFrame();
    canvas->togglePause();
    EXPECT_EQ(canvas->getState(), JigsawCanvas::kStatePlaying);
    canvas->nextFrame();
    EXPECT_EQ(playingTime(), 2500);
}

// The frames of a cut show the loading picture centred and the bar clipped to the progress;
// while nothing moves, a frame asks to redraw the bar alone, not the picture over the preview.
TEST_F(Board, CutFramesShowTheProgressAndRedrawOnlyTheBar) {
    frame->show(1);
    canvas->show(1);
    frame->idle(); // the back buffer that redraw draws into
    canvas->setPackPath(pack(320, 240));
    canvas->checkAndStart(0, 0); // the gallery gives way to the start panel
    ASSERT_TRUE(handled()) << "the preview that the panel asked for";
    PieceSprite::setPuzzleSize(3, 4);
    PieceSprite::setPieceSize(PieceSprite::getScaledWidth() / 4,
                              PieceSprite::getScaledHeight() / 3);
    canvas->startGame(jigsaw::StartDialog::kStartPlay);
    sprite::Sprite* picture = slot(JigsawCanvas::kSlotLoadingPicture);
    sprite::Sprite* bar = slot(JigsawCanvas::kSlotProgressBar);
    auto dirty = [&] {
        util::RectangleNM r = canvas->getDirtyRect();
        return std::vector<int>{r.x, r.y, r.width, r.height};
    };
    struct Step {
        int percent;
        bool first;
    } const steps[] = {{40, true}, {40, false}, {75, false}};
    for (Step const& step : steps) {
        SCOPED_TRACE(step.percent);
        // Not 0: the frame does not start the piece thread.
        canvas->setPercent(step.percent);
        canvas->redraw();
        ASSERT_EQ(dirty()[2], 0) << "drawn";
        canvas->nextFrame();
        EXPECT_TRUE(picture->visible());
        EXPECT_EQ(picture->getX(), (1024 - picture->getWidth()) / 2);
        EXPECT_EQ(picture->getY(), (768 - picture->getHeight()) / 2);
        EXPECT_TRUE(bar->visible());
        auto clip = lang::adoptRef(bar->getClip()); // a reference for the caller
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->width, bar->getWidth() * step.percent / 100);
        if (!step.first) {
            EXPECT_EQ(dirty(), (std::vector<int>{bar->getX(), bar->getY(), bar->getWidth(),
                                                 bar->getHeight()}));
        }
    }
    canvas->setPercent(0);
    ASSERT_TRUE(playUntilPlaying());
    EXPECT_FALSE(picture->visible());
    EXPECT_FALSE(bar->visible());
}

TEST_F(Board, AFailedResumeGoesBackToTheGallery) {
    canvas->setPackPath(pack(64, 48));
    sprite::underCanvasLock(*canvas, [&] { canvas->getGallery()->show(0); });
    canvas->startGame(3001);
    EXPECT_TRUE(tess_test::eventually([&] {
        canvas->nextFrame();
        return canvas->getState() == JigsawCanvas::kStateIdle &&
               canvas->getPieceThread() == nullptr;
    }));
    EXPECT_TRUE(canvas->getGallery()->visible());
    EXPECT_EQ(canvas->getPieces().size(), 0);
    EXPECT_FALSE(canvas->getBoard()->visible());
    EXPECT_FALSE(canvas->isLoading());
}

TEST_F(Board, AnUnreadablePictureKeepsTheGallery) {
    canvas->setPackPath(lang::String(folder.path("missing.jig").c_str()));
    canvas->checkAndStart(0, 0);
    ASSERT_TRUE(handled());
    EXPECT_TRUE(canvas->getGallery()->visible());
    EXPECT_EQ(canvas->getSlot(JigsawCanvas::kSlotCutPreview), nullptr);
    EXPECT_FALSE(canvas->getSlot(JigsawCanvas::kSlotStartDialog)->visible());
}

// A pack whose picture is damaged in its middle (zeros written over its data, the file's length
// kept) plays no garbled picture: the decoder's data ends early, and the player is told which
// pack could not be read, as standard error is beside the decoder's warning. A picture with a
// milder warning (stray bytes before its end marker, as many real pictures have) plays.
TEST_F(Board, ADamagedPictureIsToldWithItsPackAndAMilderWarningPlays) {
    makepack::Picture p(320, 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 3 * 320; ++x)
            p.row(y)[x] = uint8_t(40 + x / 8 + y / 2);
    makepack::PackRequest r;
    r.name = "Ramp";
    r.packID = "RAMP";
    makepack::PackContents const whole = makepack::PackMaker::contents(r, p.encodeJpeg(90));
    makepack::PackContents zeroed = whole;
    size_t const n = zeroed.picture.size();
    std::fill(zeroed.picture.begin() + long(n * 2 / 5), zeroed.picture.begin() + long(n * 3 / 5),
              uint8_t(0));
    makepack::PackContents stray = whole;
    stray.picture.insert(stray.picture.end() - 2, 64, uint8_t(0x5A));
    struct Case {
        char const* what;
        makepack::PackContents const& contents;
        bool plays;
        char const* warning;
    } const cases[] = {
        {"zeros over the middle", zeroed, false, "premature end of data segment"},
        {"stray bytes before the end marker", stray, true, "extraneous bytes before marker"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        build(1024, 768);
        std::string const path = folder.write("Ramp.jig", board_testing::packFile(c.contents));
        std::vector<std::string> told;
        host::Alert::setStandInForTesting([&](host::Alert::Request const& q) {
            told.push_back(q.message);
            return 1;
        });
        canvas->setPackPath(lang::String(path.c_str()));
        ::testing::internal::CaptureStderr();
        canvas->checkAndStart(0, 0);
        bool const done = handled();
        std::string const said = ::testing::internal::GetCapturedStderr();
        host::Alert::setStandInForTesting({});
        ASSERT_TRUE(done);
        EXPECT_NE(said.find("Tessaloon: picture of " + path + ": "), std::string::npos) << said;
        EXPECT_NE(said.find(c.warning), std::string::npos) << said;
        if (c.plays) {
            EXPECT_TRUE(told.empty());
            EXPECT_TRUE(slot(JigsawCanvas::kSlotStartDialog)->visible());
        } else {
            EXPECT_EQ(told,
                      std::vector<std::string>{
                          "This puzzle's picture could not be read. Its pack is " + path + "."});
            EXPECT_TRUE(canvas->getGallery()->visible());
            EXPECT_FALSE(slot(JigsawCanvas::kSlotStartDialog)->visible());
        }
    }
}

// A game saved on a picture that its pack no longer holds (the pack was remade from another
// picture): the question says so before anything else and offers no Continue, only starting
// afresh or going back, and the thumbnail shows no badge. A game saved on the pack's own picture
// is offered as before.
TEST_F(Board, AGameSavedOnAPackChangedSinceIsToldAndNotOffered) {
    for (bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "the pack remade" : "the same pack");
        build(1024, 768);
        jigsaw::GallerySprite* gallery = canvas->getGallery();
        auto const found = sprite::underCanvasLock(*canvas, [&] {
            jigsaw::ThumbnailSprite* t = gallery->getThumbnail(0);
            EXPECT_NE(t, nullptr) << "a sample pack";
            lang::String k = gallery->getCategoryName(gallery->getCurCategory()) + ":";
            k += t ? t->getFileName() : lang::String();
            return std::pair<std::string, std::string>(
                static_cast<char const*>(k), t ? static_cast<char const*>(t->getPath()) : "");
        });
        std::string const key = found.first, path = found.second;
        ASSERT_FALSE(path.empty());
        lang::ByteArray picture;
        jighandler::JigInfo::GetJPEG(lang::String(path.c_str()), picture);
        uint32_t const checksum = jigsaw::SavedPuzzle::checksumOf(
            static_cast<unsigned char const*>(picture), size_t(picture.length()));
        saved_testing::Bytes record = saved_testing::handBuilt(6);
        saved_testing::appendInt(record, changed ? checksum ^ 1 : checksum);
        user->storeData(key, record);
        // The category read again, as the way back to the gallery does.
        jigsaw::GallerySprite::CategoryScan scan = gallery->scanCategory(gallery->getCurCategory());
        sprite::underCanvasLock(*canvas, [&] {
            gallery->showCategory(std::move(scan));
            gallery->setCurItem(0);
            canvas->chooseCurrentThumbnail(); // as a press on it does
            canvas->setPackPath(lang::String(path.c_str()));
            EXPECT_EQ(gallery->getThumbnail(0)->getState(), jigsaw::SavedPuzzle::kInProgress);
            EXPECT_EQ(gallery->getThumbnail(0)->isPackChanged(), changed) << "no badge";
        });

        canvas->checkAndStart(0, 0);
        ASSERT_TRUE(handled());
        auto* restart = static_cast<jigsaw::RestartDialog*>(slot(JigsawCanvas::kSlotRestartDialog));
        sprite::CanvasLock lock(*canvas);
        EXPECT_TRUE(restart->visible());
        EXPECT_FALSE(slot(JigsawCanvas::kSlotStartDialog)->visible());
        sprite::TextSprite& words = restart->getPackChangedText();
        EXPECT_EQ(words.visible(), changed);
        EXPECT_GT(words.getWidth(), 0);
        EXPECT_LE(words.getX() + words.getWidth(), restart->getWidth()) << "the words fit";
        EXPECT_EQ(restart->getResumeButton().visible(), !changed);
        EXPECT_EQ(restart->getResumeButton().enabled(), !changed) << "a press answers nothing";
        EXPECT_TRUE(restart->getNewGameButton().visible());
        EXPECT_TRUE(restart->getBackButton().visible());
        EXPECT_EQ(user->storedData(key), record) << "the record stays until the new game is saved";
    }
}

// A resize with the start or restart panel up reads the picture again. When it can no longer
// be read, the message (which waits on this thread) comes after the canvas lock is let go.
TEST_F(Board, AResizeTellsOfAnUnreadablePictureOutsideTheCanvasLock) {
    for (int panel : {JigsawCanvas::kSlotStartDialog, JigsawCanvas::kSlotRestartDialog}) {
        SCOPED_TRACE(panel);
        build(1024, 768);
        std::vector<std::pair<std::string, bool>> told;
        host::Alert::setStandInForTesting([&](host::Alert::Request const& r) {
            told.emplace_back(r.message, canvas->holdsCanvasLock());
            return 1;
        });
        canvas->setPackPath(pack(320, 240));
        canvas->checkAndStart(0, 0);
        ASSERT_TRUE(handled()) << "the preview that the panel asked for";
        if (panel == JigsawCanvas::kSlotRestartDialog) {
            sprite::CanvasLock lock(*canvas);
            slot(JigsawCanvas::kSlotStartDialog)->show(0);
            slot(JigsawCanvas::kSlotRestartDialog)->show(1);
        }
        ASSERT_TRUE(slot(panel)->visible());
        folder.write("p.jig", "not a pack");
        canvas->resized();
        host::Alert::setStandInForTesting({});
        std::string const notice =
            "This puzzle's picture could not be read. Its pack is " + folder.path("p.jig") + ".";
        EXPECT_EQ(told, (std::vector<std::pair<std::string, bool>>{{notice, false}}));
        EXPECT_TRUE(slot(panel)->visible()) << "the panel stays for the way back";
    }
}

TEST_F(Board, StopThreadsEndsACutAtTheNextPiece) {
    canvas->setPackPath(pack(640, 480));
    ASSERT_TRUE(canvas->zoomToImage(0, 0));
    PieceSprite::setPuzzleSize(26, 35);
    PieceSprite::setPieceSize(640 / 35, 480 / 26);
    canvas->startGame(jigsaw::StartDialog::kStartPlay);
    canvas->nextFrame(); // starts the piece thread
    canvas->stopThreads();
    clock.letGo(); // the render thread runs on to its end
    canvas->destroy();
    EXPECT_EQ(canvas->getPieceThread(), nullptr);
    EXPECT_LT(canvas->getPieces().size(), 910);
    EXPECT_NE(canvas->getState(), JigsawCanvas::kStatePlaying);
}

TEST(MyFrameSplash, TheOverlayPulses) {
    struct Case {
        int tick, alpha;
    } const cases[] = {{0, 0}, {4, 63}, {12, 127}, {20, 64}, {24, 0}};
    for (Case const& c : cases)
        EXPECT_EQ(jigsaw::MyFrame::overlayAlpha(c.tick), c.alpha) << c.tick;
}

TEST(MyFrameSplash, PicksTheFirstValidSplashInTheResourcesFolder) {
    ScopedResourceStore store(TESS_RESOURCES_DIR);
    lang::setResourceDLL("Jigsaw.dll");
    TempFolder folder;
    makepack::Picture p(6, 4);
    std::vector<uint8_t> jpeg = p.encodeJpeg(90);
    folder.write("loading.jpg", std::string(jpeg.begin(), jpeg.end()));
    folder.write("loading.png", "not a picture");
    auto splash = lang::Ref<window::Image>::adopt(
        jigsaw::MyFrame::loadSplash(lang::String(folder.path().string().c_str())));
    EXPECT_TRUE(splash->valid());
    EXPECT_EQ(splash->getWidth(), 6);

    TempFolder empty;
    auto logo = lang::Ref<window::Image>::adopt(
        jigsaw::MyFrame::loadSplash(lang::String(empty.path().string().c_str())));
    EXPECT_STREQ(logo->getImageSource(), "+logo");
}

} // namespace
