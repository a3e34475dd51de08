// Where the pieces and the picture preview lie on the board: the first layout, the scatter and
// every resize to a smaller window keep each piece and group wholly on the board and off the
// gadgets, turned pieces included; the preview fits the smallest window.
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
