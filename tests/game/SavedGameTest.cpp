// The board's saved puzzle: what a game stores, when it stores nothing, and what a resume
// rebuilds from a stored record or refuses.
#include "game/BackgroundSprite.h"
#include "game/ExitDialog.h"
#include "game/GallerySprite.h"
#include "game/JigInfo.h"
#include "game/JigsawCanvas.h"
#include "game/PieceSprite.h"
#include "game/RestartDialog.h"
#include "game/SavedPuzzle.h"
#include "game/SavingNotice.h"
#include "game/Side.h"
#include "game/StartDialog.h"
#include "host/Alert.h"
#include "host/MainQueue.h"
#include "sprite/ButtonSprite.h"
#include "sprite/CanvasLock.h"
#include "tests/game/BoardTesting.h"
#include "tests/game/SavedPuzzleTesting.h"
#include "tests/support/Eventually.h"
#include "tests/support/TempFolder.h"
#include "tools/makepack/PackMaker.h"
#include "tools/makepack/Picture.h"
#include "window/Image.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

using jigsaw::JigsawCanvas;
using jigsaw::PieceSprite;
using jigsaw::SavedPuzzle;
using jigsaw::Side;
using namespace saved_testing;

namespace {

constexpr char const* kKey = "Animals:grey.jig";
// What the game writes after a record's end mark: the picture's checksum and the board's size.
constexpr size_t kTrailer = 4 + 5;

class SavedGame : public board_testing::Board {
protected:
    void SetUp() override {
        host::Alert::setStandInForTesting([this](host::Alert::Request const& r) {
            {
                std::lock_guard hold(toldLock);
                told.push_back(r.message);
            }
            ++alerts;
            return 1;
        });
        freshBoard();
        alerts.store(0); // the empty gallery's own
    }
    void TearDown() override {
        Board::TearDown();
        host::Alert::setStandInForTesting({});
    }

    // A board of its own, with the test's pack and key chosen.
    void freshBoard() {
        build(1024, 768, {{"ROTATION", 1}});
        canvas->setPackPath(pack(320, 240));
        canvas->setPuzzleKey(kKey);
    }

    // Chooses the picture and a rows x columns cut, as the start panel leaves them.
    void choose(int rows, int columns) {
        ASSERT_TRUE(canvas->zoomToImage(0, 0));
        PieceSprite::setPuzzleSize(rows, columns);
        PieceSprite::setPieceSize(PieceSprite::getScaledWidth() / columns,
                                  PieceSprite::getScaledHeight() / rows);
    }

    // Cuts a new puzzle and plays until it can be played; every piece is then put in its own
    // place well inside the board, off the gadgets.
    void playNew(int rows, int columns) {
        choose(rows, columns);
        canvas->startGame(jigsaw::StartDialog::kStartPlay);
        ASSERT_TRUE(playUntilPlaying());
        sprite::CanvasLock lock(*canvas);
        for (PieceSprite* p : bottomUp())
            p->setPosition(40 + 150 * (p->getColumn() - 1), 30 + 140 * (p->getRow() - 1));
    }

    bool resume() {
        canvas->startGame(jigsaw::RestartDialog::kRestartResume);
        return playUntilPlaying();
    }

    // Back to the gallery, the saving notice stepped until it lets the board go.
    bool leave() {
        canvas->showGallery();
        return tess_test::eventually([&] {
            canvas->nextFrame();
            return canvas->getGallery()->visible() && canvas->getPieces().size() == 0;
        });
    }

    // The notice has shown the end of the save and gone.
    bool noticeFinishes() {
        auto* notice =
            static_cast<jigsaw::SavingNotice*>(canvas->getSlot(JigsawCanvas::kSlotSavingNotice));
        return tess_test::eventually([&] {
            canvas->nextFrame();
            return notice->getProgress() == jigsaw::SavingNotice::kIdle && !notice->visible();
        });
    }

    std::vector<PieceSprite*> bottomUp() {
        std::vector<PieceSprite*> out;
        jigsaw::BackgroundSprite& board = *canvas->getBoard();
        for (int i = 0; i < board.getChildCount(); ++i)
            if (board.elementAt(i)->typeof("PieceSprite"))
                out.push_back(static_cast<PieceSprite*>(board.elementAt(i)));
        return out;
    }

    std::vector<std::vector<int32_t>> boardState() {
        std::vector<std::vector<int32_t>> out;
        for (PieceSprite* p : bottomUp())
            out.push_back(pieceState(*p));
        return out;
    }

    Bytes stored() { return user->storedData(kKey); }

    // Each piece's picture from the bottom child up, as shown.
    std::vector<std::vector<uint32_t>> pieceImages() {
        std::vector<std::vector<uint32_t>> out;
        for (PieceSprite* p : bottomUp()) {
            std::vector<uint32_t> pixels;
            if (window::Image* image = p->getImage())
                for (int y = 0; y < p->getHeight(); ++y)
                    for (int x = 0; x < p->getWidth(); ++x)
                        pixels.push_back(piece_testing::pixelAt(*image, x, y));
            out.push_back(std::move(pixels));
        }
        return out;
    }

    // The checksum that a record keeps of the picture of the pack at path.
    static uint32_t pictureChecksum(lang::String const& path) {
        lang::ByteArray bytes;
        jighandler::JigInfo::GetJPEG(path, bytes);
        return SavedPuzzle::checksumOf(static_cast<unsigned char const*>(bytes),
                                       size_t(bytes.length()));
    }

    std::atomic<int> alerts{0};
    std::mutex toldLock;
    std::vector<std::string> told;
};

TEST_F(SavedGame, AGameIsStoredFieldByFieldInTheBoardsStackingOrder) {
    playNew(kRows, kColumns);
    clock.advance(4321);
    canvas->nextFrame();
    canvas->savePuzzle(false);
    Bytes const b = stored();
    ASSERT_EQ(b.size(), 210u + kTrailer) << "the picture's checksum and the board's size after "
                                            "the end mark";
    EXPECT_EQ(b[0], 6);
    EXPECT_EQ(b[1], 1);
    EXPECT_EQ(uint32_t(intAt(b, 2)), canvas->getSeed());
    EXPECT_EQ(b[6], 1) << "rotation allowed";
    EXPECT_EQ(intAt(b, 15), PieceSprite::getScaledWidth());
    EXPECT_EQ(intAt(b, 23), kRows);
    EXPECT_EQ(intAt(b, 27), kColumns);
    EXPECT_EQ(intAt(b, 35), PieceSprite::getPieceWidth());
    EXPECT_EQ(intAt(b, 69), kPieces);
    EXPECT_EQ(intAt(b, kTime), 4321);
    EXPECT_EQ(b[209], 0x74);
    EXPECT_EQ(uint32_t(intAt(b, 210)), pictureChecksum(canvas->getPackPath()));
    EXPECT_EQ((Bytes(b.begin() + 214, b.end())), (Bytes{0x62, 1024 >> 8, 1024 & 255, 768 >> 8, 0}));
    std::vector<PieceSprite*> const pieces = bottomUp();
    ASSERT_EQ(pieces.size(), size_t(kPieces));
    for (size_t i = 0; i < pieces.size(); ++i) {
        size_t const at = kFirstPiece + kPieceSize * i;
        PieceSprite const& p = *pieces[i];
        EXPECT_EQ(
            (std::vector<int>{int16_t(b[at] << 8 | b[at + 1]), int16_t(b[at + 2] << 8 | b[at + 3]),
                              intAt(b, at + 4), b[at + 8], b[at + 9], b[at + 10]}),
            (std::vector<int>{p.getLeft(), p.getTop(), p.getGroup(), p.getRow(), p.getColumn(),
                              p.getRotation() / 90}))
            << "record " << i;
    }
}

TEST_F(SavedGame, AHalfDonePuzzleLeftAndResumedAfterPreviewingAnotherSizeComesBackWhole) {
    playNew(kRows, kColumns);
    // Half done: two groups, one of them turned and moved, and a played minute.
    PieceSprite& a = *PieceSprite::getPiece(1, 1);
    PieceSprite& b = *PieceSprite::getPiece(3, 2);
    {
        sprite::CanvasLock lock(*canvas);
        a.add(*PieceSprite::getPiece(1, 2));
        a.add(*PieceSprite::getPiece(2, 1));
        b.add(*PieceSprite::getPiece(3, 3));
        b.rotateGroup(b.getCenterX(), b.getCenterY(), true);
        b.moveGroupBy(25, -10);
    }
    clock.advance(61500);
    canvas->nextFrame();
    auto const before = boardState();
    int64_t const elapsed = playingTime();
    ASSERT_EQ(elapsed, 61500);
    ASSERT_TRUE(leave());
    Bytes const saved = stored();
    ASSERT_EQ(saved.size(), 210u + kTrailer);

    // The thumbnail chosen again: another size previewed, then the saved puzzle resumed.
    choose(6, 8);
    Side::gCornerVariability = 1;
    ASSERT_TRUE(resume());
    EXPECT_EQ(boardState(), before);
    EXPECT_EQ(playingTime(), elapsed);
    EXPECT_EQ(canvas->getPieces().size(), kPieces);
    EXPECT_TRUE(PieceSprite::getPiece(2, 1)->isInSameGroup(*PieceSprite::getPiece(1, 2)));
    EXPECT_FALSE(PieceSprite::getPiece(2, 1)->isInSameGroup(*PieceSprite::getPiece(3, 3)));

    canvas->savePuzzle(false);
    EXPECT_EQ(stored(), saved) << "saved again to the same bytes";
}

// A pack whose picture varies over its whole area, so that a picture scaled to another size
// gives other pieces.
lang::String patternedPack(TempFolder& folder, int w, int h) {
    makepack::Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                p.row(y)[3 * x + c] = uint8_t((x * 7 + y * 3 + c * 85) & 255);
    makepack::PackRequest r;
    r.name = "Pattern";
    r.packID = "PTRN";
    return lang::String(
        folder
            .write("shape.jig",
                   board_testing::packFile(makepack::PackMaker::contents(r, p.encodeJpeg(90))))
            .c_str());
}

TEST_F(SavedGame, PuzzlesOfOtherShapesAreResumedAsTheyWereLeft) {
    struct Case {
        char const* what;
        int w0, h0, rows, columns;
    };
    // 601 x 1200 is kept at 240 x 480, which fitting it into 240 x 480 again would make
    // 240 x 479.
    for (Case c : {Case{"portrait", 600, 1200, 4, 2}, Case{"portrait that rounds", 601, 1200, 4, 2},
                   Case{"panorama", 2000, 300, 1, 5}}) {
        SCOPED_TRACE(c.what);
        canvas->setPackPath(patternedPack(folder, c.w0, c.h0));
        playNew(c.rows, c.columns);
        PieceSprite& a = *PieceSprite::getPiece(1, 1);
        {
            sprite::CanvasLock lock(*canvas);
            a.add(*PieceSprite::getPiece(1, 2));
            a.rotateGroup(a.getCenterX(), a.getCenterY(), true);
            a.moveGroupBy(30, 20);
        }
        auto const before = boardState();
        auto const images = pieceImages();
        int const w = PieceSprite::getScaledWidth(), h = PieceSprite::getScaledHeight();
        ASSERT_LE(w, 640);
        ASSERT_LE(h, 480);
        ASSERT_TRUE(leave());
        auto const parsed = SavedPuzzle::parse(stored().data(), stored().size());
        ASSERT_TRUE(parsed.record) << parsed.reason;
        EXPECT_EQ(parsed.record->origWidth, c.w0);
        EXPECT_EQ(parsed.record->origHeight, c.h0);
        EXPECT_EQ(parsed.record->scaledWidth, w);
        EXPECT_EQ(parsed.record->scaledHeight, h);

        choose(2, 2); // the thumbnail chosen again: the picture fitted anew
        ASSERT_TRUE(resume());
        EXPECT_EQ(PieceSprite::getScaledWidth(), w);
        EXPECT_EQ(PieceSprite::getScaledHeight(), h);
        EXPECT_EQ(boardState(), before);
        EXPECT_TRUE(images == pieceImages()) << "the pieces' pictures";
        EXPECT_TRUE(PieceSprite::getPiece(1, 1)->isInSameGroup(*PieceSprite::getPiece(1, 2)));
        ASSERT_TRUE(leave());
    }
}

// A pack remade under the same name from another picture: the saved cut would fall on the new
// picture, so the record is not resumed; the player is told and the start panel offers a new cut.
// The record stays until the new puzzle is saved over it.
TEST_F(SavedGame, APackRemadeFromAnotherPictureStartsAfresh) {
    struct Case {
        char const* what;
        int w, h;
        uint8_t shade;
        bool oldRecord; // saved before records kept the picture's checksum
    } const cases[] = {
        {"another size", 400, 300, 128, false},
        {"the same size, another picture", 320, 240, 60, false},
        {"another size, a record without a checksum", 400, 300, 128, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        build(1024, 768, {{"ROTATION", 1}});
        lang::String const path = pack(320, 240);
        canvas->setPackPath(path);
        canvas->setPuzzleKey(kKey);
        playNew(kRows, kColumns);
        ASSERT_TRUE(leave());
        Bytes record = stored();
        if (c.oldRecord) {
            record.resize(78 + 11 * kPieces);
            user->storeData(kKey, record);
        }
        makepack::PackContents remade = board_testing::greyPack(c.w, c.h);
        if (c.shade != 128) {
            makepack::Picture p(c.w, c.h);
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < 3 * c.w; ++x)
                    p.row(y)[x] = c.shade;
            makepack::PackRequest r;
            r.name = "Grey";
            r.packID = "GREY";
            remade = makepack::PackMaker::contents(r, p.encodeJpeg(90));
        }
        folder.write("p.jig", board_testing::packFile(remade));
        alerts.store(0);
        told.clear();

        choose(kRows, kColumns); // the thumbnail chosen again: its picture is the new one
        canvas->startGame(jigsaw::RestartDialog::kRestartResume);
        EXPECT_TRUE(tess_test::eventually([&] {
            canvas->nextFrame();
            host::MainQueue::instance().serve();
            return canvas->getPieceThread() == nullptr && alerts.load() == 1;
        }));
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find("pack has changed"), std::string::npos) << told[0];
        EXPECT_EQ(canvas->getPieces().size(), 0);
        EXPECT_TRUE(slot(JigsawCanvas::kSlotStartDialog)->visible());
        EXPECT_FALSE(canvas->getGallery()->visible());
        EXPECT_EQ(stored(), record);

        canvas->startGame(jigsaw::StartDialog::kStartPlay);
        ASSERT_TRUE(playUntilPlaying());
        EXPECT_EQ(PieceSprite::getOrigWidth(), c.w);
        canvas->savePuzzle(false);
        auto const parsed = SavedPuzzle::parse(stored().data(), stored().size());
        ASSERT_TRUE(parsed.record) << parsed.reason;
        EXPECT_EQ(parsed.record->origWidth, c.w);
        EXPECT_EQ(parsed.record->pictureChecksum, pictureChecksum(path));
        ASSERT_TRUE(leave());
    }
}

// Records saved before they kept the picture's checksum are resumed while the picture keeps its
// size (a version 6 record holds it), and get the checksum and the board's size at their next
// save.
TEST_F(SavedGame, ARecordWithoutAChecksumIsResumed) {
    playNew(kRows, kColumns);
    sprite::underCanvasLock(*canvas, [] { PieceSprite::getPiece(2, 2)->moveGroupBy(30, 10); });
    auto const before = boardState();
    ASSERT_TRUE(leave());
    Bytes const saved = stored();
    Bytes const old(saved.begin(), saved.begin() + 78 + 11 * kPieces);
    ASSERT_EQ(old.back(), 0x74);
    user->storeData(kKey, old);

    choose(2, 2);
    ASSERT_TRUE(resume());
    EXPECT_EQ(boardState(), before);
    EXPECT_EQ(alerts.load(), 0);
    canvas->savePuzzle(false);
    EXPECT_EQ(stored(), saved);
}

TEST_F(SavedGame, OlderVersionsAreResumed) {
    struct Case {
        int version;
        bool seeded;
    };
    for (Case c : {Case{5, true}, Case{4, false}}) {
        SCOPED_TRACE(c.version);
        choose(2, 2);
        user->storeData(kKey, handBuilt(c.version, 3));
        uint32_t const seedBefore = canvas->getSeed();
        ASSERT_TRUE(resume());
        ASSERT_EQ(canvas->getPieces().size(), kPieces);
        EXPECT_EQ(canvas->getSeed(), c.seeded ? 0x01020304u : seedBefore);
        EXPECT_EQ(playingTime(), 123456);
        EXPECT_EQ(PieceSprite::getPieceWidth(), 80);
        EXPECT_EQ(PieceSprite::getScaledWidth(), 320) << "the picture as it was chosen";
        // Piece 5 of the record: cell (2, 2), turned once, at (20, 505), in group 2.
        PieceSprite const& p = *PieceSprite::getPiece(rowOf(5), columnOf(5));
        EXPECT_EQ(p.getRotation(), 90);
        EXPECT_EQ(p.getLeft(), 20);
        EXPECT_EQ(p.getTop(), 505);
        EXPECT_EQ(p.getGroup(), 2);
        EXPECT_EQ(bottomUp()[5], &p) << "in the saved stacking order";
        if (c.version == 4) {
            ASSERT_EQ(p.getRightSide().getBezierCount(), 3);
            EXPECT_EQ(p.getRightSide().getBezierPoints()[2].x, 21);
            EXPECT_EQ(p.getRightSide().getBezierPoints()[2].y, -2);
        }
        ASSERT_TRUE(leave());
    }
}

TEST_F(SavedGame, RefusedRecordsBuildNothingAndChangeNothing) {
    std::vector<std::pair<std::string, Bytes>> records;
    for (Damage const& d : damages())
        records.emplace_back(d.name, d.record());
    Bytes const whole = handBuilt(6);
    for (size_t n = 0; n < whole.size(); ++n)
        records.emplace_back("cut at " + std::to_string(n),
                             Bytes(whole.begin(), whole.begin() + n));
    Bytes kind15 = whole, version3 = whole, version7 = whole;
    kind15[1] = 15;
    version3[0] = 3;
    version7[0] = 7;
    records.emplace_back("completed", SavedPuzzle::completedRecord());
    records.emplace_back("kind 15", kind15);
    records.emplace_back("version 3", version3);
    records.emplace_back("version 7", version7);

    choose(2, 2);
    for (auto const& [name, bytes] : records) {
        SCOPED_TRACE(name);
        user->storeData(kKey, bytes);
        auto const before = statics();
        uint32_t const seed = canvas->getSeed();
        EXPECT_FALSE(canvas->loadPuzzle(canvas->getPackPath()));
        EXPECT_EQ(canvas->getPieces().size(), 0);
        EXPECT_TRUE(bottomUp().empty());
        EXPECT_EQ(PieceSprite::getPiece(1, 1), nullptr);
        EXPECT_EQ(statics(), before);
        EXPECT_EQ(canvas->getSeed(), seed);
        EXPECT_EQ(stored(), bytes);
    }
    EXPECT_EQ(user->dataWriteCount(), 0);
}

TEST_F(SavedGame, AResumeThatIsRefusedGoesBackToTheGalleryWithOneMessage) {
    choose(2, 2);
    Bytes damaged = handBuilt(6);
    damaged[1] = 2;
    user->storeData(kKey, damaged);
    canvas->startGame(jigsaw::RestartDialog::kRestartResume);
    EXPECT_TRUE(tess_test::eventually([&] {
        canvas->nextFrame();
        host::MainQueue::instance().serve();
        return canvas->getPieceThread() == nullptr && alerts.load() == 1;
    }));
    EXPECT_TRUE(canvas->getGallery()->visible());
    EXPECT_EQ(canvas->getPieces().size(), 0);
    EXPECT_EQ(stored(), damaged);
}

TEST_F(SavedGame, TheExitPanelSavesAPuzzleInPlayAndNothingFromTheGallery) {
    struct Case {
        char const* name;
        bool fromGallery;
    };
    for (Case c : {Case{"mid-puzzle", false}, Case{"from the gallery", true}}) {
        SCOPED_TRACE(c.name);
        freshBoard();
        user->storeData(kKey, {6, 1});
        playNew(2, 2);
        if (c.fromGallery) {
            ASSERT_TRUE(leave());
        }
        Bytes const before = stored();
        int const writes = user->dataWriteCount();

        canvas->showQuit(true);
        auto* exitPanel =
            static_cast<jigsaw::ExitDialog*>(canvas->getSlot(JigsawCanvas::kSlotExitDialog));
        ASSERT_TRUE(exitPanel->visible());
        sprite::Sprite& button = exitPanel->getSaveQuitButton();
        auto press = panel_testing::press(exitPanel->getX() + button.getX() + 1,
                                          exitPanel->getY() + button.getY() + 1);
        canvas->handleMouseDown(press.get());
        EXPECT_FALSE(exitPanel->visible());
        EXPECT_EQ(canvas->getPercent(), 101);
        EXPECT_TRUE(noticeFinishes());
        if (c.fromGallery) {
            EXPECT_EQ(user->dataWriteCount(), writes);
            EXPECT_EQ(stored(), before);
            EXPECT_FALSE(canvas->getBoard()->visible()) << "the gallery stays in front";
            clock.letGo(); // the render thread runs on to its end
            canvas->destroy();
            EXPECT_EQ(user->dataWriteCount(), writes) << "destroy with the gallery up";
        } else {
            EXPECT_EQ(user->dataWriteCount(), writes + 1);
            EXPECT_EQ(stored().size(), 78u + 11u * 4u + kTrailer);
        }
    }
}

TEST_F(SavedGame, AGroupSavedMidGlideIsStoredWhereItIsGoing) {
    playNew(kRows, kColumns);
    PieceSprite& a = *PieceSprite::getPiece(2, 2);
    sprite::underCanvasLock(*canvas, [&] {
        a.add(*PieceSprite::getPiece(2, 3));
        PieceSprite::slideGroupBy(a.getGroup(), 60, 35);
    });
    ASSERT_NE(a.getDestinationX(), a.getLeft());
    canvas->savePuzzle(false);
    auto parsed = SavedPuzzle::parse(stored().data(), stored().size());
    ASSERT_TRUE(parsed.record) << parsed.reason;
    int found = 0;
    for (auto const& p : parsed.record->pieces) {
        PieceSprite const& piece = *PieceSprite::getPiece(p.row, p.column);
        EXPECT_EQ(p.x, piece.getDestinationX());
        EXPECT_EQ(p.y, piece.getDestinationY());
        found += p.row == 2 && p.column >= 2 ? 1 : 0;
    }
    EXPECT_EQ(found, 2);
}

TEST_F(SavedGame, AFailingStoreKeepsTheOldRecordTellsThePlayerOnceAndTheNoticeFinishes) {
    playNew(2, 2);
    canvas->savePuzzle(false);
    Bytes const old = stored();
    ASSERT_EQ(old.size(), 78u + 11u * 4u + kTrailer);
    sprite::underCanvasLock(*canvas, [] { PieceSprite::getPiece(1, 1)->moveGroupBy(7, 7); });
    clock.advance(3000);
    canvas->nextFrame();
    user->setFailWrites(true);

    canvas->savePuzzle(true);
    EXPECT_EQ(stored(), old);
    EXPECT_EQ(alerts.load(), 1);
    {
        std::lock_guard hold(toldLock);
        EXPECT_EQ(told, (std::vector<std::string>{"This puzzle could not be saved. The disk that "
                                                  "keeps your saved puzzles is full."}));
    }
    EXPECT_EQ(canvas->getPercent(), 101);
    EXPECT_TRUE(noticeFinishes());
    EXPECT_TRUE(canvas->getBoard()->visible());
    EXPECT_EQ(alerts.load(), 1);
}

// A store that cannot be written was named when the game started, but a save still says that
// it failed and why: once for Save puzzle, once on the way to the gallery, and once when the
// window is closed. The stored record stays. (The exit panel's question, on such a store, says
// that the puzzle will not be kept and saves nothing: below.)
TEST_F(SavedGame, ASaveToAReadOnlyStoreSaysOnceThatItFailedAndWhy) {
    std::string const notSaved =
        "This puzzle could not be saved. The file that keeps your saved puzzles cannot be "
        "written: it, its folder or its disk is read-only.";
    struct Case {
        char const* what;
        std::function<void()> save;
    } const cases[] = {
        {"Save puzzle",
         [this] {
             canvas->savePuzzle(true);
             EXPECT_TRUE(noticeFinishes());
             EXPECT_TRUE(canvas->getBoard()->visible());
         }},
        {"the way to the gallery", [this] { EXPECT_TRUE(leave()); }},
        {"closing the window",
         [this] {
             clock.letGo();
             canvas->destroy();
         }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        freshBoard();
        playNew(2, 2);
        canvas->savePuzzle(false);
        Bytes const old = stored();
        sprite::underCanvasLock(*canvas, [] { PieceSprite::getPiece(1, 1)->moveGroupBy(7, 7); });
        user->setReadOnly(true);
        alerts.store(0);
        {
            std::lock_guard hold(toldLock);
            told.clear();
        }
        int const writes = user->dataWriteCount();

        c.save();
        host::MainQueue::instance().serve();
        EXPECT_GT(user->dataWriteCount(), writes) << "the save was tried";
        EXPECT_EQ(stored(), old);
        EXPECT_EQ(alerts.load(), 1);
        std::lock_guard hold(toldLock);
        EXPECT_EQ(told, std::vector<std::string>{notSaved});
    }
}

// The exit question over a puzzle on a store that keeps nothing for next time (read only: the
// player was told so at the start) says that the puzzle will not be kept and offers Quit, which
// quits without trying to save and without a word, the program's end included. A store that
// keeps it asks to save and quit, and saves.
TEST_F(SavedGame, TheQuitQuestionOnAStoreThatKeepsNothingSaysSoAndQuitsWithoutASave) {
    using Question = jigsaw::ExitDialog::Question;
    struct Case {
        char const* store;
        bool readOnly;
        Question asked;
        int buttonFrame; // the button's normal look: "Save and quit" 0, "Quit" 2
        int writes;      // by the press
    } const cases[] = {
        {"a store that keeps it", false, Question::kSaveAndQuit, 0, 1},
        {"a read-only store", true, Question::kQuitUnkept, 2, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.store);
        freshBoard();
        playNew(2, 2);
        user->setReadOnly(c.readOnly);
        alerts.store(0);
        int const writes = user->dataWriteCount();

        canvas->showQuit(true);
        auto& exitPanel =
            *static_cast<jigsaw::ExitDialog*>(canvas->getSlot(JigsawCanvas::kSlotExitDialog));
        {
            sprite::CanvasLock lock(*canvas);
            ASSERT_TRUE(exitPanel.visible());
            ASSERT_NE(exitPanel.getUnkeptCaption(), nullptr) << "the shipped data file has it";
            EXPECT_EQ(exitPanel.asked(), c.asked);
            EXPECT_EQ(exitPanel.getCaption().visible(), !c.readOnly);
            EXPECT_EQ(exitPanel.getCaption().getFrame(), 0);
            EXPECT_EQ(exitPanel.getUnkeptCaption()->visible(), c.readOnly);
            EXPECT_EQ(exitPanel.getSaveQuitButton().getFrame(), c.buttonFrame);
        }
        sprite::Sprite& button = exitPanel.getSaveQuitButton();
        auto press = panel_testing::press(exitPanel.getX() + button.getX() + 1,
                                          exitPanel.getY() + button.getY() + 1);
        EXPECT_TRUE(send(press.get()));
        EXPECT_FALSE(exitPanel.visible());
        EXPECT_EQ(user->dataWriteCount(), writes + c.writes);
        if (c.readOnly) {
            clock.letGo();
            canvas->destroy();
            host::MainQueue::instance().serve();
            EXPECT_EQ(user->dataWriteCount(), writes) << "the program's end saves nothing";
            EXPECT_EQ(alerts.load(), 0);
        }
    }
}

} // namespace
