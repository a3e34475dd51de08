// Where the pieces and the picture preview lie on the board: the first layout, the scatter,
// every resize to a smaller window and a resume on a board of another size keep each piece and
// group wholly on the board and off the gadgets, turned pieces included; a window that grows
// back shows the groups where they lay; the preview fits the smallest window.
#include "game/JigsawCanvas.h"

#include "core/CRand.h"
#include "core/Math.h"
#include "core/RectangleNM.h"
#include "game/BackgroundSprite.h"
#include "game/CompletedDialog.h"
#include "game/ExitDialog.h"
#include "game/GallerySprite.h"
#include "game/MenuSprite.h"
#include "game/OptionsDialog.h"
#include "game/PictureSprite.h"
#include "game/PieceSprite.h"
#include "game/RestartDialog.h"
#include "game/StartDialog.h"
#include "sprite/ButtonSprite.h"
#include "sprite/CanvasLock.h"
#include "tests/game/BoardTesting.h"
#include "tests/game/PieceTesting.h"
#include "tests/support/Eventually.h"
#include "tests/support/LoopPump.h"
#include "window/Event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using jigsaw::JigsawCanvas;
using jigsaw::PieceSprite;

namespace {

struct Shape {
    char const* name;
    int pictureWidth, pictureHeight, rows, columns;
};

struct WindowSize {
    int width, height;
};

// The window sizes a player resizes between, largest first.
WindowSize const kWindows[] = {{1600, 1200}, {1024, 768}, {800, 600}, {621, 360}};

Shape const kShapes[] = {{"4:3", 640, 480, 3, 4},
                         {"panorama of two", 1600, 400, 1, 2},
                         {"panorama", 1600, 400, 2, 6},
                         {"portrait", 360, 540, 4, 3}};

util::RectangleNM boxOf(sprite::Sprite const* s) {
    return util::RectangleNM(s->getX(), s->getY(), s->getWidth(), s->getHeight());
}

std::string text(util::RectangleNM const& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) +
           " x " + std::to_string(r.height) + ")";
}

class Places : public board_testing::Board {
protected:
    // A puzzle of the shape, cut and played; with rotation its first two pieces are turned a
    // quarter and three quarters, so that turned non-square cells are on the board.
    void play(Shape const& s, bool rotation) {
        canvas->setPackPath(pack(s.pictureWidth, s.pictureHeight));
        ASSERT_TRUE(canvas->zoomToImage(0, 0));
        PieceSprite::setPuzzleSize(s.rows, s.columns);
        PieceSprite::setPieceSize(PieceSprite::getScaledWidth() / s.columns,
                                  PieceSprite::getScaledHeight() / s.rows);
        canvas->startGame(jigsaw::StartDialog::kStartPlay);
        ASSERT_TRUE(playUntilPlaying());
        ASSERT_EQ(canvas->getPieces().size(), s.rows * s.columns);
        ASSERT_EQ(PieceSprite::getRotationAllowed(), rotation);
    }

    PieceSprite* piece(int i) {
        return static_cast<PieceSprite*>(canvas->getPieces().elementAt(i));
    }
    int count() { return canvas->getPieces().size(); }

    // A piece's sprite where it comes to rest.
    static util::RectangleNM restingBox(PieceSprite* p) {
        return util::RectangleNM(p->getDestinationX(), p->getDestinationY(), p->getWidth(),
                                 p->getHeight());
    }

    // Every group (a loose piece is a group of its own) lies inside the canvas and meets no
    // gadget: the clock's panel, the pause button and the menu's tab. A group too large for the
    // board above the gadgets cannot: it starts on the board and stays inside it along each
    // side that the board can hold.
    void expectEveryPieceOnTheBoard(std::string const& when) {
        int const W = canvas->getCanvasWidth(), H = canvas->getCanvasHeight();
        util::RectangleNM const gadgets[] = {boxOf(canvas->getTimerPanel()),
                                             boxOf(canvas->getPauseButton()),
                                             boxOf(canvas->getMenu())};
        int freeHeight = H;
        for (auto const& g : gadgets)
            freeHeight = std::min(freeHeight, g.y);
        std::map<int, util::RectangleNM> groups;
        for (int i = 0; i < count(); ++i) {
            util::RectangleNM const b = restingBox(piece(i));
            auto [at, fresh] = groups.emplace(piece(i)->getGroup(), b);
            if (!fresh)
                at->second.add(b);
        }
        for (auto const& [group, b] : groups) {
            std::string const where = when + ": group " + std::to_string(group) + " at " + text(b) +
                                      " on a board of " + std::to_string(W) + " x " +
                                      std::to_string(H);
            if (b.width > W || b.height > freeHeight) {
                EXPECT_TRUE(b.x >= 0 && b.y >= 0 && (b.width > W || b.x + b.width <= W) &&
                            (b.height > H || b.y + b.height <= H))
                    << where;
                continue;
            }
            EXPECT_TRUE(b.x >= 0 && b.y >= 0 && b.x + b.width <= W && b.y + b.height <= H) << where;
            for (auto const& g : gadgets)
                EXPECT_TRUE(b.intersection(g).isEmpty()) << where << " under " << text(g);
        }
    }

    // Turns the piece a quarter about its centre, clockwise or not.
    void turn(PieceSprite& p, bool clockwise) {
        sprite::CanvasLock lock(*canvas);
        p.rotate(p.getCenterX(), p.getCenterY(), clockwise);
    }
};

// Pieces 0 and 1 joined into one group at the bottom right of the board, where every smaller
// window leaves them out; answers piece 1's offset from piece 0.
std::pair<int, int> joinAtBottomRight(JigsawCanvas& canvas, PieceSprite& a, PieceSprite& b) {
    sprite::CanvasLock lock(canvas);
    a.add(b);
    a.calcConnected();
    b.calcConnected();
    int const W = canvas.getCanvasWidth(), H = canvas.getCanvasHeight();
    int const dx = PieceSprite::getPieceWidth();
    a.setPosition(W - a.getWidth() - dx - 30, H - a.getHeight() - 120);
    b.setPosition(a.getX() + dx, a.getY());
    return {dx, 0};
}

TEST_F(Places, TheFirstLayoutTheScatterAndEveryShrinkKeepThePiecesOnTheBoard) {
    // Deterministic draws for the scatter and the resize on this thread.
    lang::Math::random();
    for (Shape const& shape : kShapes)
        for (bool rotation : {false, true})
            for (int start = 0; start < 2; ++start) {
                WindowSize const first = kWindows[start];
                SCOPED_TRACE(std::string(shape.name) + (rotation ? ", turned" : "") + ", from " +
                             std::to_string(first.width) + " x " + std::to_string(first.height));
                build(first.width, first.height, {{"ROTATION", rotation ? 1 : 0}});
                play(shape, rotation);
                if (HasFatalFailure())
                    return;
                expectEveryPieceOnTheBoard("first layout");
                if (rotation) {
                    turn(*piece(0), true);
                    turn(*piece(1), false);
                }
                lang::srand(unsigned(41 + start));
                canvas->scatterPieces();
                expectEveryPieceOnTheBoard("scatter");
                PieceSprite& a = *piece(0);
                PieceSprite& b = *piece(1);
                auto const offset = joinAtBottomRight(*canvas, a, b);
                for (int to = start + 1; to < 4; ++to) {
                    WindowSize const smaller = kWindows[to];
                    std::string const when = "resize to " + std::to_string(smaller.width) + " x " +
                                             std::to_string(smaller.height);
                    std::map<int, std::pair<int, int>> before;
                    for (int i = 0; i < count(); ++i)
                        before[i] = {piece(i)->getDestinationX(), piece(i)->getDestinationY()};
                    canvas->resize(smaller.width, smaller.height);
                    ASSERT_EQ(canvas->getCanvasWidth(), smaller.width);
                    expectEveryPieceOnTheBoard(when);
                    EXPECT_EQ(std::make_pair(b.getX() - a.getX(), b.getY() - a.getY()), offset)
                        << when << ": the group stays whole";
                    // The pieces that had to move are spread over the board, not piled up on
                    // an edge (a board with room for one row above the gadgets spreads them
                    // along it).
                    std::set<int> xs;
                    int moved = 0;
                    for (int i = 0; i < count(); ++i) {
                        int const x = piece(i)->getDestinationX(), y = piece(i)->getDestinationY();
                        if (std::make_pair(x, y) == before[i])
                            continue;
                        ++moved;
                        xs.insert(x);
                    }
                    if (moved >= 3) {
                        EXPECT_GE(xs.size(), size_t(moved) / 2) << when;
                    }
                }
            }
}

// A piece still on the new board stays exactly where it was.
TEST_F(Places, AShrinkLeavesThePiecesThatStillFitWhereTheyAre) {
    play(kShapes[0], false);
    PieceSprite& near = *piece(0);
    PieceSprite& far = *piece(1);
    sprite::underCanvasLock(*canvas, [&] {
        near.setPosition(40, 50);
        far.setPosition(900, 500);
    });
    canvas->resize(800, 600);
    EXPECT_EQ(std::make_pair(near.getX(), near.getY()), std::make_pair(40, 50));
    EXPECT_NE(std::make_pair(far.getX(), far.getY()), std::make_pair(900, 500));
    expectEveryPieceOnTheBoard("resize to 800 x 600");
}

// Play that starts or resumes keeps every group as a drop left it: hanging over an edge, or
// with a piece that its drop left on a gadget; a window that shrinks brings them wholly onto the
// board, clear of the gadgets.
TEST_F(Places, AGroupLeftHangingOverAnEdgeStaysUntilTheWindowShrinks) {
    play(kShapes[0], false);
    PieceSprite& hanging = *piece(0);
    PieceSprite& onGadget = *piece(1);
    int const x = -hanging.getWidth() / 4, y = 200;
    sprite::Sprite* pause = canvas->getPauseButton();
    int const gx = pause->getX() - onGadget.getWidth() / 2;
    int const gy = pause->getY() - onGadget.getHeight() / 2 + 4;
    {
        sprite::CanvasLock lock(*canvas);
        hanging.setPosition(x, y);
        onGadget.setPosition(gx, gy);
    }
    canvas->resizeGameArea(true, false);
    EXPECT_EQ(std::make_pair(hanging.getX(), hanging.getY()), std::make_pair(x, y));
    EXPECT_EQ(std::make_pair(onGadget.getX(), onGadget.getY()), std::make_pair(gx, gy));
    canvas->resize(800, 600);
    EXPECT_GE(hanging.getX(), 0);
    expectEveryPieceOnTheBoard("resize to 800 x 600");
}

// Every way back to a board whose size changed meanwhile: a resume in a window of another
// size, a panel closing, a pause ending, and a window smaller than the game's smallest board.
// Each shows every group wholly on the board, clear of the gadgets, as a resize's pull leaves
// them; the board itself is never laid out smaller than its smallest size.
class WaysBack : public Places {
protected:
    // A press and its release at (x, y), the release held ms after the press.
    void click(int x, int y, int ms = 50) {
        for (auto [id, at] : {std::make_pair(window::Event::kMouseDown, t),
                              std::make_pair(window::Event::kMouseUp, t + ms)}) {
            auto e = lang::adoptRef(new window::Event(nullptr, id, nullptr));
            e->x = x;
            e->y = y;
            e->time = at;
            ASSERT_TRUE(send(e.get()));
        }
        t += 1000;
    }
    // A button of a panel in a slot (or of the menu) pressed at its centre.
    void press(sprite::Sprite& panel, sprite::Sprite& button) {
        auto [x, y] = sprite::underCanvasLock(*canvas, [&] {
            return std::make_pair(panel.getX() + button.getX() + button.getWidth() / 2,
                                  panel.getY() + button.getY() + button.getHeight() / 2);
        });
        click(x, y);
    }
    void pressMenuItem(int item) { press(*canvas->getMenu(), canvas->getMenu()->getItem(item)); }
    void closeOptions() {
        auto& options =
            *static_cast<jigsaw::OptionsDialog*>(slot(JigsawCanvas::kSlotOptionsDialog));
        press(options, options.getCloseButton());
    }
    void pressPause() {
        sprite::Sprite* pause = canvas->getPauseButton();
        auto [x, y] = sprite::underCanvasLock(*canvas, [&] {
            return std::make_pair(pause->getX() + pause->getWidth() / 2,
                                  pause->getY() + pause->getHeight() / 2);
        });
        click(x, y);
    }
    template <typename Panel>
    Panel& panel(int s) {
        return *static_cast<Panel*>(slot(s));
    }

    int32_t t = 1000;
};

TEST_F(WaysBack, EveryGroupIsOnTheBoardWhenItShowsAgainAfterASizeChange) {
    Shape const two{"two", 320, 160, 1, 2};
    struct Way {
        char const* name;
        int width, height; // the window's new size
        bool finished;     // the puzzle is finished on the way
        // What happens before the size changes, and what shows the board again after.
        std::function<void()> before, after;
    };
    auto nothing = [] {};
    Way const ways[] = {
        {"a resume in a smaller window", 800, 600, false,
         [&] {
             canvas->showGallery();
             ASSERT_TRUE(tess_test::eventually([&] {
                 canvas->nextFrame();
                 return canvas->getGallery()->visible() && canvas->getPieces().size() == 0;
             }));
         },
         [&] {
             canvas->startGame(jigsaw::RestartDialog::kRestartResume);
             ASSERT_TRUE(playUntilPlaying());
             ASSERT_EQ(count(), 2);
         }},
        {"the options panel", 800, 600, false,
         [&] {
             pressMenuItem(jigsaw::MenuSprite::kMenuOptions);
             ASSERT_EQ(canvas->getState(), JigsawCanvas::kStateOptions);
         },
         [&] {
             closeOptions();
             ASSERT_EQ(canvas->getState(), JigsawCanvas::kStatePlaying);
         }},
        {"the options panel over a pause, then the pause's end", 800, 600, false,
         [&] {
             pressPause();
             ASSERT_EQ(canvas->getState(), JigsawCanvas::kStatePaused);
             pressMenuItem(jigsaw::MenuSprite::kMenuOptions);
             ASSERT_EQ(canvas->getState(), JigsawCanvas::kStateOptions);
         },
         [&] {
             closeOptions();
             ASSERT_EQ(canvas->getState(), JigsawCanvas::kStatePaused);
             pressPause();
             ASSERT_EQ(canvas->getState(), JigsawCanvas::kStatePlaying);
         }},
        {"the completed panel", 800, 600, true, nothing,
         [&] {
             auto& done = panel<jigsaw::CompletedDialog>(JigsawCanvas::kSlotCompletedDialog);
             press(done, done.getOKButton());
             ASSERT_FALSE(done.visible());
         }},
        {"the exit question over a finished puzzle", 800, 600, true,
         [&] {
             auto& done = panel<jigsaw::CompletedDialog>(JigsawCanvas::kSlotCompletedDialog);
             press(done, done.getOKButton());
             canvas->showQuit(true);
         },
         [&] {
             auto& exit = panel<jigsaw::ExitDialog>(JigsawCanvas::kSlotExitDialog);
             ASSERT_TRUE(exit.visible());
             press(exit, exit.getCancelButton());
             ASSERT_FALSE(exit.visible());
         }},
        {"a window below the smallest board", 100, 100, false, nothing,
         [&] {
             // The window shows the board's top left corner, frame after frame.
             frame->resize(100, 100);
             ASSERT_TRUE(tess_test::pumpUntil([&] { return frame->size().width == 100; }));
             run();
             auto frameNumber = [&] {
                 return sprite::underCanvasLock(*canvas, [&] { return canvas->getFrameNumber(); });
             };
             int const frames = frameNumber();
             EXPECT_TRUE(tess_test::pumpUntil([&] {
                 canvas->changed(nullptr);
                 return frameNumber() > frames + 3;
             }));
         }},
    };
    for (Way const& way : ways) {
        SCOPED_TRACE(way.name);
        build(1024, 768);
        play(two, false);
        if (HasFatalFailure())
            return;
        canvas->setPuzzleKey("Animals:p.jig");
        // The board the window leaves: what lies off it, under its clock or over its edges.
        int const W = std::max(way.width, JigsawCanvas::kMinWidth);
        int const H = std::max(way.height, JigsawCanvas::kMinHeight);
        PieceSprite& a = *PieceSprite::getPiece(1, 1);
        PieceSprite& b = *PieceSprite::getPiece(1, 2);
        sprite::Sprite* clock = canvas->getTimerPanel();
        sprite::underCanvasLock(*canvas, [&] {
            int const clockX = clock->getX() + W - canvas->getCanvasWidth() + clock->getWidth() / 2;
            int const clockY =
                clock->getY() + H - canvas->getCanvasHeight() + clock->getHeight() / 2;
            if (way.finished) {
                // Put together across the bottom edge, its left piece's middle on the board.
                a.setPosition(40, H - a.getHeight() / 2 - 4);
                b.setPosition(a.getX() + PieceSprite::getPieceWidth(), a.getY());
                return;
            }
            // One piece's middle under the clock, the other's just inside the right edge.
            a.setPosition(clockX - a.getWidth() / 2, clockY - a.getHeight() / 2);
            b.setPosition(W - b.getWidth() / 2 - 4, 60);
        });
        if (way.finished) {
            click(b.getCenterX(), b.getCenterY(), 600);
            ASSERT_EQ(canvas->getState(), JigsawCanvas::kStateCompleted);
        }
        way.before();
        if (HasFatalFailure())
            return;
        canvas->resize(way.width, way.height);
        way.after();
        if (HasFatalFailure())
            return;
        EXPECT_EQ(std::make_pair(canvas->getCanvasWidth(), canvas->getCanvasHeight()),
                  std::make_pair(W, H));
        EXPECT_EQ(std::make_pair(canvas->getBoard()->getWidth(), canvas->getBoard()->getHeight()),
                  std::make_pair(W, H));
        expectEveryPieceOnTheBoard(way.name);
    }
}

// Every way the board changes size under a puzzle in play: a resume, by a later run, of a
// record saved on a board of another size or of one that holds no size, and a window that
// shrinks and grows again. Every group ends wholly on the board, clear of the gadgets; a resume
// on the board its record was made on leaves the groups as the player left them; a board that
// comes back to its size shows each group the player did not move where it lay, and each the
// player moved where the player put it.
class SizeChanges : public WaysBack {
protected:
    using Cell = std::pair<int, int>;
    using Place = std::pair<int, int>;
    static constexpr char const* kKey = "Animals:p.jig";
    static constexpr int kPieces = 48;

    // A 6 x 8 puzzle in a 1020 x 764 window: its loose pieces at places drawn from a seeded
    // generator, above the gadgets, and four pairs joined over the board; every group wholly on
    // it and clear of the gadgets.
    void layOut() {
        build(1020, 764);
        play(Shape{"6 x 8", 480, 360, 6, 8}, false);
        if (HasFatalFailure())
            return;
        canvas->setPuzzleKey(kKey);
        struct Pair {
            int row, column, x, y;
        } const pairs[] = {{1, 1, 40, 40}, {2, 3, 760, 80}, {4, 5, 300, 560}, {6, 6, 820, 420}};
        sprite::underCanvasLock(*canvas, [&] {
            int top = canvas->getCanvasHeight();
            for (sprite::Sprite* g : {static_cast<sprite::Sprite*>(canvas->getTimerPanel()),
                                      static_cast<sprite::Sprite*>(canvas->getPauseButton()),
                                      static_cast<sprite::Sprite*>(canvas->getMenu())})
                top = std::min(top, g->getY());
            uint32_t state = 7;
            for (int i = 0; i < count(); ++i) {
                PieceSprite& p = *piece(i);
                int const x = lang::randStep(state) % (canvas->getCanvasWidth() - p.getWidth());
                int const y = lang::randStep(state) % (top - p.getHeight());
                p.setPosition(x, y);
            }
            for (Pair const& p : pairs) {
                PieceSprite& a = *PieceSprite::getPiece(p.row, p.column);
                PieceSprite& b = *PieceSprite::getPiece(p.row, p.column + 1);
                b.add(a);
                a.calcConnected();
                b.calcConnected();
                a.setPosition(p.x, p.y);
                b.setPosition(p.x + PieceSprite::getPieceWidth(), p.y);
            }
        });
        expectEveryPieceOnTheBoard("the first layout");
        before = places();
        playerPut.clear();
    }

    // Steps frames until no piece glides: a gliding piece is not picked up.
    bool settle() {
        return tess_test::eventually([&] {
            canvas->nextFrame();
            return sprite::underCanvasLock(*canvas, [&] {
                for (int i = 0; i < count(); ++i)
                    if (piece(i)->Animating())
                        return false;
                return true;
            });
        });
    }

    // Every piece's resting place, by its cell.
    std::map<Cell, Place> places() {
        return sprite::underCanvasLock(*canvas, [&] {
            std::map<Cell, Place> out;
            for (int i = 0; i < count(); ++i)
                out[{piece(i)->getRow(), piece(i)->getColumn()}] = {piece(i)->getDestinationX(),
                                                                    piece(i)->getDestinationY()};
            return out;
        });
    }

    // The cells whose pieces lie elsewhere than in `then`.
    std::vector<Cell> movedSince(std::map<Cell, Place> const& then) {
        std::vector<Cell> out;
        for (auto const& [cell, place] : places())
            if (then.at(cell) != place)
                out.push_back(cell);
        return out;
    }

    static PieceSprite& at(Cell c) { return *PieceSprite::getPiece(c.first, c.second); }

    // The groups that lie partly beyond the right or bottom edge of a w x h board with the
    // middle of every piece on it: what a pull that looks at the middles leaves out.
    int overhanging(int w, int h) {
        std::map<int, util::RectangleNM> groups;
        std::set<int> middleOff;
        for (int i = 0; i < count(); ++i) {
            util::RectangleNM const b = restingBox(piece(i));
            auto [it, fresh] = groups.emplace(piece(i)->getGroup(), b);
            if (!fresh)
                it->second.add(b);
            if (b.x + b.width / 2 >= w || b.y + b.height / 2 >= h)
                middleOff.insert(piece(i)->getGroup());
        }
        int n = 0;
        for (auto const& [group, b] : groups)
            n += !middleOff.count(group) && (b.x + b.width > w || b.y + b.height > h) ? 1 : 0;
        return n;
    }

    void resizeTo(int w, int h) {
        canvas->resize(w, h);
        expectEveryPieceOnTheBoard("resize to " + std::to_string(w) + " x " + std::to_string(h));
    }

    // Piece (1, 3) hangs a quarter of its width over the board's right edge, as a drop may
    // leave it.
    void hangOverTheRightEdge() {
        sprite::underCanvasLock(*canvas, [&] {
            PieceSprite& p = *PieceSprite::getPiece(1, 3);
            p.setPosition(canvas->getCanvasWidth() - 3 * p.getWidth() / 4, 200);
        });
        before = places();
    }

    // The puzzle saved here, then resumed in a w x h window by a later run of the game, from the
    // record as saved, or as a release that kept no board size wrote it (up to its end mark and
    // the picture's checksum).
    void resumeInALaterRun(int w, int h, bool asSaved) {
        ASSERT_GT(overhanging(std::max(w, JigsawCanvas::kMinWidth),
                              std::max(h, JigsawCanvas::kMinHeight)),
                  0)
            << "a group that only a pull of whole groups brings onto the board";
        canvas->savePuzzle(false);
        std::vector<uint8_t> record = user->storedData(kKey);
        size_t const end = 78 + 11 * size_t(kPieces);
        ASSERT_GE(record.size(), end + 4);
        ASSERT_EQ(record[end - 1], 0x74);
        if (!asSaved)
            record.resize(end + 4);
        lang::String const path = canvas->getPackPath();
        build(w, h);
        user->storeData(kKey, record);
        canvas->setPackPath(path);
        canvas->setPuzzleKey(kKey);
        canvas->startGame(jigsaw::RestartDialog::kRestartResume);
        ASSERT_TRUE(playUntilPlaying());
        ASSERT_EQ(count(), kPieces);
    }

    // A pointer event through the input thread.
    void pointer(int id, int x, int y, int32_t time, int modifiers = 0) {
        auto e = lang::adoptRef(new window::Event(nullptr, id, nullptr));
        e->x = x;
        e->y = y;
        e->time = time;
        e->modifiers = modifiers;
        ASSERT_TRUE(send(e.get()));
    }

    // The player presses the piece in the cell at its middle (its group raised to the top
    // first, so that the press finds it), which picks its group up.
    void press(Cell cell) {
        auto const from = sprite::underCanvasLock(*canvas, [&] {
            at(cell).bringGroupToFront(*canvas->getBoard());
            canvas->keepGadgetsInFront();
            return std::make_pair(at(cell).getCenterX(), at(cell).getCenterY());
        });
        ASSERT_TRUE(settle());
        pointer(window::Event::kMouseDown, from.first, from.second, t);
        ASSERT_EQ(canvas->getState(), JigsawCanvas::kStateDragging);
    }

    // The player takes the group of the piece in the cell by that piece's middle, drags it so
    // that the middle comes to (x, y) and drops it there.
    void dragTo(Cell cell, int x, int y) {
        press(cell);
        if (HasFatalFailure())
            return;
        pointer(window::Event::kMouseDrag, x, y, t + 10);
        pointer(window::Event::kMouseUp, x, y, t + 600);
        t += 1000;
        ASSERT_EQ(canvas->getState(), JigsawCanvas::kStatePlaying);
    }

    // A loose piece that the last change moved; none when there is none.
    std::optional<Cell> looseMovedSince(std::map<Cell, Place> const& then) {
        for (Cell c : movedSince(then))
            if (!at(c).isConnected())
                return c;
        return std::nullopt;
    }

    // Everything the player moved since `then`, and every piece of the group of the piece in
    // `held` (whatever a drop joined to it), is where the player put it.
    void putByThePlayer(std::map<Cell, Place> const& then,
                        std::optional<Cell> held = std::nullopt) {
        auto const now = places();
        for (Cell c : movedSince(then))
            playerPut[c] = now.at(c);
        if (held)
            for (auto const& [c, place] : now)
                if (at(c).isInSameGroup(at(*held)))
                    playerPut[c] = place;
    }

    std::map<Cell, Place> before;
    std::map<Cell, Place> playerPut;
};

TEST_F(SizeChanges, EveryGroupComesOntoTheBoardAndAGrowBringsBackWhatAShrinkMoved) {
    enum Expect { kOnBoard = 1, kAsBefore = 2 };
    struct Way {
        char const* name;
        int expect;
        std::function<void()> change;
    };
    auto shrinkAndGrow = [&](std::vector<WindowSize> sizes) {
        return [this, sizes] {
            for (WindowSize s : sizes)
                resizeTo(s.width, s.height);
        };
    };
    // Each player's move comes after a shrink to 700 x 520 that moved groups, and is followed by
    // the grow back.
    auto afterAShrink = [&](std::function<void()> move) {
        return [this, move] {
            resizeTo(700, 520);
            ASSERT_FALSE(movedSince(before).empty()) << "the shrink moved groups";
            move();
            if (HasFatalFailure())
                return;
            resizeTo(1020, 764);
        };
    };
    Way const ways[] = {
        {"a resume in 822 x 612 of a record saved at 1020 x 764", kOnBoard,
         [&] { resumeInALaterRun(822, 612, true); }},
        {"a resume in 640 x 480 of a record saved at 1020 x 764", kOnBoard,
         [&] { resumeInALaterRun(640, 480, true); }},
        {"a resume in 640 x 480, then a grow to the size of its record", kOnBoard | kAsBefore,
         [&] {
             resumeInALaterRun(640, 480, true);
             resizeTo(1020, 764);
         }},
        {"a resume at its size of a record that holds no board size", kOnBoard,
         [&] {
             hangOverTheRightEdge();
             resumeInALaterRun(1020, 764, false);
         }},
        {"a resume at the size its record was made at", kAsBefore,
         [&] {
             hangOverTheRightEdge();
             resumeInALaterRun(1020, 764, true);
         }},
        {"a shrink to 700 x 520 and back", kOnBoard | kAsBefore,
         shrinkAndGrow({{700, 520}, {1020, 764}})},
        {"a shrink below the smallest board and back", kOnBoard | kAsBefore,
         shrinkAndGrow({{100, 100}, {1020, 764}})},
        {"a shrink, a grow part of the way and the rest", kOnBoard | kAsBefore,
         shrinkAndGrow({{621, 360}, {800, 600}, {1020, 764}})},
        {"a grow first, then a shrink and back", kOnBoard | kAsBefore,
         shrinkAndGrow({{1200, 900}, {700, 520}, {1200, 900}, {1020, 764}})},
        {"a group the player moved after a shrink", kOnBoard | kAsBefore, afterAShrink([&] {
             auto const then = places();
             std::optional<Cell> moved = looseMovedSince(before);
             ASSERT_TRUE(moved);
             dragTo(*moved, 300, 200);
             putByThePlayer(then, *moved);
             ASSERT_TRUE(playerPut.count(*moved) && then.at(*moved) != playerPut[*moved])
                 << "the drag moved the piece";
         })},
        {"a group that the player joined to one a shrink moved", kOnBoard | kAsBefore,
         afterAShrink([&] {
             // A moved loose piece and a loose neighbour, dropped beside it where the board has
             // room for both.
             auto const then = places();
             int const cell = PieceSprite::getPieceWidth();
             for (Cell c : movedSince(before)) {
                 for (int side : {1, -1}) {
                     Cell const next{c.first, c.second + side};
                     PieceSprite const* n = PieceSprite::getPiece(next.first, next.second);
                     int const x = at(c).getCenterX() + side * cell;
                     if (at(c).isConnected() || n == nullptr || n->isConnected() || x < cell ||
                         x > 700 - cell)
                         continue;
                     dragTo(next, x, at(c).getCenterY());
                     ASSERT_TRUE(at(c).isInSameGroup(at(next))) << "the drop joined them";
                     putByThePlayer(then, c);
                     return;
                 }
             }
             FAIL() << "no moved piece with a loose neighbour";
         })},
        {"a group carried over a shrink and dropped", kOnBoard | kAsBefore,
         [&] {
             // A click leaves the group on the pointer; the window shrinks under it, and the
             // next release drops it.
             std::optional<Cell> carried;
             for (auto const& [cell, place] : before)
                 if (!at(cell).isConnected() && place.first + at(cell).getWidth() > 700)
                     carried = cell;
             ASSERT_TRUE(carried);
             press(*carried);
             if (HasFatalFailure())
                 return;
             pointer(window::Event::kMouseUp, at(*carried).getCenterX(), at(*carried).getCenterY(),
                     t + 50);
             ASSERT_EQ(canvas->getState(), JigsawCanvas::kStateDragging) << "carried";
             resizeTo(700, 520);
             auto const then = places();
             ASSERT_NE(then.at(*carried), before.at(*carried)) << "the shrink moved it";
             pointer(window::Event::kMouseMove, 300, 200, t + 700);
             pointer(window::Event::kMouseUp, 300, 200, t + 800);
             t += 1000;
             ASSERT_EQ(canvas->getState(), JigsawCanvas::kStatePlaying) << "dropped";
             putByThePlayer(then, *carried);
             resizeTo(1020, 764);
         }},
        {"a scatter after a shrink", kOnBoard | kAsBefore, afterAShrink([&] {
             auto const then = places();
             canvas->scatterPieces();
             putByThePlayer(then);
             ASSERT_FALSE(playerPut.empty());
         })},
        {"a push away after a shrink", kOnBoard | kAsBefore, afterAShrink([&] {
             auto const then = places();
             std::optional<Cell> moved = looseMovedSince(before);
             ASSERT_TRUE(moved);
             // Pressed beside its middle on the side of the nearer edges, so that the push
             // sends it toward the middle of the board.
             int const cx = at(*moved).getCenterX(), cy = at(*moved).getCenterY();
             int const x = cx + (cx < 350 ? -5 : 5), y = cy + (cy < 260 ? -5 : 5);
             pointer(window::Event::kMouseDown, x, y, t, window::Event::kModCommand);
             pointer(window::Event::kMouseUp, x, y, t + 100);
             t += 1000;
             putByThePlayer(then);
             ASSERT_TRUE(playerPut.count(*moved)) << "the push moved the piece";
         })},
        {"a push away that finds a piece against the board's corner", kOnBoard | kAsBefore,
         afterAShrink([&] {
             // A piece the shrink moved lies in the top left corner; pushed toward the corner,
             // it stays where it lies. The player did not move it, so the grow takes it back.
             std::optional<Cell> moved = looseMovedSince(before);
             ASSERT_TRUE(moved);
             auto const [x, y] = sprite::underCanvasLock(*canvas, [&] {
                 at(*moved).setPosition(0, 0);
                 return std::make_pair(at(*moved).getCenterX() + 5, at(*moved).getCenterY() + 5);
             });
             auto const then = places();
             pointer(window::Event::kMouseDown, x, y, t, window::Event::kModCommand);
             pointer(window::Event::kMouseUp, x, y, t + 100);
             t += 1000;
             ASSERT_EQ(places().at(*moved), Place(0, 0)) << "the corner held it";
             putByThePlayer(then);
         })},
    };
    for (Way const& way : ways) {
        SCOPED_TRACE(way.name);
        layOut();
        if (HasFatalFailure())
            return;
        way.change();
        if (HasFatalFailure())
            return;
        if (way.expect & kOnBoard)
            expectEveryPieceOnTheBoard(way.name);
        if (way.expect & kAsBefore) {
            auto const now = places();
            int astray = 0;
            for (auto const& [cell, place] : now) {
                auto const put = playerPut.find(cell);
                Place const wanted = put != playerPut.end() ? put->second : before.at(cell);
                if (place != wanted && ++astray <= 5)
                    ADD_FAILURE() << "piece (" << cell.first << ", " << cell.second << ") at ("
                                  << place.first << ", " << place.second << "), not ("
                                  << wanted.first << ", " << wanted.second << ")";
            }
            EXPECT_EQ(astray, 0) << "pieces away from where they lay or the player put them";
        }
    }
}

// A panorama's preview, shown in a large window, still fits when the window is made the
// smallest, with its size button on the board, at every size the button steps to.
TEST_F(Places, ThePanoramasPreviewFitsTheSmallestWindow) {
    play(kShapes[2], false);
    jigsaw::PictureSprite* preview = canvas->getPicturePreview();
    ASSERT_TRUE(preview->visible());
    canvas->resize(621, 360);
    int const W = canvas->getCanvasWidth(), H = canvas->getCanvasHeight();
    auto fits = [&](util::RectangleNM const& r) {
        return r.x >= 0 && r.y >= 0 && r.x + r.width <= W && r.y + r.height <= H;
    };
    EXPECT_TRUE(fits(boxOf(preview))) << text(boxOf(preview));
    sprite::ButtonSprite& sizeButton = preview->getSizeButton();
    util::RectangleNM button = boxOf(&sizeButton);
    button.move(preview->getX(), preview->getY());
    EXPECT_TRUE(fits(button)) << text(button);
    for (int press = 0; press < 3; ++press) {
        auto e = lang::adoptRef(new window::Event(nullptr, window::Event::kMouseDown, nullptr));
        e->x = preview->getX() + 3;
        e->y = preview->getY() + 3;
        ASSERT_EQ(sprite::underCanvasLock(*canvas, [&] { return preview->mouseDown(*e); }),
                  jigsaw::PictureSprite::kPictureResize);
        EXPECT_LE(preview->getWidth(), W) << press;
        EXPECT_LE(preview->getHeight(), H) << press;
    }
}

// The preview's sizes in a room: the steps that fit as they are, the largest that fits in
// place of one that does not, and a picture shrunk to the room when no step fits.
TEST(PreviewRoom, ThePreviewTakesItsLargestSizeThatFitsTheRoom) {
    piece_testing::PieceStaticsGuard guard;
    auto image = piece_testing::picture(1600, 400, [](int, int) { return 0xFF336699u; });
    PieceSprite::setPuzzleImage(image.get());
    auto buttons = piece_testing::picture(12, 24, [](int, int) { return 0xFF808080u; });
    struct Case {
        int roomWidth, roomHeight;
        int width, height;
    } const cases[] = {
        {5000, 5000, 736, 184}, // size 2, as chosen
        {740, 188, 736, 184},   // just room for it
        {621, 360, 368, 92},    // size 1, the largest that fits
        {300, 200, 296, 74},    // below size 1: the room's width
        {2000, 60, 224, 56},    // below size 1: the room's height
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.roomWidth) + " x " + std::to_string(c.roomHeight));
        auto preview = lang::adoptRef(new jigsaw::PictureSprite(buttons.get(), buttons.get()));
        preview->setupImage();
        preview->setRoom(c.roomWidth, c.roomHeight);
        EXPECT_EQ(preview->getPicture().getWidth(), c.width);
        EXPECT_EQ(preview->getPicture().getHeight(), c.height);
        EXPECT_LE(preview->getWidth(), c.roomWidth);
        EXPECT_LE(preview->getHeight(), c.roomHeight);
    }
}

} // namespace
