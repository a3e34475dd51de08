// The board's input: picking up, carrying and dropping groups, joins and their z-order, the
// push back onto the board, completion, the routing of presses, the keys and deactivation.
#include "game/JigsawCanvas.h"

#include "core/RectangleNM.h"
#include "game/BackgroundSprite.h"
#include "game/CompletedDialog.h"
#include "game/ExitDialog.h"
#include "game/GallerySprite.h"
#include "game/GameTips.h"
#include "game/InfoDialog.h"
#include "game/MenuSprite.h"
#include "game/MyFrame.h"
#include "game/OptionsDialog.h"
#include "game/PictureSprite.h"
#include "game/PieceSprite.h"
#include "game/RestartDialog.h"
#include "game/StartDialog.h"
#include "game/ThumbnailSprite.h"
#include "host/Alert.h"
#include "host/ThemeCursor.h"
#include "host/WindowInput.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ButtonSprite.h"
#include "sprite/CanvasLock.h"
#include "sprite/FrameLoop.h"
#include "tests/game/BoardTesting.h"
#include "tests/support/LoopPump.h"
#include "window/Cursor.h"
#include "window/Event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <filesystem>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

using jigsaw::JigsawCanvas;
using jigsaw::PieceSprite;
using window::Event;

namespace {

using Cell = std::pair<int, int>;

std::atomic<int> g_drops{0};

void countDrop(JigsawCanvas&) {
    g_drops.fetch_add(1);
}

class BoardInput : public board_testing::Board {
protected:
    void TearDown() override {
        JigsawCanvas::setDropObserver(nullptr);
        Board::TearDown();
    }

    // A rows x columns puzzle of square cells in play, every piece turned to 0 and laid apart
    // from the others.
    void play(int rows, int columns, bool rotation = false) {
        build(1024, 768, {{"ROTATION", rotation ? 1 : 0}});
        canvas->setPackPath(pack(320, 240));
        ASSERT_TRUE(canvas->zoomToImage(0, 0));
        cell = std::min(PieceSprite::getScaledWidth() / columns,
                        PieceSprite::getScaledHeight() / rows);
        PieceSprite::setPuzzleSize(rows, columns);
        PieceSprite::setPieceSize(cell, cell);
        canvas->startGame(jigsaw::StartDialog::kStartPlay);
        ASSERT_TRUE(playUntilPlaying());
        ASSERT_EQ(canvas->getPieces().size(), rows * columns);
        sprite::CanvasLock lock(*canvas);
        int k = 0;
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= columns; ++c, ++k) {
                PieceSprite* p = piece(r, c);
                while (p->getRotation() != 0)
                    p->rotate(p->getCenterX(), p->getCenterY(), true);
                p->setPosition(20 + (k % 7) * 140, 20 + (k / 7) * 140);
            }
    }

    static PieceSprite* piece(int r, int c) { return PieceSprite::getPiece(r, c); }
    static PieceSprite* piece(Cell rc) { return piece(rc.first, rc.second); }

    // The cell's place in the picture put together with its top left piece at (x, y).
    void assemble(Cell rc, int x, int y) {
        sprite::CanvasLock lock(*canvas);
        piece(rc)->setPosition(x + (rc.second - 1) * cell, y + (rc.first - 1) * cell);
    }

    // Joins the pieces of these cells into one group, as the game does.
    void group(std::vector<Cell> const& cells) {
        sprite::CanvasLock lock(*canvas);
        for (Cell const& rc : cells)
            piece(rc)->add(*piece(cells.front()));
        for (Cell const& rc : cells)
            piece(rc)->calcConnected();
    }

    static lang::Ref<Event> mouse(int id, int x, int y, int32_t t, int modifiers = 0) {
        auto e = lang::adoptRef(new Event(nullptr, id, nullptr));
        e->x = x;
        e->y = y;
        e->time = t;
        e->modifiers = modifiers;
        return e;
    }
    // A press, drag or release, handled by the input thread on return.
    void press(int x, int y, int32_t t, int modifiers = 0) {
        ASSERT_TRUE(send(mouse(Event::kMouseDown, x, y, t, modifiers).get()));
    }
    void drag(int x, int y, int32_t t) {
        ASSERT_TRUE(send(mouse(Event::kMouseDrag, x, y, t).get()));
    }
    void release(int x, int y, int32_t t) {
        ASSERT_TRUE(send(mouse(Event::kMouseUp, x, y, t).get()));
    }
    // Holds a press on the piece's centre long enough to drop it where it lies.
    void dropInPlace(PieceSprite* p, int32_t t = 1000) {
        press(p->getCenterX(), p->getCenterY(), t);
        release(p->getCenterX(), p->getCenterY(), t + 600);
    }
    // Picks the piece up at its centre, carries it so that it lies at (x, y) and drops it.
    void dropAt(PieceSprite* p, int x, int y, int32_t t = 1000) {
        int px = x + p->getCenterX() - p->getX();
        int py = y + p->getCenterY() - p->getY();
        press(p->getCenterX(), p->getCenterY(), t);
        drag(px, py, t + 10);
        release(px, py, t + 600);
    }

    int boardIndex(sprite::SpriteBase* s) {
        jigsaw::BackgroundSprite* board = canvas->getBoard();
        for (int i = 0; i < board->getChildCount(); ++i)
            if (board->elementAt(i) == s)
                return i;
        return -1;
    }

    lang::Ref<Event> key(int k) {
        auto e = lang::adoptRef(new Event(nullptr, Event::kKeyDown, nullptr));
        e->key = k;
        return e;
    }
    bool keyDown(int k) { return canvas->keyDown(key(k).get(), k); }
    void post(int id, int x, int y, int32_t t, int modifiers = 0) {
        canvas->setEvent(mouse(id, x, y, t, modifiers).get());
    }
    // Runs the main loop until the condition, read under the canvas lock, holds.
    bool until(std::function<bool()> const& done) {
        return tess_test::pumpUntil([&] { return sprite::underCanvasLock(*canvas, done); });
    }

    int cell = 0;
};

// ---- carrying and dropping

TEST_F(BoardInput, AQuickNearReleaseCarriesTheGroupAndAFarOrLateOneDropsIt) {
    struct Case {
        int distance;
        int32_t held;
        int32_t pressedAt;
        bool carried;
    } const cases[] = {{0, 100, 1000, true},
                       {50, 100, 1000, true},
                       {51, 100, 1000, false},
                       {0, 550, 1000, true},
                       {0, 551, 1000, false},
                       {0, 550, INT32_MAX - 100, true},
                       {0, 551, INT32_MAX - 100, false}};
    play(3, 4);
    PieceSprite* p = piece(2, 2);
    int const homeX = p->getX(), homeY = p->getY();
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " px, " << c.held << " ms");
        sprite::underCanvasLock(*canvas, [&] { p->setPosition(homeX, homeY); });
        int const x = p->getCenterX(), y = p->getCenterY();
        press(x, y, c.pressedAt);
        ASSERT_EQ(canvas->getState(), JigsawCanvas::kStateDragging);
        ASSERT_EQ(canvas->getGrabbedPiece(), p);
        int32_t const releasedAt = int32_t(uint32_t(c.pressedAt) + uint32_t(c.held));
        release(x + c.distance, y, releasedAt);
        EXPECT_EQ(canvas->getState(),
                  c.carried ? JigsawCanvas::kStateDragging : JigsawCanvas::kStatePlaying);
        EXPECT_EQ(p->hasShadow(), c.carried);
        if (!c.carried || c.held > 100)
            continue;
        // A carried group follows the pointer until a release passes one of the tests.
        drag(x + 30, y + 20, releasedAt + 5);
        EXPECT_EQ(p->getX(), homeX + 30);
        EXPECT_EQ(p->getY(), homeY + 20);
        release(x + 30, y + 20, releasedAt + 10);
        EXPECT_EQ(canvas->getState(), JigsawCanvas::kStateDragging) << "36 px and soon";
        release(x + 30, y + 20, int32_t(uint32_t(c.pressedAt) + 600u));
        EXPECT_EQ(canvas->getState(), JigsawCanvas::kStatePlaying);
        EXPECT_EQ(p->getX(), homeX + 30);
    }
}

TEST_F(BoardInput, PressesWhileCarryingMoveNeitherThePressPointNorItsTime) {
    play(3, 4);
    PieceSprite* p = piece(1, 1);
    PieceSprite* other = piece(3, 4);
    int const x = p->getCenterX(), y = p->getCenterY();
    press(x, y, 0);
    release(x, y, 100);
    press(other->getCenterX(), other->getCenterY(), 400);
    EXPECT_EQ(canvas->getGrabbedPiece(), p);
    EXPECT_FALSE(other->hasShadow());
    release(x, y, 500);
    EXPECT_EQ(canvas->getState(), JigsawCanvas::kStateDragging) << "the press point is p's";
    release(x, y, 560);
    EXPECT_EQ(canvas->getState(), JigsawCanvas::kStatePlaying) << "timed from the first press";
}

TEST_F(BoardInput, OutsideTheCanvasTheHeldGroupStaysWhereItWas) {
    play(3, 4);
    PieceSprite* p = piece(1, 1);
    int const x = p->getCenterX(), y = p->getCenterY();
    press(x, y, 0);
    drag(x + 10, y + 10, 10);
    for (Cell const& out : {Cell{-1, 300}, Cell{1024, 300}, Cell{300, -1}, Cell{300, 768}})
        drag(out.first, out.second, 20);
    EXPECT_EQ(p->getCenterX(), x + 10);
    EXPECT_EQ(p->getCenterY(), y + 10);
}

TEST_F(BoardInput, AReleaseBeyondTheBoardsEdgeLetsGoHoweverNearAndQuickItIs) {
    // A piece held 10 pixels from an edge, let go 5 pixels beyond it 100 ms after the press:
    // near and quick enough for a click, but the pointer is off the board.
    struct Case {
        char const* edge;
        int x, y;   // the piece's centre and the press
        int dx, dy; // from there to the release
    } const cases[] = {{"left", 10, 400, -15, 0},
                       {"right", 1014, 400, 15, 0},
                       {"top", 600, 10, 0, -15},
                       {"bottom", 600, 758, 0, 15}};
    play(3, 4);
    PieceSprite* p = piece(2, 2);
    int32_t t = 1000;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.edge);
        sprite::underCanvasLock(*canvas, [&] {
            p->setPosition(c.x - (p->getCenterX() - p->getX()),
                           c.y - (p->getCenterY() - p->getY()));
        });
        int const drops = plays(JigsawCanvas::kSoundDrop);
        press(c.x, c.y, t);
        ASSERT_EQ(canvas->getGrabbedPiece(), p);
        release(c.x + c.dx, c.y + c.dy, t + 100);
        EXPECT_EQ(canvas->getState(), JigsawCanvas::kStatePlaying);
        EXPECT_FALSE(p->hasShadow());
        EXPECT_EQ(plays(JigsawCanvas::kSoundDrop) - drops, 1);
        if (canvas->getState() == JigsawCanvas::kStateDragging)
            release(c.x, c.y, t + 900); // the next case starts with nothing held
        t += 1000;
    }

    // The picture preview, let go beyond the edge before a quarter second.
    jigsaw::PictureSprite* preview = canvas->getPicturePreview();
    sprite::underCanvasLock(*canvas, [&] {
        preview->setPosition(1024 - preview->getWidth(), 300);
        preview->show(1);
    });
    int const x = 1020, y = 300 + preview->getHeight() / 2;
    press(x, y, t);
    ASSERT_EQ(canvas->getState(), JigsawCanvas::kStateMovingPicture);
    release(x + 10, y, t + 100);
    EXPECT_EQ(canvas->getState(), JigsawCanvas::kStatePlaying);
}

TEST_F(BoardInput, AMoveWithNoButtonAfterAPressWhoseReleaseNeverCameLetsGo) {
    play(3, 4);
    PieceSprite* p = piece(2, 2);
    int const homeX = p->getX(), homeY = p->getY();
    int const x = p->getCenterX(), y = p->getCenterY();
    // Dragged, let go where the window did not hear it, the pointer back with no button: the
    // group stays where the drag left it.
    int const drops = plays(JigsawCanvas::kSoundDrop);
    press(x, y, 0);
    drag(x + 30, y + 20, 10);
    ASSERT_TRUE(send(mouse(Event::kMouseMove, x + 200, y + 100, 20).get()));
    EXPECT_EQ(canvas->getState(), JigsawCanvas::kStatePlaying);
    EXPECT_EQ(canvas->getGrabbedPiece(), nullptr);
    EXPECT_FALSE(p->hasShadow());
    EXPECT_EQ(plays(JigsawCanvas::kSoundDrop) - drops, 1);
    EXPECT_EQ(p->getX(), homeX + 30);
    EXPECT_EQ(p->getY(), homeY + 20);

    // A group carried after a click has no button held for it: it follows such moves.
    int const x1 = p->getCenterX(), y1 = p->getCenterY();
    press(x1, y1, 1000);
    release(x1, y1, 1050);
    ASSERT_EQ(canvas->getState(), JigsawCanvas::kStateDragging);
    ASSERT_TRUE(send(mouse(Event::kMouseMove, x1 + 40, y1 + 10, 1060).get()));
    EXPECT_EQ(canvas->getState(), JigsawCanvas::kStateDragging);
    EXPECT_EQ(p->getX(), homeX + 70);
    EXPECT_EQ(p->getY(), homeY + 30);
    release(x1 + 40, y1 + 10, 2000);
    EXPECT_EQ(canvas->getState(), JigsawCanvas::kStatePlaying);

    // The magnifier, shown by a press with shift, goes too.
    press(500, 500, 3000, Event::kModShift);
    ASSERT_TRUE(slot(JigsawCanvas::kSlotMagnifier)->visible());
    ASSERT_TRUE(send(mouse(Event::kMouseMove, 520, 500, 3010).get()));
    EXPECT_FALSE(slot(JigsawCanvas::kSlotMagnifier)->visible());
}

// ---- joins

TEST_F(BoardInput, PiecesJoinWithinTheToleranceOnlyWhenTurnedAlikeAndShown) {
    struct Case {
        int dx, dy;
        bool neighbourHidden, turned, joins;
    } const cases[] = {
        {0, 0, false, false, true},    {1, 1, false, false, true},    {-1, 0, false, false, true},
        {99, 0, false, false, true},   {100, 0, false, false, false}, {0, 99, false, false, true},
        {0, 100, false, false, false}, {0, 0, true, false, false},    {0, 0, false, true, false}};
    for (Case const& c : cases) {
        play(3, 4, true);
        int const slop = PieceSprite::gSlopTolerance;
        int const overlap = PieceSprite::gOverlapTolerance;
        // 99 stands for the tolerance, 100 for one pixel beyond it.
        auto offset = [](int v, int tolerance) {
            return v == 99 ? tolerance : v == 100 ? tolerance + 1 : v;
        };
        int const dx = offset(c.dx, overlap), dy = offset(c.dy, slop);
        SCOPED_TRACE(testing::Message() << dx << ", " << dy << (c.neighbourHidden ? " hidden" : "")
                                        << (c.turned ? " turned" : ""));
        PieceSprite* held = piece(1, 1);
        PieceSprite* neighbour = piece(1, 2);
        {
            sprite::CanvasLock lock(*canvas);
            neighbour->setPosition(400, 400);
            if (c.neighbourHidden)
                neighbour->show(0);
            if (c.turned)
                held->rotate(held->getCenterX(), held->getCenterY(), true);
            held->setPosition(400 - cell + dx, 400 + dy);
        }
        int const joins = plays(JigsawCanvas::kSoundJoin);
        int const drops = plays(JigsawCanvas::kSoundDrop);
        dropInPlace(held);
        EXPECT_EQ(held->isInSameGroup(*neighbour), c.joins);
        EXPECT_EQ(plays(JigsawCanvas::kSoundJoin) - joins, c.joins ? 1 : 0);
        EXPECT_EQ(plays(JigsawCanvas::kSoundDrop) - drops, c.joins ? 0 : 1);
        if (c.joins) {
            EXPECT_EQ(held->getDestinationX(), 400 - cell) << "it glides into its place";
            EXPECT_EQ(held->getDestinationY(), 400);
        }
    }
}

TEST_F(BoardInput, ADropBesideTwoNeighboursJoinsBoth) {
    play(3, 4);
    assemble({1, 2}, 300, 300);
    assemble({2, 1}, 300, 300);
    sprite::underCanvasLock(*canvas, [&] { piece(1, 1)->setPosition(300 + 3, 300 - 2); });
    int const before = plays(JigsawCanvas::kSoundJoin);
    dropInPlace(piece(1, 1));
    EXPECT_EQ(plays(JigsawCanvas::kSoundJoin) - before, 2);
    EXPECT_EQ(piece(1, 1)->piecesInGroup(), 3);
    EXPECT_TRUE(piece(1, 2)->isInSameGroup(*piece(2, 1)));
    EXPECT_FALSE(canvas->isCompleted());
    EXPECT_EQ(canvas->getGrabbedPiece(), nullptr);
}

TEST_F(BoardInput, JoinedGroupsTakeTheirPlaceInThePileBySize) {
    enum Place { kTop, kAboveCandidate, kAboveMarker };
    struct Case {
        std::vector<Cell> group;
        Cell held;
        Cell candidate;
        Place place;
        int largest;
    } const cases[] = {
        {{{1, 1}, {1, 2}, {2, 1}}, {2, 2}, {1, 2}, kTop, 10},
        {{{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 1}, {2, 2}}, {2, 3}, {1, 3}, kAboveCandidate, 10},
        {{{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {3, 1}, {3, 2}, {3, 3}},
         {3, 4},
         {2, 4},
         kAboveMarker,
         12}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.group.size() + 1);
        play(4, 4);
        EXPECT_EQ(canvas->getLargestGroup(), 10);
        for (Cell const& rc : c.group)
            assemble(rc, 200, 400);
        group(c.group);
        assemble(c.held, 200, 400);
        dropInPlace(piece(c.held));
        int const n = int(c.group.size()) + 1;
        ASSERT_EQ(piece(c.held)->piecesInGroup(), n);
        EXPECT_EQ(canvas->getLargestGroup(), c.largest);
        std::vector<int> inGroup, others;
        for (int r = 1; r <= 4; ++r)
            for (int col = 1; col <= 4; ++col) {
                PieceSprite* p = piece(r, col);
                (p->isInSameGroup(*piece(c.held)) ? inGroup : others).push_back(boardIndex(p));
            }
        std::sort(inGroup.begin(), inGroup.end());
        if (c.place == kTop) {
            EXPECT_GT(inGroup.front(), *std::max_element(others.begin(), others.end()));
        } else {
            int const below = c.place == kAboveCandidate ? boardIndex(piece(c.candidate))
                                                         : boardIndex(canvas->getZOrderMarker());
            int const first = c.place == kAboveCandidate ? 1 : 0;
            for (int i = first; i < n; ++i)
                EXPECT_EQ(inGroup[size_t(i)], below + i + 1 - first) << i;
        }
    }
}

// ---- the push back onto the board

TEST_F(BoardInput, AGroupDroppedMoreThanAQuarterBeyondAnEdgeComesBackToIt) {
    enum Edge { kRight, kLeft, kTop, kBottom };
    struct Case {
        Edge edge;
        int beyond; // in quarters of the sprite, plus pixels
        int pixels;
        bool back;
    } const cases[] = {{kRight, 1, 0, false},  {kRight, 1, 1, true},  {kLeft, 1, 0, false},
                       {kLeft, 1, 1, true},    {kTop, 1, 0, false},   {kTop, 1, 1, true},
                       {kBottom, 1, 0, false}, {kBottom, 1, 1, true}, {kRight, 0, -8, false}};
    play(3, 4);
    PieceSprite* p = piece(2, 2);
    int const homeX = p->getX(), homeY = p->getY();
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.edge << " " << c.beyond << "q + " << c.pixels);
        sprite::underCanvasLock(*canvas, [&] { p->setPosition(homeX, homeY); });
        util::RectangleNM box = p->getActualBounds();
        int const left = box.x - p->getX(), top = box.y - p->getY();
        int const q = p->getWidth() / 4;
        int const off = c.beyond * q + c.pixels;
        int x = 400, y = 300;
        if (c.edge == kRight)
            x = 1024 + off - box.width - left;
        if (c.edge == kLeft)
            x = -off - left;
        if (c.edge == kTop)
            y = -off - top;
        if (c.edge == kBottom)
            y = 768 + off - box.height - top;
        dropAt(p, x, y);
        ASSERT_EQ(canvas->getState(), JigsawCanvas::kStatePlaying);
        box = p->getActualBounds();
        int const expected = c.back ? 0 : off;
        switch (c.edge) {
        case kRight:
            EXPECT_EQ(box.x + box.width - 1024, expected);
            break;
        case kLeft:
            EXPECT_EQ(-box.x, expected);
            break;
        case kTop:
            EXPECT_EQ(-box.y, expected);
            break;
        case kBottom:
            EXPECT_EQ(box.y + box.height - 768, expected);
            break;
        }
    }
}

TEST_F(BoardInput, AGroupDroppedUnderTheGadgetsMovesUpByThePauseButtonsHeight) {
    play(3, 4);
    PieceSprite* p = piece(1, 1);
    sprite::ButtonSprite* button = canvas->getPauseButton();
    // The piece's centre just inside the button's top, its box not a quarter beyond the edge.
    int const x = button->getX() + button->getWidth() / 2 - p->getWidth() / 2;
    int const y = button->getY() + 2 - p->getHeight() / 2;
    dropAt(p, x, y);
    EXPECT_EQ(p->getX(), x);
    EXPECT_EQ(p->getY(), y - button->getHeight());
}

// ---- completion

// A finished puzzle left for the gallery takes its picture with it: the picture's fade, were it
// still running when the next puzzle is cut, would end by hiding the new pieces.
TEST_F(BoardInput, TheFinishedPuzzlesFadeDoesNotHideTheNextPuzzlesPieces) {
    play(2, 3);
    std::vector<Cell> rest;
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 3; ++c) {
            assemble({r, c}, 300, 300);
            if (r != 1 || c != 1)
                rest.push_back({r, c});
        }
    group(rest);
    dropInPlace(piece(1, 1));
    ASSERT_TRUE(canvas->isCompleted());
    lang::Ref<sprite::AnimateSprite> picture = lang::retainRef(canvas->getCompletionPicture());
    canvas->showGallery();
    ASSERT_TRUE(tess_test::eventually(
        [&] { return canvas->getGallery()->visible() && canvas->getPieces().size() == 0; }));

    // The next cut lays out its pieces while the frames go on stepping the old fade.
    canvas->newPuzzle();
    ASSERT_EQ(canvas->getPieces().size(), 6);
    {
        sprite::CanvasLock lock(*canvas);
        util::RectangleNM rect;
        util::Region region;
        for (int tick = 0; tick < 40; ++tick)
            picture->nextFrame(tick, rect, region);
    }
    for (int i = 0; i < canvas->getPieces().size(); ++i)
        EXPECT_TRUE(static_cast<PieceSprite*>(canvas->getPieces().elementAt(i))->visible()) << i;
    EXPECT_NE(canvas->getCompletionPicture(), picture.get());
}

TEST_F(BoardInput, TheCompletionPictureLiesOnTheTopLeftPieceOfTheTurnedPicture) {
    struct Case {
        int turn;
        bool lastRow, lastColumn;
    } const cases[] = {{0, false, false}, {90, true, false}, {180, true, true}, {270, false, true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.turn);
        play(2, 3, true);
        std::vector<Cell> rest;
        for (int r = 1; r <= 2; ++r)
            for (int col = 1; col <= 3; ++col) {
                assemble({r, col}, 300, 300);
                sprite::CanvasLock lock(*canvas);
                for (int k = 0; k < c.turn / 90; ++k)
                    piece(r, col)->rotate(420, 380, true);
                if (r != 1 || col != 1)
                    rest.push_back({r, col});
            }
        group(rest);
        int const joins = plays(JigsawCanvas::kSoundJoin);
        dropInPlace(piece(1, 1));
        EXPECT_EQ(plays(JigsawCanvas::kSoundJoin) - joins, 1);
        ASSERT_TRUE(canvas->isCompleted());
        EXPECT_EQ(canvas->getState(), JigsawCanvas::kStateCompleted);
        EXPECT_EQ(plays(JigsawCanvas::kSoundCompleted), 1);
        EXPECT_TRUE(slot(JigsawCanvas::kSlotCompletedDialog)->visible());
        PieceSprite* reference = piece(c.lastRow ? 2 : 1, c.lastColumn ? 3 : 1);
        int minX = INT_MAX, minY = INT_MAX;
        for (int i = 0; i < canvas->getPieces().size(); ++i) {
            auto* p = static_cast<PieceSprite*>(canvas->getPieces().elementAt(i));
            minX = std::min(minX, p->getX());
            minY = std::min(minY, p->getY());
        }
        EXPECT_EQ(reference->getX(), minX) << "the reference lies at the top left";
        EXPECT_EQ(reference->getY(), minY);
        sprite::AnimateSprite* picture = canvas->getCompletionPicture();
        EXPECT_TRUE(picture->visible());
        EXPECT_EQ(picture->getX(), reference->getX() + PieceSprite::getMaxLobe());
        EXPECT_EQ(picture->getY(), reference->getY() + PieceSprite::getMaxLobe());
    }
}

TEST_F(BoardInput, AtTheEndOfTheFadeThePiecesGoAndThePictureGlidesToTheCentre) {
    play(1, 2);
    sprite::underCanvasLock(*canvas, [&] {
        piece(1, 2)->setPosition(500, 300);
        piece(1, 1)->setPosition(500 - cell, 300);
    });
    dropInPlace(piece(1, 1));
    ASSERT_TRUE(canvas->isCompleted());
    sprite::AnimateSprite* picture = canvas->getCompletionPicture();
    for (int i = 0; i < 25; ++i)
        canvas->nextFrame();
    EXPECT_FALSE(piece(1, 1)->visible());
    EXPECT_FALSE(piece(1, 2)->visible());
    EXPECT_EQ(picture->getDestinationX(), (1024 - picture->getWidth()) / 2);
    EXPECT_EQ(picture->getDestinationY(), (768 - picture->getHeight()) / 2);
    dropInPlace(piece(1, 1));
    EXPECT_EQ(canvas->getState(), JigsawCanvas::kStateCompleted) << "nothing is picked up";
}

// The piece thread replaces the completion picture as it makes each game playable, while the
// input thread may be answering an action event, which asks whether its argument is that
// picture. The event is one the board does not act on, so that nothing else the input thread does
// orders the two; the thread sanitizer tells a comparison made off the canvas lock whichever of
// the two comes first.
TEST_F(BoardInput, TheCompletionPictureIsComparedUnderTheCanvasLockWhileAGameStarts) {
    canvas->setPackPath(pack(320, 240));
    ASSERT_TRUE(canvas->zoomToImage(0, 0));
    PieceSprite::setPuzzleSize(2, 3);
    auto const what = lang::adoptRef(new lang::String("SOMETHING ELSE"));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        canvas->startGame(jigsaw::StartDialog::kStartPlay);
        canvas->setEvent(lang::adoptRef(new Event(nullptr, Event::kAction, what.get())).get());
        ASSERT_TRUE(playUntilPlaying());
        ASSERT_TRUE(handled());
        EXPECT_NE(canvas->getCompletionPicture(), nullptr);
        EXPECT_EQ(canvas->getPieces().size(), 6);
        // As the way back to the gallery does, before the next start.
        sprite::underCanvasLock(*canvas, [&] { canvas->removePieces(); });
    }
}

// ---- which press goes where

TEST_F(BoardInput, AGlidingPieceIsNotPickedUp) {
    play(3, 4);
    PieceSprite* p = piece(2, 2);
    sprite::underCanvasLock(*canvas, [&] { p->setDestination(p->getX() + 200, p->getY(), 10); });
    press(p->getCenterX(), p->getCenterY(), 0);
    EXPECT_EQ(canvas->getState(), JigsawCanvas::kStatePlaying);
    EXPECT_EQ(canvas->getGrabbedPiece(), nullptr);
}

TEST_F(BoardInput, WithTheInformationPanelOpenAPressElsewhereDoesNothing) {
    play(3, 4);
    sprite::underCanvasLock(*canvas, [&] { slot(JigsawCanvas::kSlotInfoDialog)->show(1); });
    PieceSprite* p = piece(1, 1);
    press(p->getCenterX(), p->getCenterY(), 0);
    EXPECT_EQ(canvas->getState(), JigsawCanvas::kStatePlaying);
    EXPECT_EQ(canvas->getGrabbedPiece(), nullptr);
    EXPECT_TRUE(slot(JigsawCanvas::kSlotInfoDialog)->visible());
}

TEST_F(BoardInput, WhilePausedTheMenuWorksAndAnyOtherPressResumes) {
    play(3, 4);
    sprite::ButtonSprite* button = canvas->getPauseButton();
    press(button->getX() + button->getWidth() / 2, button->getY() + button->getHeight() / 2, 0);
    ASSERT_EQ(canvas->getState(), JigsawCanvas::kStatePaused);
    jigsaw::MenuSprite* menu = canvas->getMenu();
    sprite::ButtonSprite& toggle = menu->getToggle();
    press(menu->getX() + toggle.getX() + toggle.getWidth() / 2,
          menu->getY() + toggle.getY() + toggle.getHeight() / 2, 100);
    EXPECT_TRUE(menu->isExpanded());
    EXPECT_EQ(canvas->getState(), JigsawCanvas::kStatePaused);
    PieceSprite* p = piece(1, 1);
    press(p->getCenterX(), p->getCenterY(), 200);
    EXPECT_EQ(canvas->getState(), JigsawCanvas::kStatePlaying);
    EXPECT_EQ(canvas->getGrabbedPiece(), nullptr) << "the press only resumed";
    EXPECT_TRUE(p->visible());
}

TEST_F(BoardInput, AModifierStartsAGestureInsteadOfAPickUp) {
    struct Case {
        int modifiers;
        bool pushes, magnifies;
    } const cases[] = {{Event::kModShift, false, true},
                       {Event::kModCommand, true, false},
                       {Event::kModSecondaryButton, true, false},
                       {Event::kModCommand | Event::kModShift, true, false}};
    play(3, 4);
    PieceSprite* p = piece(1, 1);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.modifiers);
        press(p->getCenterX(), p->getCenterY(), 0, c.modifiers);
        EXPECT_EQ(canvas->getState(), JigsawCanvas::kStatePlaying);
        EXPECT_EQ(canvas->getGrabbedPiece(), nullptr);
        EXPECT_EQ(canvas->isPushingAway(), c.pushes);
        EXPECT_EQ(slot(JigsawCanvas::kSlotMagnifier)->visible(), c.magnifies);
        release(p->getCenterX(), p->getCenterY(), 10);
        EXPECT_FALSE(canvas->isPushingAway());
        EXPECT_FALSE(slot(JigsawCanvas::kSlotMagnifier)->visible());
    }
}

TEST_F(BoardInput, ThePicturePreviewIsCarriedUntilAReleaseAfterAQuarterSecond) {
    play(3, 4);
    jigsaw::PictureSprite* preview = canvas->getPicturePreview();
    sprite::underCanvasLock(*canvas, [&] {
        preview->setPosition(500, 400);
        preview->show(1);
    });
    int const x = 500 + preview->getWidth() / 2, y = 400 + preview->getHeight() / 2;
    int const pickUps = plays(JigsawCanvas::kSoundPickUp);
    press(x, y, 0);
    ASSERT_EQ(canvas->getState(), JigsawCanvas::kStateMovingPicture);
    EXPECT_EQ(plays(JigsawCanvas::kSoundPickUp) - pickUps, 1);
    release(x, y, 250);
    EXPECT_EQ(canvas->getState(), JigsawCanvas::kStateMovingPicture);
    drag(x - 100, y - 50, 255);
    EXPECT_EQ(preview->getX(), 400);
    EXPECT_EQ(preview->getY(), 350);
    drag(x + 2000, y + 2000, 256);
    EXPECT_EQ(preview->getX(), 1024 - preview->getWidth()) << "kept on the canvas";
    EXPECT_EQ(preview->getY(), 768 - preview->getHeight());
    int const drops = plays(JigsawCanvas::kSoundDrop);
    release(x, y, 251);
    EXPECT_EQ(canvas->getState(), JigsawCanvas::kStatePlaying);
    EXPECT_EQ(plays(JigsawCanvas::kSoundDrop) - drops, 1);
}

TEST_F(BoardInput, MenuItemsActOnTheBoard) {
    play(3, 4);
    jigsaw::MenuSprite* menu = canvas->getMenu();
    auto pressItem = [&](int item) {
        sprite::ButtonSprite& b = menu->getItem(item);
        press(menu->getX() + b.getX() + b.getWidth() / 2,
              menu->getY() + b.getY() + b.getHeight() / 2, 0);
    };
    pressItem(jigsaw::MenuSprite::kMenuEdges);
    EXPECT_TRUE(canvas->isEdgesOnly());
    EXPECT_FALSE(canvas->getGameTips()->GetEnabled(jigsaw::GameTips::kTipEdgesOnly));
    pressItem(jigsaw::MenuSprite::kMenuEdges);
    EXPECT_FALSE(canvas->isEdgesOnly());
    EXPECT_TRUE(canvas->getGameTips()->GetEnabled(jigsaw::GameTips::kTipEdgesOnly));
    pressItem(jigsaw::MenuSprite::kMenuOptions);
    EXPECT_EQ(canvas->getState(), JigsawCanvas::kStateOptions);
    EXPECT_TRUE(slot(JigsawCanvas::kSlotOptionsDialog)->visible());
}

// ---- keys and deactivation, with the canvas's threads running

TEST_F(BoardInput, KeysAnswerForTheStateAndActOnTheInputThread) {
    play(3, 4);
    run();
    EXPECT_TRUE(keyDown('E'));
    EXPECT_TRUE(until([&] { return canvas->isEdgesOnly(); }));
    EXPECT_TRUE(keyDown('e'));
    EXPECT_TRUE(until([&] { return !canvas->isEdgesOnly(); }));
    EXPECT_FALSE(keyDown('X'));
    EXPECT_FALSE(keyDown('q'));
    canvas->pause();
    ASSERT_TRUE(until([&] { return canvas->getState() == JigsawCanvas::kStatePaused; }));
    EXPECT_FALSE(keyDown(Event::kKeyEscape));
    EXPECT_TRUE(keyDown('a'));
    EXPECT_TRUE(until([&] { return canvas->getState() == JigsawCanvas::kStatePlaying; }));
}

TEST_F(BoardInput, TurningACarriedGroupKeepsTheGrabbedPointUnderThePointer) {
    play(3, 4, true);
    PieceSprite* p = piece(2, 2);
    int const x = p->getCenterX() + 5, y = p->getCenterY() + 3;
    run();
    post(Event::kMouseDown, x, y, 0);
    post(Event::kMouseUp, x, y, 50);
    post(Event::kMouseDrag, x + 40, y + 30, 60);
    ASSERT_TRUE(until([&] { return p->getCenterX() == x + 35; }));
    int const x0 = p->getX(), y0 = p->getY(), w = p->getWidth();
    int const px = x + 40, py = y + 30;
    EXPECT_FALSE(keyDown(Event::kKeyRightArrow));
    ASSERT_TRUE(until([&] { return p->getRotation() == 90; }));
    {
        sprite::CanvasLock lock(*canvas);
        EXPECT_EQ(p->getX(), px + py - y0 - w);
        EXPECT_EQ(p->getY(), py + x0 - px);
    }
    int const x1 = px + py - y0 - w, y1 = py + x0 - px;
    post(Event::kMouseDrag, px + 15, py + 7, 70);
    ASSERT_TRUE(until([&] { return p->getX() == x1 + 15; }));
    EXPECT_EQ(p->getY(), y1 + 7);
    post(Event::kMouseUp, px + 15, py + 7, 1000);
    EXPECT_TRUE(until([&] { return canvas->getState() == JigsawCanvas::kStatePlaying; }));
}

TEST_F(BoardInput, WithoutRotationTheTurningKeysDoNothing) {
    play(3, 4, false);
    PieceSprite* p = piece(2, 2);
    int const x = p->getCenterX(), y = p->getCenterY();
    int const x0 = p->getX();
    run();
    post(Event::kMouseDown, x, y, 0);
    post(Event::kMouseUp, x, y, 50);
    ASSERT_TRUE(until([&] { return canvas->getState() == JigsawCanvas::kStateDragging; }));
    for (int k = Event::kKeyLeftArrow; k <= Event::kKeySpace; ++k)
        EXPECT_FALSE(keyDown(k));
    post(Event::kMouseDrag, x + 5, y, 60);
    ASSERT_TRUE(until([&] { return p->getX() == x0 + 5; }));
    EXPECT_EQ(p->getRotation(), 0);
}

TEST_F(BoardInput, DeactivatingWhileCarryingDropsThenPauses) {
    play(3, 4);
    PieceSprite* p = piece(2, 2);
    int const x = p->getCenterX(), y = p->getCenterY();
    run();
    post(Event::kMouseDown, x, y, 0);
    post(Event::kMouseUp, x, y, 50);
    ASSERT_TRUE(until([&] { return canvas->getState() == JigsawCanvas::kStateDragging; }));
    int const drops = plays(JigsawCanvas::kSoundDrop);
    canvas->deactivated();
    ASSERT_TRUE(until([&] { return canvas->getState() == JigsawCanvas::kStatePaused; }));
    EXPECT_EQ(canvas->getGrabbedPiece(), nullptr);
    EXPECT_FALSE(p->hasShadow());
    EXPECT_EQ(plays(JigsawCanvas::kSoundDrop) - drops, 1);
    EXPECT_TRUE(keyDown(' '));
    EXPECT_TRUE(until([&] { return canvas->getState() == JigsawCanvas::kStatePlaying; }))
        << "the state under the pause was play";
    // Deactivating with nothing held only pauses.
    canvas->deactivated();
    EXPECT_TRUE(until([&] { return canvas->getState() == JigsawCanvas::kStatePaused; }));
}

TEST_F(BoardInput, KeysFromTheMainThreadDuringDragsAreSafe) {
    play(3, 4, true);
    PieceSprite* p = piece(2, 2);
    int const x = p->getCenterX(), y = p->getCenterY();
    run();
    post(Event::kMouseDown, x, y, 0);
    post(Event::kMouseUp, x, y, 50);
    for (int i = 0; i < 200; ++i) {
        post(Event::kMouseDrag, 300 + i % 50, 300 + i % 30, 60 + i);
        keyDown(Event::kKeyLeftArrow + i % 5);
        if (i % 20 == 0)
            tess_test::pump();
    }
    post(Event::kMouseUp, 300, 300, 5000);
    EXPECT_TRUE(until(
        [&] { return canvas->getState() == JigsawCanvas::kStatePlaying && !p->hasShadow(); }));
    EXPECT_EQ(p->getRotation() % 90, 0);
}

// ---- a whole game, headless, by events from the gallery

TEST_F(BoardInput, ASmallPuzzleIsPlayedFromTheGalleryToItsEnd) {
    // The shipped resources with one puzzle in the gallery.
    TempFolder games;
    for (auto const& entry : std::filesystem::directory_iterator(TESS_RESOURCES_DIR))
        if (entry.path().filename() != "Puzzles")
            std::filesystem::create_symlink(entry.path(), games.path() / entry.path().filename());
    games.write("Puzzles/Grey/p.jig", board_testing::packFile(board_testing::greyPack(130, 100)));
    resources = games.path().string();
    build(1024, 768, {{"PIECES", 0}, {"ROTATION", 0}, {"SHOWTIPS", 0}});
    JigsawCanvas::setDropObserver(countDrop);
    g_drops.store(0);
    run();
    jigsaw::GallerySprite* gallery = canvas->getGallery();
    ASSERT_TRUE(until([&] { return gallery->getThumbnailCount() == 1; }));
    int tx = 0, ty = 0;
    {
        sprite::CanvasLock lock(*canvas);
        tx = gallery->getThumbnail(0)->getX() + 5;
        ty = gallery->getThumbnail(0)->getY() + 5;
    }
    post(Event::kMouseDown, tx, ty, 0);
    post(Event::kMouseUp, tx, ty, 50);
    auto* start = static_cast<jigsaw::StartDialog*>(slot(JigsawCanvas::kSlotStartDialog));
    ASSERT_TRUE(
        until([&] { return start->visible() && start->getY() == 768 - start->getHeight(); }));
    int sx = 0, sy = 0;
    {
        sprite::CanvasLock lock(*canvas);
        sprite::ButtonSprite* play = start->getStartButton();
        sx = start->getX() + play->getX() + play->getWidth() / 2;
        sy = start->getY() + play->getY() + play->getHeight() / 2;
    }
    post(Event::kMouseDown, sx, sy, 100);
    post(Event::kMouseUp, sx, sy, 150);
    ASSERT_TRUE(until([&] {
        return canvas->getState() == JigsawCanvas::kStatePlaying &&
               canvas->getPieceThread() == nullptr;
    }));
    int const rows = PieceSprite::getRows(), columns = PieceSprite::getCols();
    ASSERT_EQ(rows * columns, 6);
    int const w = PieceSprite::getPieceWidth(), h = PieceSprite::getPieceHeight();

    auto settled = [&] {
        for (int i = 0; i < canvas->getPieces().size(); ++i)
            if (static_cast<PieceSprite*>(canvas->getPieces().elementAt(i))->Animating())
                return false;
        return true;
    };
    ASSERT_TRUE(until(settled));

    // The picture preview closes by its own button.
    int cx = 0, cy = 0;
    {
        sprite::CanvasLock lock(*canvas);
        jigsaw::PictureSprite* preview = canvas->getPicturePreview();
        sprite::ButtonSprite& close = preview->getCloseButton();
        cx = preview->getX() + close.getX() + close.getWidth() / 2;
        cy = preview->getY() + close.getY() + close.getHeight() / 2;
    }
    if (canvas->getPicturePreview()->visible()) {
        post(Event::kMouseDown, cx, cy, 200);
        post(Event::kMouseUp, cx, cy, 250);
        ASSERT_TRUE(until([&] { return !canvas->getPicturePreview()->visible(); }));
    }

    // The picture is put together where no piece lies, so that it covers none still to come.
    int const lobe = PieceSprite::getMaxLobe();
    int ox = -1, oy = -1;
    {
        sprite::CanvasLock lock(*canvas);
        for (int y = 10; y + rows * h + 2 * lobe < 680 && ox < 0; y += 10)
            for (int x = 10; x + columns * w + 2 * lobe < 1014 && ox < 0; x += 10) {
                util::RectangleNM area(x, y, columns * w + 2 * lobe, rows * h + 2 * lobe);
                bool free = true;
                for (int i = 0; i < canvas->getPieces().size() && free; ++i) {
                    auto* p = static_cast<PieceSprite*>(canvas->getPieces().elementAt(i));
                    util::RectangleNM box(p->getX(), p->getY(), p->getWidth(), p->getHeight());
                    free = area.intersection(box).isEmpty();
                }
                if (free) {
                    ox = x;
                    oy = y;
                }
            }
    }
    ASSERT_GE(ox, 0) << "some room on the board";

    // A point of the piece that nothing above it covers, or false.
    auto uncovered = [&](PieceSprite* p, int& px, int& py) {
        jigsaw::BackgroundSprite* board = canvas->getBoard();
        int const index = boardIndex(p);
        for (int v = 4; v < p->getHeight(); v += 3)
            for (int u = 4; u < p->getWidth(); u += 3) {
                int const qx = p->getX() + u, qy = p->getY() + v;
                if (qx < 0 || qy < 0 || qx >= 1024 || qy >= 768 || !p->hittestImage(qx, qy))
                    continue;
                bool covered = false;
                for (int i = index + 1; i < board->getChildCount() && !covered; ++i) {
                    sprite::SpriteBase* s = board->elementAt(i);
                    covered = s->visible() && s->hittest(qx, qy);
                }
                if (!covered) {
                    px = qx;
                    py = qy;
                    return true;
                }
            }
        return false;
    };

    // Each time a piece that shows is carried to its place in the picture.
    std::vector<Cell> left;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c)
            left.push_back({r, c});
    int32_t t = 1000;
    int n = 0;
    while (!left.empty()) {
        ASSERT_TRUE(until(settled));
        int px = -1, py = -1, toX = 0, toY = 0;
        {
            sprite::CanvasLock lock(*canvas);
            for (auto it = left.begin(); it != left.end(); ++it) {
                PieceSprite* p = piece(*it);
                if (!uncovered(p, px, py))
                    continue;
                toX = ox + (it->second - 1) * w + (px - p->getX());
                toY = oy + (it->first - 1) * h + (py - p->getY());
                left.erase(it);
                break;
            }
        }
        ASSERT_GE(px, 0) << "a piece shows somewhere";
        post(Event::kMouseDown, px, py, t);
        post(Event::kMouseDrag, toX, toY, t + 10);
        post(Event::kMouseUp, toX, toY, t + 700);
        t += 1000;
        ++n;
        ASSERT_TRUE(until([&] { return g_drops.load() == n; }));
    }
    EXPECT_TRUE(until([&] { return canvas->getState() == JigsawCanvas::kStateCompleted; }));
    EXPECT_TRUE(canvas->isCompleted());
    EXPECT_TRUE(slot(JigsawCanvas::kSlotCompletedDialog)->visible());
    EXPECT_EQ(plays(JigsawCanvas::kSoundCompleted), 1);
    EXPECT_EQ(plays(JigsawCanvas::kSoundJoin), 5) << "six pieces, five joins";
}

// ---- panel presses while the frames are drawn

// Every panel button that hides its panel, pressed through the input thread while the render
// thread has the main thread redraw the whole canvas frame after frame. The redraw reads the
// bounds of every slot sprite; a panel hidden outside the canvas lock races with it (tsan), and
// a debug build stops on the change itself.
TEST_F(BoardInput, PanelButtonsHideTheirPanelsWhileTheCanvasRedraws) {
    using jigsaw::CompletedDialog;
    using jigsaw::ExitDialog;
    using jigsaw::InfoDialog;
    using jigsaw::OptionsDialog;
    using jigsaw::RestartDialog;
    using jigsaw::StartDialog;
    struct Case {
        char const* name;
        int panel;
        // The button, a child of the panel.
        std::function<sprite::Sprite*(sprite::Sprite&)> button;
        // What the answer leads to besides the hidden panel, read under the canvas lock.
        std::function<bool(JigsawCanvas&)> after;
    };
    auto galleryBack = [](JigsawCanvas& c) {
        return c.getGallery()->visible() && c.getSlot(JigsawCanvas::kSlotCutPreview) == nullptr;
    };
    Case const cases[] = {
        {"completed OK", JigsawCanvas::kSlotCompletedDialog,
         [](sprite::Sprite& p) { return &static_cast<CompletedDialog&>(p).getOKButton(); },
         nullptr},
        {"information OK", JigsawCanvas::kSlotInfoDialog,
         [](sprite::Sprite& p) { return &static_cast<InfoDialog&>(p).getOKButton(); }, nullptr},
        {"exit save and quit", JigsawCanvas::kSlotExitDialog,
         [](sprite::Sprite& p) { return &static_cast<ExitDialog&>(p).getSaveQuitButton(); },
         [](JigsawCanvas& c) { return c.getPercent() == 101; }},
        {"exit cancel", JigsawCanvas::kSlotExitDialog,
         [](sprite::Sprite& p) { return &static_cast<ExitDialog&>(p).getCancelButton(); }, nullptr},
        {"restart start again", JigsawCanvas::kSlotRestartDialog,
         [](sprite::Sprite& p) { return &static_cast<RestartDialog&>(p).getNewGameButton(); },
         [](JigsawCanvas& c) { return c.getSlot(JigsawCanvas::kSlotStartDialog)->visible(); }},
        {"restart back", JigsawCanvas::kSlotRestartDialog,
         [](sprite::Sprite& p) { return &static_cast<RestartDialog&>(p).getBackButton(); },
         galleryBack},
        {"start back", JigsawCanvas::kSlotStartDialog,
         [](sprite::Sprite& p) { return static_cast<StartDialog&>(p).getBackButton(); },
         galleryBack},
        {"options close", JigsawCanvas::kSlotOptionsDialog,
         [](sprite::Sprite& p) { return &static_cast<OptionsDialog&>(p).getCloseButton(); },
         nullptr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        build(1024, 768);
        canvas->setPackPath(pack(320, 240));
        ASSERT_TRUE(canvas->zoomToImage(0, 0));
        run();
        sprite::Sprite* panel = slot(c.panel);
        // The start panel slides in; the others appear where they stay.
        if (c.panel == JigsawCanvas::kSlotStartDialog)
            canvas->showStartDialog();
        else
            sprite::underCanvasLock(*canvas, [&] { panel->show(1); });
        // Every pass of the main loop marks the whole canvas: each frame redraws it.
        auto redrawingUntil = [&](std::function<bool()> const& done) {
            return until([&] {
                canvas->changed(nullptr);
                return done();
            });
        };
        int x = 0, y = 0;
        ASSERT_TRUE(redrawingUntil([&] {
            sprite::Sprite* b = c.button(*panel);
            x = panel->getX() + b->getX() + b->getWidth() / 2;
            y = panel->getY() + b->getY() + b->getHeight() / 2;
            return panel->visible() && panel->getY() + panel->getHeight() <= 768;
        }));
        int const framesBefore =
            sprite::underCanvasLock(*canvas, [&] { return canvas->getFrameNumber(); });
        post(Event::kMouseDown, x, y, 100);
        post(Event::kMouseUp, x, y, 150);
        EXPECT_TRUE(redrawingUntil([&] { return !panel->visible(); }));
        // The frames went on meanwhile, each waiting for its redraw.
        EXPECT_TRUE(redrawingUntil([&] { return canvas->getFrameNumber() > framesBefore + 2; }));
        if (c.after) {
            EXPECT_TRUE(redrawingUntil([&] { return c.after(*canvas); }));
        }
    }
}

// ---- input in the state it finds: pauses, the way back to the gallery, the exit question

class InputStates : public BoardInput {
protected:
    // A press and its release at (x, y), through the canvas's queue.
    void click(int x, int y, int modifiers = 0) {
        post(Event::kMouseDown, x, y, t, modifiers);
        post(Event::kMouseUp, x, y, t + 50, modifiers);
        t += 1000;
    }
    // The centre of a child of the board (or of the menu: the menu's position added).
    static std::pair<int, int> centre(sprite::Sprite& s, int dx = 0, int dy = 0) {
        return {dx + s.getX() + s.getWidth() / 2, dy + s.getY() + s.getHeight() / 2};
    }
    void clickPauseButton() {
        auto [x, y] =
            sprite::underCanvasLock(*canvas, [&] { return centre(*canvas->getPauseButton()); });
        click(x, y);
    }
    void clickMenuItem(int item) {
        jigsaw::MenuSprite* menu = canvas->getMenu();
        // The toggle is read where the menu rests: a menu still sliding moves from under it.
        ASSERT_TRUE(until([&] { return menu->getStepsLeft() == 0; }));
        auto [expanded, x, y] = sprite::underCanvasLock(*canvas, [&] {
            auto [tx, ty] = centre(menu->getToggle(), menu->getX(), menu->getY());
            return std::tuple<bool, int, int>{menu->isExpanded(), tx, ty};
        });
        if (!expanded)
            click(x, y);
        ASSERT_TRUE(until([&] { return menu->isExpanded() && menu->getStepsLeft() == 0; }));
        std::tie(x, y) = sprite::underCanvasLock(
            *canvas, [&] { return centre(menu->getItem(item), menu->getX(), menu->getY()); });
        click(x, y);
    }
    // Back to the gallery by the menu, once the board has gone and the disk thread has read
    // the category again; the pointer then moves to (x, y), while the save on the way out
    // still runs.
    void leaveByTheMenu(int x, int y) {
        clickMenuItem(jigsaw::MenuSprite::kMenuGallery);
        post(Event::kMouseMove, x, y, t);
        ASSERT_TRUE(until([&] {
            return canvas->getGallery()->visible() && !canvas->getBoard()->visible() &&
                   canvas->getState() != JigsawCanvas::kStateLeaving;
        }));
        ASSERT_TRUE(diskDone());
    }
    // A point of the shown gallery that is no button, tab or thumbnail.
    std::pair<int, int> emptyGalleryPoint() {
        sprite::CanvasLock lock(*canvas);
        jigsaw::GallerySprite* gallery = canvas->getGallery();
        for (int y = 8; y < 768; y += 16)
            for (int x = 8; x < 1024; x += 16) {
                Event move(nullptr, Event::kMouseMove, nullptr);
                move.x = x;
                move.y = y;
                if (!gallery->mouseMove(&move))
                    return {x, y};
            }
        return {-1, -1};
    }
    // The pieces hidden now, by cell.
    std::vector<Cell> hiddenPieces() {
        std::vector<Cell> out;
        for (int r = 1; r <= PieceSprite::getRows(); ++r)
            for (int c = 1; c <= PieceSprite::getCols(); ++c)
                if (!piece(r, c)->visible())
                    out.push_back({r, c});
        return out;
    }

    // A pointer move handled by the input thread, and the cursor it set shown by the main loop.
    void moveAndShowTheCursor(int x, int y, int32_t time) {
        ASSERT_TRUE(send(mouse(Event::kMouseMove, x, y, time).get()));
        tess_test::pump();
    }

    int32_t t = 10000;
};

TEST_F(InputStates, EdgesOnlyStaysOnThroughEveryPauseAndItsEnd) {
    enum class Pause { kButton, kDeactivation, kExitQuestion };
    enum class End { kButton, kKey, kBoardPress };
    struct Case {
        char const* name;
        Pause pause;
        End end;
    } const cases[] = {{"pause button, pause button", Pause::kButton, End::kButton},
                       {"pause button, press on the board", Pause::kButton, End::kBoardPress},
                       {"deactivation, key", Pause::kDeactivation, End::kKey},
                       {"deactivation, press on the board", Pause::kDeactivation, End::kBoardPress},
                       {"exit question cancelled, key", Pause::kExitQuestion, End::kKey}};
    std::vector<Cell> const inner = {{2, 2}, {2, 3}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        play(3, 4);
        run();
        ASSERT_TRUE(keyDown('E'));
        ASSERT_TRUE(until([&] { return canvas->isEdgesOnly() && hiddenPieces() == inner; }));
        switch (c.pause) {
        case Pause::kButton:
            clickPauseButton();
            break;
        case Pause::kDeactivation:
            canvas->deactivated();
            break;
        case Pause::kExitQuestion: {
            clickMenuItem(jigsaw::MenuSprite::kMenuQuit);
            auto* exit = static_cast<jigsaw::ExitDialog*>(slot(JigsawCanvas::kSlotExitDialog));
            ASSERT_TRUE(until([&] { return exit->visible(); }));
            auto [x, y] = sprite::underCanvasLock(*canvas, [&] {
                return centre(exit->getCancelButton(), exit->getX(), exit->getY());
            });
            click(x, y);
            ASSERT_TRUE(until([&] { return !exit->visible(); }));
            break;
        }
        }
        ASSERT_TRUE(until([&] { return canvas->getState() == JigsawCanvas::kStatePaused; }));
        switch (c.end) {
        case End::kButton:
            clickPauseButton();
            break;
        case End::kKey:
            EXPECT_TRUE(keyDown('a'));
            break;
        case End::kBoardPress: {
            auto [x, y] = sprite::underCanvasLock(*canvas, [&] { return centre(*piece(1, 1)); });
            click(x, y);
            break;
        }
        }
        ASSERT_TRUE(until([&] { return canvas->getState() == JigsawCanvas::kStatePlaying; }));
        {
            sprite::CanvasLock lock(*canvas);
            EXPECT_TRUE(canvas->isEdgesOnly());
            EXPECT_EQ(hiddenPieces(), inner) << "only the edges show";
            EXPECT_EQ(canvas->getMenu()->getIndicator(3)->getFrame(),
                      jigsaw::MenuSprite::kIndicatorOn);
        }
        // One E shows every piece again.
        EXPECT_TRUE(keyDown('E'));
        EXPECT_TRUE(until([&] {
            return !canvas->isEdgesOnly() && hiddenPieces().empty() &&
                   canvas->getMenu()->getIndicator(3)->getFrame() ==
                       jigsaw::MenuSprite::kIndicatorOff;
        }));
    }
}

TEST_F(InputStates, BackInTheGalleryTheBoardsGesturesAndKeysDoNothing) {
    struct Case {
        char const* name;
        bool fromAPause;
    } const cases[] = {{"left from play", false}, {"left from a pause", true}};
    // The gallery the fixture shows before any puzzle is laid out as the one shown after one.
    auto const [x, y] = emptyGalleryPoint();
    ASSERT_GE(x, 0) << "an empty part of the gallery";
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        play(3, 4);
        run();
        if (c.fromAPause) {
            clickPauseButton();
            ASSERT_TRUE(until([&] { return canvas->getState() == JigsawCanvas::kStatePaused; }));
        }
        leaveByTheMenu(x, y);
        ASSERT_TRUE(handled());
        // The cursor changes that the threads posted are carried out on this thread.
        tess_test::pump();
        EXPECT_EQ(host::ThemeCursor::current(), uint32_t(window::Cursor::normal))
            << "the busy cursor of the save has gone";
        for (int modifiers :
             {Event::kModCommand, Event::kModSecondaryButton, Event::kModShift, 0}) {
            SCOPED_TRACE(modifiers);
            int const clicks = plays(JigsawCanvas::kClickSound);
            int const pushes = plays(JigsawCanvas::kSoundPushAway);
            post(Event::kMouseDown, x, y, t, modifiers);
            ASSERT_TRUE(handled());
            {
                sprite::CanvasLock lock(*canvas);
                EXPECT_FALSE(canvas->isPushingAway());
                EXPECT_FALSE(slot(JigsawCanvas::kSlotPushRing)->visible()) << "no push ring";
                EXPECT_FALSE(slot(JigsawCanvas::kSlotMagnifier)->visible()) << "no magnifier";
                EXPECT_EQ(plays(JigsawCanvas::kSoundPushAway), pushes);
                EXPECT_EQ(plays(JigsawCanvas::kClickSound), clicks) << "no click";
            }
            post(Event::kMouseUp, x, y, t + 50, modifiers);
            t += 1000;
        }
        // The canvas's own key works; the board's keys are not taken.
        bool const sound = canvas->getSoundOn();
        EXPECT_TRUE(keyDown('S'));
        EXPECT_NE(canvas->getSoundOn(), sound) << "S switches the sound";
        EXPECT_TRUE(keyDown('s'));
        EXPECT_EQ(canvas->getSoundOn(), sound);
        for (int k : {int('E'), int('e'), int('X'), int('a'), int(' '), int(Event::kKeyLeftArrow)})
            EXPECT_FALSE(keyDown(k)) << k;
        canvas->deactivated();
        ASSERT_TRUE(handled());
        {
            sprite::CanvasLock lock(*canvas);
            EXPECT_FALSE(canvas->isEdgesOnly());
            EXPECT_NE(canvas->getState(), JigsawCanvas::kStatePaused);
            EXPECT_FALSE(slot(JigsawCanvas::kSlotPausedOverlay)->visible());
            EXPECT_TRUE(canvas->getGallery()->visible());
        }
        // The gallery's own presses still act: a thumbnail opens the start panel. The category
        // is read again off the lock after the way back, so its thumbnails come a moment later.
        std::pair<int, int> at{-1, -1};
        ASSERT_TRUE(until([&] {
            at = sprite::underCanvasLock(*canvas, [&] {
                jigsaw::ThumbnailSprite* thumb = canvas->getGallery()->getThumbnail(0);
                return thumb ? centre(*thumb) : std::pair<int, int>{-1, -1};
            });
            return at.first >= 0;
        })) << "a thumbnail";
        click(at.first, at.second);
        EXPECT_TRUE(until([&] {
            return slot(JigsawCanvas::kSlotStartDialog)->visible() ||
                   slot(JigsawCanvas::kSlotRestartDialog)->visible();
        }));
    }
}

TEST_F(InputStates, KeysLeaveTheGameBehindTheExitQuestionPaused) {
    struct Case {
        char const* name;
        bool pausedFirst;
    } const cases[] = {{"asked while playing", false}, {"asked while paused", true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        play(3, 4);
        run();
        if (c.pausedFirst) {
            clickPauseButton();
            ASSERT_TRUE(until([&] { return canvas->getState() == JigsawCanvas::kStatePaused; }));
        }
        clickMenuItem(jigsaw::MenuSprite::kMenuQuit);
        auto* exit = static_cast<jigsaw::ExitDialog*>(slot(JigsawCanvas::kSlotExitDialog));
        ASSERT_TRUE(until(
            [&] { return exit->visible() && canvas->getState() == JigsawCanvas::kStatePaused; }));
        int64_t const elapsed = playingTime();
        for (int k : {int('a'), int(' '), int('E'), int('X'), int(Event::kKeyLeftArrow)})
            EXPECT_FALSE(keyDown(k)) << k;
        bool const sound = canvas->getSoundOn();
        EXPECT_TRUE(keyDown('S')) << "the canvas's own key still works";
        EXPECT_TRUE(keyDown('S'));
        EXPECT_EQ(canvas->getSoundOn(), sound);
        ASSERT_TRUE(handled());
        // Frames go on while the question is open; the clock does not.
        clock.advance(5000);
        int const frames =
            sprite::underCanvasLock(*canvas, [&] { return canvas->getFrameNumber(); });
        ASSERT_TRUE(until([&] { return canvas->getFrameNumber() > frames + 2; }));
        {
            sprite::CanvasLock lock(*canvas);
            EXPECT_EQ(canvas->getState(), JigsawCanvas::kStatePaused);
            EXPECT_TRUE(exit->visible());
            EXPECT_EQ(hiddenPieces().size(), 12u) << "the pieces stay hidden";
            EXPECT_EQ(canvas->getElapsed(), elapsed);
        }
        // Once the question is answered, a key resumes play as before.
        auto [x, y] = sprite::underCanvasLock(
            *canvas, [&] { return centre(exit->getCancelButton(), exit->getX(), exit->getY()); });
        click(x, y);
        ASSERT_TRUE(until([&] { return !exit->visible(); }));
        EXPECT_TRUE(keyDown('a'));
        EXPECT_TRUE(until([&] { return canvas->getState() == JigsawCanvas::kStatePlaying; }));
    }
}

// The frames are stepped on this thread, so that the move lands while the save on the way out is
// still running. A cursor set on the input thread reaches the window through the main loop.
TEST_F(InputStates, TheNormalCursorIsBackAsSoonAsTheGalleryShows) {
    play(3, 4);
    jigsaw::MenuSprite* menu = canvas->getMenu();
    sprite::ButtonSprite& toggle = menu->getToggle();
    press(menu->getX() + toggle.getX() + toggle.getWidth() / 2,
          menu->getY() + toggle.getY() + toggle.getHeight() / 2, 0);
    ASSERT_TRUE(tess_test::eventually([&] {
        canvas->nextFrame();
        return menu->isExpanded() && menu->getStepsLeft() == 0;
    }));
    sprite::ButtonSprite& item = menu->getItem(jigsaw::MenuSprite::kMenuGallery);
    press(menu->getX() + item.getX() + item.getWidth() / 2,
          menu->getY() + item.getY() + item.getHeight() / 2, 100);
    ASSERT_EQ(canvas->getState(), JigsawCanvas::kStateLeaving);
    moveAndShowTheCursor(500, 300, 110);
    ASSERT_EQ(host::ThemeCursor::current(), uint32_t(window::Cursor::wait)) << "busy while saving";
    ASSERT_TRUE(tess_test::eventually([&] {
        canvas->nextFrame();
        return canvas->getGallery()->visible() && canvas->getState() != JigsawCanvas::kStateLeaving;
    }));
    EXPECT_EQ(host::ThemeCursor::current(), uint32_t(window::Cursor::normal));
    // The category is read again on the disk thread: its thumbnails come once that is done.
    ASSERT_TRUE(diskDone());
    // A move over nothing keeps it; one over a thumbnail shows the hand.
    jigsaw::GallerySprite* gallery = canvas->getGallery();
    auto [ex, ey] = emptyGalleryPoint();
    ASSERT_GE(ex, 0);
    moveAndShowTheCursor(ex, ey, 120);
    EXPECT_EQ(host::ThemeCursor::current(), uint32_t(window::Cursor::normal));
    jigsaw::ThumbnailSprite* thumb = gallery->getThumbnail(0);
    ASSERT_NE(thumb, nullptr);
    moveAndShowTheCursor(thumb->getX() + thumb->getWidth() / 2,
                         thumb->getY() + thumb->getHeight() / 2, 130);
    EXPECT_EQ(host::ThemeCursor::current(), uint32_t(window::Cursor::hand));
}

// ---- the menu's marks and the hints that follow the view

// The E key and the menu item switch edges only alike: the hint that suggests it goes with it.
TEST_F(InputStates, EdgesOnlyByTheKeyEndsTheHintThatSuggestsIt) {
    play(3, 4);
    run();
    jigsaw::GameTips* tips = canvas->getGameTips();
    ASSERT_TRUE(until([&] { return tips->GetEnabled(jigsaw::GameTips::kTipEdgesOnly); }));
    ASSERT_TRUE(keyDown('E'));
    ASSERT_TRUE(until([&] { return canvas->isEdgesOnly(); }));
    // The hint changes in the same step as the view.
    EXPECT_FALSE(sprite::underCanvasLock(
        *canvas, [&] { return tips->GetEnabled(jigsaw::GameTips::kTipEdgesOnly); }));
    ASSERT_TRUE(keyDown('E'));
    EXPECT_TRUE(until([&] {
        return !canvas->isEdgesOnly() && tips->GetEnabled(jigsaw::GameTips::kTipEdgesOnly);
    }));
}

// While paused the menu's marks show the view that play goes on with, and its items leave the
// view as it is.
TEST_F(InputStates, WhilePausedTheMarksFollowTheView) {
    using jigsaw::MenuSprite;
    struct Case {
        char const* name;
        bool edges;
    } const cases[] = {{"edges only on", true}, {"edges only off", false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        play(3, 4);
        run();
        MenuSprite* menu = canvas->getMenu();
        if (c.edges) {
            ASSERT_TRUE(keyDown('E'));
            ASSERT_TRUE(until([&] { return canvas->isEdgesOnly(); }));
        }
        bool const preview = sprite::underCanvasLock(
            *canvas, [&] { return canvas->getPicturePreview()->visible(); });
        clickPauseButton();
        ASSERT_TRUE(until([&] { return canvas->getState() == JigsawCanvas::kStatePaused; }));
        auto mark = [&](int item) {
            return sprite::underCanvasLock(*canvas,
                                           [&] { return menu->getIndicator(item)->getFrame(); });
        };
        EXPECT_EQ(mark(MenuSprite::kMenuEdges),
                  c.edges ? MenuSprite::kIndicatorOn : MenuSprite::kIndicatorOff);
        EXPECT_EQ(mark(MenuSprite::kMenuPicture),
                  preview ? MenuSprite::kIndicatorOn : MenuSprite::kIndicatorOff);
        clickMenuItem(MenuSprite::kMenuEdges);
        ASSERT_TRUE(handled());
        clickMenuItem(MenuSprite::kMenuPicture);
        ASSERT_TRUE(handled());
        EXPECT_EQ(sprite::underCanvasLock(*canvas, [&] { return canvas->isEdgesOnly(); }), c.edges);
        EXPECT_EQ(canvas->getState(), JigsawCanvas::kStatePaused);
        EXPECT_EQ(mark(MenuSprite::kMenuEdges),
                  c.edges ? MenuSprite::kIndicatorOn : MenuSprite::kIndicatorOff);
        EXPECT_EQ(mark(MenuSprite::kMenuPicture),
                  preview ? MenuSprite::kIndicatorOn : MenuSprite::kIndicatorOff);
    }
}

// Quit from the gallery asks only about quitting; over a puzzle it speaks of saving it.
TEST_F(InputStates, TheQuitQuestionSpeaksOfAPuzzleOnlyWhenOneIsOpen) {
    play(3, 4);
    run();
    auto* exit = static_cast<jigsaw::ExitDialog*>(slot(JigsawCanvas::kSlotExitDialog));
    auto looks = [&] {
        return sprite::underCanvasLock(*canvas, [&] {
            return std::pair<int, int>{exit->getCaption().getFrame(),
                                       exit->getSaveQuitButton().getFrame()};
        });
    };
    clickMenuItem(jigsaw::MenuSprite::kMenuQuit);
    ASSERT_TRUE(until([&] { return exit->visible(); }));
    EXPECT_EQ(looks(), (std::pair<int, int>{0, 0})) << "leave the puzzle, save and quit";
    auto [cx, cy] = sprite::underCanvasLock(
        *canvas, [&] { return centre(exit->getCancelButton(), exit->getX(), exit->getY()); });
    click(cx, cy);
    ASSERT_TRUE(until([&] { return !exit->visible(); }));
    clickPauseButton();
    ASSERT_TRUE(until([&] { return canvas->getState() == JigsawCanvas::kStatePlaying; }));

    leaveByTheMenu(5, 5);
    jigsaw::GallerySprite* gallery = canvas->getGallery();
    auto [qx, qy] = sprite::underCanvasLock(*canvas, [&] {
        return centre(*gallery->getButton(jigsaw::GallerySprite::kQuit), gallery->getX(),
                      gallery->getY());
    });
    click(qx, qy);
    ASSERT_TRUE(until([&] { return exit->visible(); }));
    EXPECT_EQ(looks(), (std::pair<int, int>{1, 2})) << "quit, nothing of a puzzle";
}

// The completed panel's animations cycle where they stand for as long as it shows: the board is
// at rest around them. Hidden, the panel stops them, and the frames rest with the board.
TEST_F(BoardInput, TheCompletedPanelsAnimationsLeaveTheBoardAtRestAndStopWithThePanel) {
    play(1, 2);
    assemble({1, 1}, 300, 300);
    assemble({1, 2}, 300, 300);
    dropInPlace(piece(1, 2));
    ASSERT_EQ(canvas->getState(), JigsawCanvas::kStateCompleted);
    sprite::SpriteBase* panel = slot(JigsawCanvas::kSlotCompletedDialog);
    ASSERT_TRUE(panel->visible());
    // Frames run and drawn from here, on a clock that jumps over their sleeps.
    frame->show(1);
    canvas->show(1);
    frame->idle();
    clock.setJumps(true);
    sprite::FrameLoop loop(*canvas, clock);
    loop.begin();
    // The completion picture fades in, then glides to the middle; the animations go on.
    for (int i = 0; i < 200 && !canvas->isAtRest(); ++i)
        loop.pass();
    EXPECT_TRUE(canvas->isAtRest()) << "nothing but the animations moves";
    EXPECT_EQ(canvas->quietUntil(), sprite::GameCanvas::kNextFrame) << "the animations run";

    {
        sprite::CanvasLock lock(*canvas);
        panel->show(0);
    }
    canvas->nextFrame();
    canvas->nextFrame();
    EXPECT_NE(canvas->quietUntil(), sprite::GameCanvas::kNextFrame)
        << "the hidden panel's animations still ask for frames";
}

// ---- the game's own notice during play

// The game's window, made for a canvas that the test builds and holding it as the loaded game's
// window does: its activation reaches the board as it does in the program.
class GameWindow : public jigsaw::MyFrame {
public:
    // The window alone: no splash, no loader.
    bool create(window::Component* parent, util::RectangleNM const& rect) override {
        return window::Frame::create(parent, rect);
    }
    void holdCanvas(sprite::GameCanvas* c) { canvas = lang::retainRef(c); }
};

class NoticeDuringPlay : public InputStates {
protected:
    window::Frame* makeFrame() override { return new GameWindow; }
    void TearDown() override {
        host::Alert::setStandInForTesting({});
        InputStates::TearDown();
    }
    // What the host tells the window of its keyboard.
    void keyboard(host::WindowInput::Kind kind) {
        host::WindowInput in;
        in.kind = kind;
        frame->hostInput(in);
    }
    // Lets the render thread run a few frames of its own.
    void someFrames() {
        int const frames =
            sprite::underCanvasLock(*canvas, [&] { return canvas->getFrameNumber(); });
        ASSERT_TRUE(until([&] { return canvas->getFrameNumber() > frames + 2; }));
    }
};

TEST_F(NoticeDuringPlay, TheGamesOwnNoticeStopsTheClockAndIsNotLeavingTheGame) {
    struct Case {
        char const* name;
        bool fromTheMenu;  // the menu's save, on the input thread; else a save on this thread
        bool playerLeaves; // the notice loses the keyboard to another program while it is up
    } const cases[] = {
        {"the menu's save fails", true, false},
        {"a save on the main thread fails", false, false},
        {"the player goes to another program while the notice is up", true, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        play(3, 4);
        static_cast<GameWindow*>(frame.get())->holdCanvas(canvas.get());
        canvas->setPuzzleKey("Tests:grey.jig");
        frame->show(1); // the shown window has the keyboard
        run();
        user->setFailWrites(true);
        std::vector<std::string> told;
        int64_t atTheNotice = -1, whileUp = -1;
        host::Alert::setStandInForTesting([&](host::Alert::Request const& r) {
            told.push_back(r.message);
            EXPECT_TRUE(host::Alert::isUp());
            atTheNotice = playingTime();
            // The box takes the keyboard from the game's window as it shows.
            keyboard(host::WindowInput::kDeactivated);
            if (c.playerLeaves)
                keyboard(host::WindowInput::kDeactivated);
            // Frames go on while the notice is up; the clock does not.
            clock.advance(2000);
            someFrames();
            whileUp = playingTime();
            return 1;
        });
        if (c.fromTheMenu)
            clickMenuItem(jigsaw::MenuSprite::kMenuSave);
        else
            canvas->savePuzzle(true);
        ASSERT_TRUE(tess_test::pumpUntil([&] { return !told.empty(); }));
        host::Alert::setStandInForTesting({});
        user->setFailWrites(false);
        // The box gives the keyboard back as it goes.
        keyboard(host::WindowInput::kActivated);
        ASSERT_TRUE(handled());
        EXPECT_EQ(told.size(), 1u);
        EXPECT_EQ(whileUp, atTheNotice);
        if (c.playerLeaves) {
            EXPECT_EQ(canvas->getState(), JigsawCanvas::kStatePaused);
            continue;
        }
        EXPECT_EQ(canvas->getState(), JigsawCanvas::kStatePlaying);
        EXPECT_FALSE(slot(JigsawCanvas::kSlotPausedOverlay)->visible());
        // The next key does what it does in play.
        EXPECT_TRUE(keyDown('E'));
        ASSERT_TRUE(handled());
        EXPECT_TRUE(canvas->isEdgesOnly());
        // The clock goes on from where it stopped.
        clock.advance(1000);
        someFrames();
        EXPECT_EQ(playingTime(), atTheNotice + 1000);
        // Leaving the game afterwards still pauses it.
        keyboard(host::WindowInput::kDeactivated);
        ASSERT_TRUE(handled());
        EXPECT_EQ(canvas->getState(), JigsawCanvas::kStatePaused);
    }
}

} // namespace
