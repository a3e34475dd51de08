// The board's aids: scattering, pushing pieces away, the edges-only view, the magnifier, the
// picture preview, the desktop picture, the information text and the links.
#include "game/JigsawCanvas.h"

#include "core/ByteArray.h"
#include "core/String.h"
#include "game/BackgroundSprite.h"
#include "game/CircleSprite.h"
#include "game/CompletedDialog.h"
#include "game/GallerySprite.h"
#include "game/GameTips.h"
#include "game/InfoDialog.h"
#include "game/JigInfo.h"
#include "game/MenuSprite.h"
#include "game/PictureSprite.h"
#include "game/PieceSprite.h"
#include "game/StartDialog.h"
#include "game/ThumbnailSprite.h"
#include "game/ZoomSprite.h"
#include "host/Folders.h"
#include "host/Process.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ButtonSprite.h"
#include "sprite/CanvasLock.h"
#include "sprite/RichTTYSprite.h"
#include "tests/game/BoardTesting.h"
#include "tests/support/AlertRecorder.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SpecialFiles.h"
#include "tools/makepack/PackMaker.h"
#include "tools/makepack/PackWriter.h"
#include "tools/makepack/Picture.h"
#include "window/Event.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

using jigsaw::GameTips;
using jigsaw::JigsawCanvas;
using jigsaw::MenuSprite;
using jigsaw::PieceSprite;

namespace {

// Reads the whole file as raw bytes. A path that cannot be opened reads as an empty string, so
// comparing it with expected contents fails the check instead of throwing.
std::string contents(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Copies the text out through the String's char pointer conversion, so gtest can compare and print
// it as a std::string.
std::string text(lang::String const& s) {
    return static_cast<char const*>(s);
}

// The board with a puzzle in play; every request to the desktop goes to a stand-in that
// records it and answers as a GNOME desktop whose background keys can be set, unless the test
// says otherwise.
class Aids : public board_testing::Board {
protected:
    // Every external process the canvas starts is sent to this lambda, which keeps gsettings keys
    // in the settings map. Call it as "gsettings set <schema> picture-uri <uri>" (five words) and
    // argv[1] is "set", argv[3] the key and argv[4] the value. The four flags below choose how
    // each verb answers, so one fixture can act out every desktop case the message test needs.
    void SetUp() override {
        Board::SetUp();
        host::Process::setStandInForTesting(
            [this](std::vector<std::string> const& argv, std::string* output) {
                // Each request is kept in order, failed ones included, so tests can count exactly
                // what was asked and in what order.
                requests.push_back(argv);
                // The second word is the verb. A one-word command has no verb, and for a two-word
                // command such as "xdg-open <address>" the verb is the address, which matches none
                // of the cases below.
                std::string const verb = argv.size() > 1 ? argv[1] : "";
                // Any caller that wants output gets "true\n", except a writable query while
                // keysWritable is false, which gets "false\n".
                if (output)
                    *output = verb != "writable" || keysWritable ? "true\n" : "false\n";
                // A four-word get answers with the stored value in single quotes. An unset key
                // answers "''", because operator[] inserts an empty value for it.
                if (output && verb == "get" && argv.size() == 4)
                    *output = "'" + settings[argv[3]] + "'\n";
                // For writable, the exit status follows hasSchema and the printed answer follows
                // keysWritable, so "no such schema" and "key locked" are separate outcomes.
                if (verb == "writable")
                    return hasSchema;
                // With keepsValues false a set still reports success but stores nothing, so a
                // later get reads back the old value. That is how the "setting forgets the value"
                // case comes about.
                if (verb == "set" && setAccepted && keepsValues && argv.size() == 5)
                    settings[argv[3]] = argv[4];
                // Only a set can fail, and it fails only when setAccepted is false. Every other
                // verb succeeds.
                return verb != "set" || setAccepted;
            });
    }
    // The process hook is cleared before the board is torn down, so nothing left running can call
    // a lambda that holds a pointer to this fixture.
    void TearDown() override {
        host::Process::setStandInForTesting({});
        Board::TearDown();
    }

    // A rows x columns puzzle on a 320 x 240 picture, played.
    void play(int rows, int columns) {
        // A 320 x 240 pack, zoomed and then cut into rows x columns pieces. The piece size is the
        // scaled picture size divided with integer division, so any remainder is dropped from the
        // grid.
        canvas->setPackPath(pack(320, 240));
        ASSERT_TRUE(canvas->zoomToImage(0, 0));
        PieceSprite::setPuzzleSize(rows, columns);
        PieceSprite::setPieceSize(PieceSprite::getScaledWidth() / columns,
                                  PieceSprite::getScaledHeight() / rows);
        // Starts the game and runs frames until it is playing. Every test after this can rely on
        // exactly rows x columns pieces being in the list.
        canvas->startGame(jigsaw::StartDialog::kStartPlay);
        ASSERT_TRUE(playUntilPlaying());
        ASSERT_EQ(canvas->getPieces().size(), rows * columns);
    }

    // The i-th entry of the canvas's piece list. The cast assumes that list holds only
    // PieceSprites.
    PieceSprite* piece(int i) {
        return static_cast<PieceSprite*>(canvas->getPieces().elementAt(i));
    }

    // Joins the two pieces' groups as a drop does.
    static void join(PieceSprite& a, PieceSprite& b) {
        // After the groups merge, both pieces recompute their connected flags. The scatter and
        // edges-only tests read isConnected, which would still show the old grouping without these
        // calls.
        a.add(b);
        a.calcConnected();
        b.calcConnected();
    }

    // The requests that set the desktop picture, by the picture's URI.
    std::vector<std::string> picturesSet() const {
        // Keeps only five-word "gsettings set <schema> picture-uri <uri>" requests, with any
        // schema. The result is one URI for each time the desktop picture was set.
        std::vector<std::string> out;
        for (auto const& r : requests)
            if (r.size() == 5 && r[0] == "gsettings" && r[1] == "set" && r[3] == "picture-uri")
                out.push_back(r[4]);
        return out;
    }

    // The argv of every process request since the last clear, oldest first.
    std::vector<std::vector<std::string>> requests;
    // gsettings values by key name, written by accepted sets and read back by gets.
    std::map<std::string, std::string> settings;
    // False makes the writable query fail, as if there were no background schema at all.
    bool hasSchema = true;
    // False makes the writable query print "false", as if the key were locked.
    bool keysWritable = true;
    // False makes every set exit with failure.
    bool setAccepted = true;
    // False makes a set succeed without storing, so the value reads back unchanged.
    bool keepsValues = true;
};

TEST_F(Aids, ScatterKeepsGroupsAndSendsLoosePiecesInsideAndOffTheGadgets) {
    // A 3 x 4 board. The pieces at row 1, columns 1 and 2 are joined and placed side by side at
    // (300, 200) under the canvas lock, so no frame runs between the moves.
    play(3, 4);
    int const W = canvas->getCanvasWidth(), H = canvas->getCanvasHeight();
    PieceSprite* a = PieceSprite::getPiece(1, 1);
    PieceSprite* b = PieceSprite::getPiece(1, 2);
    sprite::underCanvasLock(*canvas, [&] {
        join(*a, *b);
        a->setPosition(300, 200);
        b->setPosition(300 + PieceSprite::getPieceWidth(), 200);
    });
    // Every draw is checked; repeated, the draws cover the gadgets' corner of the board too.
    for (int round = 0; round < 30; ++round) {
        canvas->scatterPieces();
        for (int i = 0; i < canvas->getPieces().size(); ++i) {
            PieceSprite* p = piece(i);
            int const x = p->getDestinationX(), y = p->getDestinationY();
            // Pieces in a group stay where they are, so the joined pair must still sit at exactly
            // 300 and 300 plus one piece width.
            if (p->isConnected()) {
                EXPECT_EQ(x, p == a ? 300 : 300 + PieceSprite::getPieceWidth());
                EXPECT_EQ(y, 200);
                continue;
            }
            // Each loose piece's destination must lie fully on the board and must not have its
            // top-left corner under a gadget.
            EXPECT_GE(x, 0);
            EXPECT_GE(y, 0);
            EXPECT_LE(x + p->getWidth(), W);
            EXPECT_LE(y + p->getHeight(), H);
            EXPECT_FALSE(canvas->isLocationUnderSomething(x, y)) << x << "," << y;
        }
    }
    // The loose half of the list's first half lies above every other piece, in list order,
    // and the gadgets stay in front.
    jigsaw::BackgroundSprite* board = canvas->getBoard();
    // A child's index in the board's list, where a higher index is drawn later and so in front. A
    // sprite not on the board gives -1.
    auto depth = [&](sprite::SpriteBase* s) {
        for (int i = 0; i < board->getChildCount(); ++i)
            if (board->elementAt(i) == s)
                return i;
        return -1;
    };
    // With 12 pieces, the loose ones among list entries 0 to 5 must sit above entries 6 to 11, and
    // their depths must rise in list order. The menu and pause button must still be deeper than
    // the frontmost of them.
    int const n = canvas->getPieces().size();
    std::vector<int> front;
    for (int j = 0; j < n / 2; ++j)
        if (!piece(j)->isConnected())
            front.push_back(depth(piece(j)));
    ASSERT_FALSE(front.empty());
    EXPECT_TRUE(std::is_sorted(front.begin(), front.end()));
    for (int j = n / 2; j < n; ++j)
        EXPECT_LT(depth(piece(j)), front.front()) << j;
    EXPECT_GT(depth(canvas->getMenu()), front.back());
    EXPECT_GT(depth(canvas->getPauseButton()), front.back());
}

// The board leaves its resting pieces out of its frames; a scatter brings them back, and they
// glide frame by frame to their places before the board rests again.
TEST_F(Aids, AScatterOfAStillBoardGlidesFrameByFrameToItsPlaces) {
    play(3, 4);
    // quietUntil() returns kNextFrame while the board still wants frames. The loop below runs up
    // to 100 frames until it returns something else, meaning the board is at rest.
    auto moving = [&] { return canvas->quietUntil() == sprite::GameCanvas::kNextFrame; };
    for (int i = 0; i < 100 && moving(); ++i)
        canvas->nextFrame();
    ASSERT_FALSE(moving()) << "the board came to rest";
    // The scatter on a resting board must wake it. Frames are counted up to a cap of 500, so a
    // glide that never ends fails the test instead of hanging it.
    canvas->scatterPieces();
    int frames = 0;
    do {
        canvas->nextFrame();
        ++frames;
    } while (moving() && frames < 500);
    EXPECT_GT(frames, 2) << "a glide over several frames";
    EXPECT_FALSE(moving());
    // Once the board is quiet again, every piece has reached the destination the scatter gave it.
    for (int i = 0; i < canvas->getPieces().size(); ++i) {
        EXPECT_EQ(piece(i)->getX(), piece(i)->getDestinationX()) << i;
        EXPECT_EQ(piece(i)->getY(), piece(i)->getDestinationY()) << i;
    }
}

TEST_F(Aids, APushMovesOnlyPiecesInsideTheRingOutToIt) {
    play(3, 4);
    // R is one piece width plus 71, the ring's full size in the ring-growth test. With 80-pixel
    // pieces R is 151, so a pointer 150 pixels away pushes the piece and one 151 away does not. A
    // pointer on the centre has no direction to push along, so the piece stays.
    int const R = PieceSprite::getPieceWidth() + 71;
    struct Case {
        int distance;
        bool moves;
    } const cases[] = {{0, false}, {R - 1, true}, {R, false}, {R + 40, false}};
    PieceSprite* p = piece(0);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.distance);
        // The piece goes back to (500, 300) before each case, so one case's push cannot carry over
        // into the next.
        sprite::underCanvasLock(*canvas, [&] { p->setPosition(500, 300); });
        int const cx = p->getCenterDestX(), cy = p->getCenterDestY();
        // A bare mouse-down with no window or source; only its x and y are set.
        auto e = lang::adoptRef(new window::Event(nullptr, window::Event::kMouseDown, nullptr));
        e->x = cx - c.distance;
        e->y = cy;
        canvas->moveAwayFrom(e.get());
        // Whether or not the piece moves, the push ring is placed at the pointer.
        auto* ring = static_cast<CircleSprite*>(canvas->getSlot(JigsawCanvas::kSlotPushRing));
        EXPECT_EQ(ring->getX(), e->x);
        EXPECT_EQ(ring->getY(), e->y);
        if (!c.moves) {
            EXPECT_EQ(p->getDestinationX(), 500);
            EXPECT_EQ(p->getDestinationY(), 300);
            continue;
        }
        // Out along the pointer's ray to the ring plus 0 to 14 pixels.
        int const reached = p->getCenterDestX() - e->x;
        EXPECT_GE(reached, R);
        EXPECT_LE(reached, R + 14);
        EXPECT_EQ(p->getCenterDestY(), cy);
    }
}

TEST_F(Aids, APushNearTheGadgetsLandsAboveThemAndInside) {
    play(3, 4);
    // Both bottom corners are tried, because the gadgets sit in a bottom corner of the board and
    // the push must not leave pieces there.
    int const W = canvas->getCanvasWidth(), H = canvas->getCanvasHeight();
    // Pointer at each bottom corner of the board, every piece gathered around it.
    for (auto [px, py] : {std::pair{10, H - 10}, std::pair{W - 10, H - 10}}) {
        {
            // Every piece is centred on the pointer, nudged by i % 3 across and i % 2 up, so the
            // pieces point in slightly different directions from it. The lock ends before the
            // push.
            sprite::CanvasLock lock(*canvas);
            for (int i = 0; i < canvas->getPieces().size(); ++i)
                piece(i)->setPosition(px - piece(i)->getWidth() / 2 + i % 3,
                                      py - piece(i)->getHeight() / 2 - i % 2);
        }
        auto e = lang::adoptRef(new window::Event(nullptr, window::Event::kMouseDrag, nullptr));
        e->x = px;
        e->y = py;
        canvas->moveAwayFrom(e.get());
        // After the push, every destination must lie inside the board and must not have its corner
        // under a gadget, even when the push direction points off the board.
        for (int i = 0; i < canvas->getPieces().size(); ++i) {
            int const x = piece(i)->getDestinationX(), y = piece(i)->getDestinationY();
            EXPECT_GE(x, 0);
            EXPECT_GE(y, 0);
            EXPECT_LE(x + piece(i)->getWidth(), W);
            EXPECT_LE(y + piece(i)->getHeight(), H);
            EXPECT_FALSE(canvas->isLocationUnderSomething(x, y)) << x << "," << y;
        }
    }
}

TEST_F(Aids, ThePushGestureStartsTheRingAndItsSound) {
    play(2, 2);
    auto e = lang::adoptRef(new window::Event(nullptr, window::Event::kMouseDown, nullptr));
    e->x = 200;
    e->y = 150;
    // The gesture shows the ring at size 10 at the pointer and posts clip 6 exactly once.
    canvas->startPushAway(e.get());
    auto* ring = static_cast<CircleSprite*>(canvas->getSlot(JigsawCanvas::kSlotPushRing));
    EXPECT_TRUE(ring->visible());
    EXPECT_EQ(ring->getSize(), 10);
    EXPECT_EQ(ring->getX(), 200);
    EXPECT_EQ(clips[6]->plays.load(), 1) << "the push-away sound, posted";
    // Each frame the ring grows by 7 up to 71; it stays while the gesture lasts.
    for (int size : {17, 24, 31, 38, 45, 52, 59, 66, 71, 71}) {
        canvas->nextFrame();
        EXPECT_EQ(ring->getSize(), size);
    }
    EXPECT_TRUE(ring->visible());

    // With the sound switched off the gesture is silent.
    canvas->enableSound(0);
    canvas->startPushAway(e.get());
    EXPECT_EQ(clips[6]->plays.load(), 1);
}

// Luminance of a pixel's colour, 0 to 255.
double luminance(uint32_t p) {
    // Weights on the red, green and blue bytes of a 0xRRGGBB pixel; the top byte is ignored. The
    // weights add up to 1, so white 0xFFFFFF gives 255 and black gives 0.
    return 0.2126 * double(p >> 16 & 0xFF) + 0.7152 * double(p >> 8 & 0xFF) +
           0.0722 * double(p & 0xFF);
}

// The push ring shows on every board colour and pattern of the options panel, at its first and
// its full size: all the way round, some pixel of the ring differs from the board under it by at
// least a quarter of the luminance range.
TEST_F(Aids, ThePushRingShowsOnEveryBoardColourAndPattern) {
    // 64 is about a quarter of the 0 to 255 luminance range. There are 36 sectors of 10 degrees
    // each. A 160-pixel square centred at 80 holds the full 71-pixel ring.
    constexpr double kContrast = 64;
    constexpr int kSectors = 36;
    constexpr int kSide = 160, kCentre = kSide / 2;
    // The options panel's answers and the drawing, as the input and main threads make them.
    sprite::CanvasLock lock(*canvas);
    auto* ring = static_cast<CircleSprite*>(canvas->getSlot(JigsawCanvas::kSlotPushRing));
    ring->setPosition(kCentre, kCentre);
    ring->show(1);
    canvas->nextFrame(); // a frame takes the showing over, as before every drawing
    // Draws the colour layer, then the pattern layer, and optionally the ring, onto a new all-zero
    // image. Drawing the same board with and without the ring isolates the ring's own pixels.
    auto drawn = [&](bool withRing) {
        auto image = piece_testing::picture(kSide, kSide, [](int, int) { return 0; });
        auto g = lang::adoptRef(image->getGraphics());
        canvas->getColorLayer()->drawSprite(*g);
        canvas->getPatternLayer()->drawSprite(*g);
        if (withRing)
            ring->drawSprite(*g);
        g->dispose();
        return image;
    };
    // 15 colours x 5 patterns x 2 sizes gives 150 checks. Pattern 4 is the one that hides the
    // pattern layer, as the assertion below requires.
    for (int colour = 1; colour <= 15; ++colour)
        for (int pattern = 1; pattern <= 5; ++pattern)
            for (int size : {10, 71}) {
                canvas->setBackgroundColor(colour);
                canvas->setBackgroundPattern(pattern);
                ASSERT_EQ(canvas->getPatternLayer()->visible(), pattern != 4);
                ring->setSize(size);
                auto board = drawn(false);
                auto shown = drawn(true);
                double sector[kSectors] = {};
                for (int y = 0; y < kSide; ++y)
                    for (int x = 0; x < kSide; ++x) {
                        double const dx = x - kCentre, dy = y - kCentre;
                        // Only pixels whose distance from the centre is within 3 of size − 1
                        // count. At size 10 that is a distance above 6 and below 12.
                        if (std::abs(std::hypot(dx, dy) - (size - 1)) >= 3)
                            continue;
                        // atan2 gives −π to π, so turn runs from 0 to 1. When atan2 gives exactly
                        // π, turn is 1 and would index sector 36, so min folds it into sector 35.
                        double const turn = (std::atan2(dy, dx) + M_PI) / (2 * M_PI);
                        int const s = std::min(kSectors - 1, int(turn * kSectors));
                        double const d = std::abs(luminance(piece_testing::pixelAt(*shown, x, y)) -
                                                  luminance(piece_testing::pixelAt(*board, x, y)));
                        // Each sector keeps its strongest luminance difference. The ring passes
                        // only if even the weakest sector reaches kContrast, so a ring that blends
                        // into the board over any 10-degree arc fails.
                        sector[s] = std::max(sector[s], d);
                    }
                double const weakest = *std::min_element(sector, sector + kSectors);
                EXPECT_GE(weakest, kContrast)
                    << "colour " << colour << " (0x" << std::hex << jigsaw::gColors[colour]
                    << std::dec << "), pattern " << pattern << ", size " << size;
            }
}

TEST_F(Aids, EdgesOnlyHidesThePiecesNotJoinedToAnEdge) {
    // Rows and columns count from 1, so in a 3 x 3 puzzle the only piece not on an edge is the one
    // at row 2, column 2.
    struct Case {
        int rows, columns;
        bool joinCentre; // the centre joined to the piece above it
        int hidden;      // pieces hidden
    } const cases[] = {{2, 2, false, 0}, {3, 3, false, 1}, {3, 3, true, 0}};
    for (auto const& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.columns) +
                     (c.joinCentre ? " joined" : ""));
        // A fresh canvas for each case, so the previous case's groups and edges-only state do not
        // carry over.
        build(1024, 768);
        play(c.rows, c.columns);
        // Joining the centre to the edge piece above it puts it in a group that touches an edge,
        // so it stays shown.
        if (c.joinCentre)
            join(*PieceSprite::getPiece(2, 2), *PieceSprite::getPiece(1, 2));
        canvas->showEdges(true);
        EXPECT_TRUE(canvas->isEdgesOnly());
        EXPECT_EQ(canvas->getMenu()->getIndicator(MenuSprite::kMenuEdges)->getFrame(),
                  MenuSprite::kIndicatorOn);
        // Every hidden piece must be the centre. The count must match the case: none in 2 x 2, one
        // in plain 3 x 3, and none once the centre is joined.
        int hidden = 0;
        for (int i = 0; i < canvas->getPieces().size(); ++i)
            if (!piece(i)->visible()) {
                ++hidden;
                EXPECT_EQ(piece(i)->getRow(), 2);
                EXPECT_EQ(piece(i)->getColumn(), 2);
            }
        EXPECT_EQ(hidden, c.hidden);

        canvas->showEdges(false);
        EXPECT_FALSE(canvas->isEdgesOnly());
        EXPECT_EQ(canvas->getMenu()->getIndicator(MenuSprite::kMenuEdges)->getFrame(),
                  MenuSprite::kIndicatorOff);
        for (int i = 0; i < canvas->getPieces().size(); ++i)
            EXPECT_TRUE(piece(i)->visible());
        // The piece shown again comes up to the pieces' top, under the gadgets.
        if (c.hidden > 0) {
            jigsaw::BackgroundSprite* board = canvas->getBoard();
            int centre = -1, menu = -1;
            for (int i = 0; i < board->getChildCount(); ++i) {
                if (board->elementAt(i) == PieceSprite::getPiece(2, 2))
                    centre = i;
                if (board->elementAt(i) == canvas->getMenu())
                    menu = i;
            }
            for (int i = 0; i < canvas->getPieces().size(); ++i) {
                if (piece(i) != PieceSprite::getPiece(2, 2)) {
                    EXPECT_NE(board->elementAt(centre + 1), piece(i));
                }
            }
            EXPECT_LT(centre, menu);
        }
    }
}

TEST_F(Aids, TheMagnifierShowsFollowsAndHides) {
    // The magnifier slot is filled when the canvas is built and stays hidden until it is asked
    // for.
    auto* zoom = static_cast<ZoomSprite*>(canvas->getSlot(JigsawCanvas::kSlotMagnifier));
    ASSERT_NE(zoom, nullptr);
    EXPECT_FALSE(zoom->visible());
    // Showing it places it at the given point with radius 40 and a factor of 3. Moving it keeps it
    // visible, and only hideMagnifier hides it.
    canvas->showMagnifier(120, 80);
    EXPECT_TRUE(zoom->visible());
    EXPECT_EQ(zoom->getX(), 120);
    EXPECT_EQ(zoom->getY(), 80);
    EXPECT_EQ(zoom->getRadius(), 40);
    EXPECT_EQ(zoom->getFactor(), 3);
    canvas->moveMagnifier(300, 10);
    EXPECT_EQ(zoom->getX(), 300);
    EXPECT_EQ(zoom->getY(), 10);
    EXPECT_TRUE(zoom->visible());
    canvas->hideMagnifier();
    EXPECT_FALSE(zoom->visible());
}

TEST_F(Aids, MenuItemFourTogglesThePreviewAndRemembersIt) {
    play(2, 2);
    // Searches the board for the PictureSprite. If there were more than one, the last one found
    // would be kept.
    auto* preview = static_cast<jigsaw::PictureSprite*>(nullptr);
    for (int i = 0; i < canvas->getBoard()->getChildCount(); ++i)
        if (canvas->getBoard()->elementAt(i)->typeof("PictureSprite"))
            preview = static_cast<jigsaw::PictureSprite*>(canvas->getBoard()->elementAt(i));
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->visible()) << "SHOWPREVIEW defaults to 1";
    jigsaw::GameTips* tips = canvas->getGameTips();
    sprite::AnimateSprite* item = canvas->getMenu()->getIndicator(MenuSprite::kMenuPicture);

    // Hiding writes SHOWPREVIEW 0 and turns the menu indicator off. It also swaps the tips: the
    // "show picture" tip turns on and the "move picture" tip turns off.
    canvas->togglePicturePreview();
    EXPECT_FALSE(preview->visible());
    EXPECT_EQ(user->ints["SHOWPREVIEW"], 0);
    EXPECT_EQ(item->getFrame(), MenuSprite::kIndicatorOff);
    EXPECT_TRUE(tips->GetEnabled(GameTips::kTipShowPicture));
    EXPECT_FALSE(tips->GetEnabled(GameTips::kTipMovePicture));

    // Showing again reverses all four changes and brings the preview above the topmost piece.
    canvas->togglePicturePreview();
    EXPECT_TRUE(preview->visible());
    EXPECT_EQ(user->ints["SHOWPREVIEW"], 1);
    EXPECT_EQ(item->getFrame(), MenuSprite::kIndicatorOn);
    EXPECT_FALSE(tips->GetEnabled(GameTips::kTipShowPicture));
    EXPECT_TRUE(tips->GetEnabled(GameTips::kTipMovePicture));
    jigsaw::BackgroundSprite* board = canvas->getBoard();
    // top is the deepest index of any piece, and the preview's index must be greater than it.
    int top = -1;
    for (int i = 0; i < board->getChildCount(); ++i)
        if (board->elementAt(i)->typeof("PieceSprite"))
            top = i;
    int at = -1;
    for (int i = 0; i < board->getChildCount(); ++i)
        if (board->elementAt(i) == preview)
            at = i;
    EXPECT_GT(at, top) << "shown above every piece";

    // The close button hides it and remembers that.
    canvas->closePicturePreview();
    EXPECT_FALSE(preview->visible());
    EXPECT_EQ(user->ints["SHOWPREVIEW"], 0);
    EXPECT_EQ(item->getFrame(), MenuSprite::kIndicatorOff);
}

TEST_F(Aids, MenuItemFourOnACompletedPuzzleOnlyWritesTheOption) {
    play(2, 2);
    // The menu's answer, as the input thread gives it: under the canvas lock, the option stored
    // once the lock is let go.
    {
        // Into the completed state through the state stack: a pause whose way back is completed.
        sprite::CanvasLock lock(*canvas);
        // The first toggle pauses. The completed state is pushed beneath the pause, and the second
        // toggle pops the pause, which leaves the game completed.
        canvas->togglePause();
        canvas->pushState(JigsawCanvas::kStateCompleted);
        canvas->togglePause();
    }
    ASSERT_EQ(canvas->getState(), JigsawCanvas::kStateCompleted);
    jigsaw::PictureSprite* preview = nullptr;
    for (int i = 0; i < canvas->getBoard()->getChildCount(); ++i)
        if (canvas->getBoard()->elementAt(i)->typeof("PictureSprite"))
            preview = static_cast<jigsaw::PictureSprite*>(canvas->getBoard()->elementAt(i));
    ASSERT_NE(preview, nullptr);
    jigsaw::GameTips* tips = canvas->getGameTips();
    sprite::AnimateSprite* item = canvas->getMenu()->getIndicator(MenuSprite::kMenuPicture);
    // Each case sets the preview's visibility and a disabled indicator under the lock, then
    // records both tips. The toggle must not change any of them; the only thing it may do is write
    // the option.
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        bool hint6 = false, hint7 = false;
        // The write count is taken first, so the check below proves exactly one more SHOWPREVIEW
        // write happened. In both cases the stored value matches the preview's visibility.
        int const writes = user->writes["SHOWPREVIEW"];
        {
            sprite::CanvasLock lock(*canvas);
            preview->show(shown ? 1 : 0);
            item->setFrame(MenuSprite::kIndicatorDisabled);
            hint6 = tips->GetEnabled(GameTips::kTipShowPicture);
            hint7 = tips->GetEnabled(GameTips::kTipMovePicture);
            canvas->togglePicturePreview();
        }
        EXPECT_EQ(preview->visible(), shown);
        EXPECT_EQ(user->ints["SHOWPREVIEW"], shown ? 1 : 0);
        EXPECT_EQ(user->writes["SHOWPREVIEW"], writes + 1);
        EXPECT_EQ(item->getFrame(), MenuSprite::kIndicatorDisabled);
        EXPECT_EQ(tips->GetEnabled(GameTips::kTipShowPicture), hint6);
        EXPECT_EQ(tips->GetEnabled(GameTips::kTipMovePicture), hint7);
    }
}

TEST(BoardInformation, TheTextFramesThePacksTextsWithStrings101To104) {
    ScopedResourceStore store(TESS_RESOURCES_DIR);
    // The resource strings come from the shipped resources. The check on string 102 below stops
    // the cases from passing only because the strings failed to load.
    lang::setResourceDLL("Jigsaw.dll");
    auto s = [](unsigned id) { return text(lang::String::getResourceString(id)); };
    ASSERT_FALSE(s(102).empty());
    struct Case {
        char const* name;
        char const* packName;
        char const* description;
        std::string expected;
    } const cases[] = {
        {"Harbour", "Coasts", "Boats at dawn",
         s(101) + "Harbour`n" + s(102) + s(104) + s(103) + "Coasts`n" + s(102) + "Boats at dawn"},
        // Without a description the text ends with string 102.
        {"Harbour", "Coasts", "",
         s(101) + "Harbour`n" + s(102) + s(104) + s(103) + "Coasts`n" + s(102)},
        // The pack's own back-ticks are text, not markup.
        {"`bBold", "A`nB", "x``y`",
         s(101) + "``bBold`n" + s(102) + s(104) + s(103) + "A``nB`n" + s(102) + "x````y``"},
    };
    for (auto const& c : cases) {
        std::string const got = text(JigsawCanvas::informationText(
            lang::String(c.name), lang::String(c.packName), lang::String(c.description)));
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST_F(Aids, TheGallerysInformationButtonShowsThePanelAndThePressGoesOn) {
    // The shipped resources with a puzzles folder of one pack.
    TempFolder res;
    // Every shipped resource except Puzzles is linked into a temporary folder, and a one-pack
    // Puzzles folder is written beside them. The canvas built below reads this folder.
    for (auto const& e : std::filesystem::directory_iterator(TESS_RESOURCES_DIR))
        if (e.path().filename() != "Puzzles")
            std::filesystem::create_symlink(e.path(), res.path() / e.path().filename());
    makepack::PackRequest r;
    r.name = "Harbour";
    r.packID = "COAS";
    std::vector<uint8_t> data = makepack::PackWriter::bytes(
        makepack::PackMaker::contents(r, makepack::Picture(40, 30).encodeJpeg(90)));
    res.write("Puzzles/Coasts/harbour.jig", std::string(data.begin(), data.end()));
    resources = res.path().string();
    build(1024, 768);

    jigsaw::GallerySprite* gallery = canvas->getGallery();
    auto* info = static_cast<jigsaw::InfoDialog*>(canvas->getSlot(JigsawCanvas::kSlotInfoDialog));
    ASSERT_NE(info, nullptr);
    // With no thumbnail chosen, asking for information shows nothing.
    canvas->showInformation();
    EXPECT_FALSE(info->visible()) << "no puzzle chosen";

    ASSERT_GT(gallery->getThumbnailCount(), 0) << "the shipped puzzles";
    jigsaw::ThumbnailSprite* thumb = gallery->getThumbnail(0);
    sprite::ButtonSprite* button = thumb->getInfoButton();
    auto e = lang::adoptRef(new window::Event(nullptr, window::Event::kMouseDown, nullptr));
    // The press lands on the centre of the info button in board coordinates, found by adding the
    // gallery's, the thumbnail's and the button's offsets.
    e->x = gallery->getX() + thumb->getX() + button->getX() + button->getWidth() / 2;
    e->y = gallery->getY() + thumb->getY() + button->getY() + button->getHeight() / 2;
    // False means the press is not consumed and goes on to the gallery, which selects the
    // thumbnail. The info panel must still open, with more than one line of text.
    EXPECT_FALSE(canvas->handleMouseDown(e.get())) << "the press goes on";
    EXPECT_EQ(gallery->getCurThumbnail(), thumb);
    EXPECT_TRUE(info->visible());
    EXPECT_GT(info->getTextArea().getLineCount(), 1);
    // The canvas is dropped before the temporary folder is deleted, so it holds nothing inside
    // that folder.
    drop(); // before its resources folder goes
}

TEST_F(Aids, LinksOpenTheAddressOfTheirOption) {
    struct Case {
        int code;
        char const* key;
        char const* address;
        std::vector<std::string> opened; // empty: nothing opens
    } const cases[] = {
        {jigsaw::GallerySprite::kGalleryLink1,
         "VISITURL",
         "https://example.org/1",
         {"https://example.org/1"}},
        {jigsaw::GallerySprite::kGalleryLink2,
         "VISITURL2",
         "example.org/2",
         {"http://example.org/2"}},
        {jigsaw::GallerySprite::kGalleryLink3,
         "VISITURL3",
         "https://example.org/3",
         {"https://example.org/3"}},
        {jigsaw::GallerySprite::kGalleryMorePuzzles,
         "MOREPUZZLES",
         "https://example.org/more",
         {"https://example.org/more"}},
        {jigsaw::GallerySprite::kGalleryLink1, "VISITURL", "", {}},
        {jigsaw::GallerySprite::kGalleryLink1, "VISITURL", "file:///etc/passwd", {}},
        {jigsaw::GallerySprite::kGalleryQuit, "VISITURL", "https://example.org/q", {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.address);
        requests.clear();
        user->strings.clear();
        user->strings[c.key] = c.address;
        canvas->openLink(c.code);
        std::vector<std::string> opened;
        for (auto const& r : requests)
            if (r.size() == 2 && r[0] == "xdg-open")
                opened.push_back(r[1]);
        EXPECT_EQ(opened, c.opened);
        // The request count must equal the number of addresses opened, so a link starts no other
        // process.
        EXPECT_EQ(requests.size(), c.opened.size());
    }
    requests.clear();
    user->strings.clear();
    // With no MOREPUZZLES stored, that link opens nothing.
    canvas->openLink(jigsaw::GallerySprite::kGalleryMorePuzzles);
    EXPECT_TRUE(requests.empty()) << "no address of the program's own";
}

// The desktop picture's two files in a pictures folder and a temporary folder of the test's.
class DesktopPicture : public Aids {
protected:
    void SetUp() override {
        Aids::SetUp();
        // The 40 x 30 JPEG the desktop picture files must match byte for byte. The pack made from
        // it is the canvas's pack for every test in this fixture.
        jpeg = makepack::Picture(40, 30).encodeJpeg(90);
        makepack::PackRequest r;
        r.name = "Grey";
        r.packID = "GREY"; // a non-zero key: the stored picture differs from the JPEG
        std::vector<uint8_t> data =
            makepack::PackWriter::bytes(makepack::PackMaker::contents(r, jpeg));
        canvas->setPackPath(
            lang::String(folder.write("desk.jig", std::string(data.begin(), data.end())).c_str()));
    }

    std::string picturesFolder() const { return folder.path("home/Pictures"); }
    std::string picturePath() const { return picturesFolder() + "/Tessaloon.jpeg"; }
    std::string temporaryPath() const {
        // privateTemporary() decides where the temporary copy goes. The fixture points TMPDIR at
        // its own folder while each test runs.
        return host::Folders::privateTemporary() + "/TessaloonTemp.jpeg";
    }
    std::string uri(std::string const& path) const { return "file://" + path; }

    // The messages the player was shown.
    std::vector<std::string> told() const {
        std::vector<std::string> out;
        for (auto const& a : alerts.alerts)
            out.push_back(a.message);
        return out;
    }

    std::vector<uint8_t> jpeg;
    // These members are built with the fixture, before SetUp runs, so the pictures folder and
    // temporary folder are already set in the environment when the canvas looks them up.
    ScopedEnv pictures{"XDG_PICTURES_DIR", folder.path("home/Pictures").c_str()};
    ScopedEnv temporary{"TMPDIR", folder.path().c_str()};
    // Collects every alert message shown to the player, in order.
    AlertRecorder alerts;
};

TEST_F(DesktopPicture, BothFilesHoldExactlyThePacksJpegBytes) {
    // The pictures folder does not exist beforehand, so the call must create it.
    ASSERT_FALSE(std::filesystem::exists(picturesFolder()));
    canvas->setDesktopPicture();
    std::string const expected(jpeg.begin(), jpeg.end());
    EXPECT_EQ(contents(picturePath()), expected) << "the pictures folder is made";
    EXPECT_EQ(contents(temporaryPath()), expected);
    // The desktop is set exactly once, to the copy in the pictures folder rather than the
    // temporary copy.
    EXPECT_EQ(picturesSet(), (std::vector<std::string>{uri(picturePath())}))
        << "set once, to the picture that stays";

    // Again over the files of the last time, now shorter.
    jpeg = makepack::Picture(8, 8).encodeJpeg(50);
    makepack::PackRequest r;
    r.name = "Small";
    r.packID = "SMAL";
    std::vector<uint8_t> data = makepack::PackWriter::bytes(makepack::PackMaker::contents(r, jpeg));
    canvas->setPackPath(
        lang::String(folder.write("small.jig", std::string(data.begin(), data.end())).c_str()));
    canvas->setDesktopPicture();
    EXPECT_EQ(contents(picturePath()), std::string(jpeg.begin(), jpeg.end()));
    EXPECT_EQ(contents(temporaryPath()), std::string(jpeg.begin(), jpeg.end()));
}

TEST_F(DesktopPicture, APlantedLinkIsReplacedNotFollowed) {
    std::string const victim = folder.write("victim.txt", "precious").string();
    std::filesystem::create_directories(picturesFolder());
    // Both file names are symbolic links to the same text file before the call.
    special_files::makeLink(picturePath(), victim);
    special_files::makeLink(temporaryPath(), victim);
    canvas->setDesktopPicture();
    // The link target keeps its text. Each name becomes a regular file holding the JPEG, and the
    // desktop is still set once.
    EXPECT_EQ(contents(victim), "precious");
    for (std::string const& path : {picturePath(), temporaryPath()}) {
        EXPECT_FALSE(std::filesystem::is_symlink(path)) << path;
        EXPECT_EQ(contents(path), std::string(jpeg.begin(), jpeg.end())) << path;
    }
    EXPECT_EQ(picturesSet().size(), 1u);
}

// The temporary copy goes when the game quits (the canvas is destroyed), and only the copy:
// the picture that the desktop shows stays, and a link put in the copy's place goes itself.
TEST_F(DesktopPicture, TheTemporaryCopyGoesAtQuit) {
    struct Case {
        char const* what;
        bool linkInItsPlace;
    } const cases[] = {{"the copy as written", false}, {"a link put in its place", true}};
    std::string const victim = folder.write("victim.txt", "precious").string();
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds a new canvas and gives it the pack written in SetUp, so dropping the
        // canvas is what ends that case.
        build(1024, 768);
        canvas->setPackPath(lang::String(folder.path("desk.jig").c_str()));
        canvas->setDesktopPicture();
        ASSERT_TRUE(std::filesystem::exists(temporaryPath()));
        if (c.linkInItsPlace) {
            // This case puts a link where the temporary copy was, pointing at the text file.
            std::filesystem::remove(temporaryPath());
            special_files::makeLink(temporaryPath(), victim);
        }
        drop();
        // symlink_status also sees a link whose target is missing, so this checks that the name
        // itself is gone. Meanwhile the pictures copy and the link's target are unchanged.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temporaryPath())));
        EXPECT_EQ(contents(picturePath()), std::string(jpeg.begin(), jpeg.end()));
        EXPECT_EQ(contents(victim), "precious");
    }
}

TEST_F(DesktopPicture, AFailedWriteSetsNothingAndKeepsTheOldFiles) {
    enum Spoil { kMissingPack, kNoPack, kCutShort, kFolderInTheWay };
    struct Case {
        char const* what;
        Spoil spoil;
    } const cases[] = {
        {"the pack is missing", kMissingPack},
        {"the file is no pack", kNoPack},
        {"the picture is cut short", kCutShort},
        {"a folder holds the picture's name", kFolderInTheWay},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from old contents in both files, except that when a folder holds the
        // picture's name nothing is written there.
        std::filesystem::create_directories(picturesFolder());
        if (!std::filesystem::is_directory(picturePath()))
            folder.write("home/Pictures/Tessaloon.jpeg", "old picture");
        std::string const temporaryFile = temporaryPath();
        std::ofstream(temporaryFile, std::ios::binary | std::ios::trunc) << "old temporary";
        lang::String const pack = canvas->getPackPath();
        // A copy of the working pack's bytes, which the cut-short case trims.
        std::string bytes = contents(std::string(pack));
        switch (c.spoil) {
        case kMissingPack:
            canvas->setPackPath(lang::String(folder.path("missing.jig").c_str()));
            break;
        case kNoPack:
            canvas->setPackPath(
                lang::String(folder.write("junk.jig", "JIGC but nothing more").c_str()));
            break;
        case kCutShort:
            // The picture is the pack's last chunk.
            bytes.resize(bytes.size() - 10);
            canvas->setPackPath(lang::String(folder.write("cut.jig", bytes).c_str()));
            break;
        case kFolderInTheWay:
            std::filesystem::remove(picturePath());
            std::filesystem::create_directory(picturePath());
            break;
        }
        // Requests and alerts are cleared, so each case counts only what its own failed call did.
        requests.clear();
        alerts.alerts.clear();
        canvas->setDesktopPicture();
        // A failed write must set no picture. It must show exactly one message saying the
        // background was not changed, and leave the old file contents in place.
        EXPECT_TRUE(picturesSet().empty());
        ASSERT_EQ(told().size(), 1u);
        EXPECT_NE(told()[0].find("the desktop background was not changed"), std::string::npos)
            << told()[0];
        if (!std::filesystem::is_directory(picturePath())) {
            EXPECT_EQ(contents(picturePath()), "old picture");
        }
        EXPECT_EQ(contents(temporaryFile), "old temporary");
        // The good pack is restored and the picture path removed whatever is there, since
        // remove_all also deletes the folder from the last case.
        canvas->setPackPath(pack);
        std::filesystem::remove_all(picturePath());
    }
}

TEST_F(DesktopPicture, APicturesFolderThatCannotBeMadeSetsNothing) {
    // A file named home stops home/Pictures from being created, and the player is told so in one
    // exact message.
    folder.write("home", "a file where the home folder should be");
    canvas->setDesktopPicture();
    EXPECT_TRUE(picturesSet().empty());
    EXPECT_EQ(told(), (std::vector<std::string>{
                          "The puzzle's picture could not be saved as Tessaloon.jpeg in your "
                          "pictures folder, so the desktop background was not changed."}));
}

// One message says where the picture is and what became of the desktop background, and why
// when it was not set.
TEST_F(DesktopPicture, ThePlayerIsToldWhereThePictureIsAndWhetherTheBackgroundWasSet) {
    struct Case {
        char const* what;
        bool hasSchema, keysWritable, setAccepted, keepsValues;
        char const* ending;
    } const cases[] = {
        {"a GNOME desktop", true, true, true, true, " and is now your desktop background."},
        {"no background setting", false, true, true, true,
         ". The desktop background was not changed: this desktop has no background setting "
         "that the game can change, so choose the picture in the desktop's own settings."},
        {"a locked setting", true, false, true, true,
         ". The desktop background was not changed: this system does not allow it to be "
         "changed."},
        {"a refused value", true, true, false, true,
         ". The desktop background was not changed: the desktop did not accept the picture."},
        {"no desktop running: the setting forgets the value", true, true, true, false,
         ". The desktop background was not changed: the desktop did not accept the picture."},
    };
    // The flags pick how the gsettings answers go, and each case expects its own ending to one
    // message. The settings map is cleared so that in the forgetting case the value reads back
    // empty.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        hasSchema = c.hasSchema;
        keysWritable = c.keysWritable;
        setAccepted = c.setAccepted;
        keepsValues = c.keepsValues;
        settings.clear();
        alerts.alerts.clear();
        canvas->setDesktopPicture();
        // The picture is saved in every case; only the background outcome and the ending change.
        EXPECT_EQ(contents(picturePath()), std::string(jpeg.begin(), jpeg.end()));
        EXPECT_EQ(told(), (std::vector<std::string>{"The puzzle's picture is saved as " +
                                                    picturePath() + c.ending}));
    }
}

// Sent from the input thread, the message is posted: nothing waits for the main thread.
TEST_F(DesktopPicture, FromAnotherThreadTheMessageIsPostedToTheMainThread) {
    // The call runs on another thread and returns there. Its message is queued, and appears only
    // when the main queue is served.
    std::thread input([&] { canvas->setDesktopPicture(); });
    input.join();
    EXPECT_TRUE(told().empty()) << "not shown off the main thread";
    host::MainQueue::instance().serve();
    ASSERT_EQ(told().size(), 1u);
    EXPECT_NE(told()[0].find("is now your desktop background"), std::string::npos) << told()[0];
}

TEST_F(DesktopPicture, TheCompletedPanelsButtonSetsIt) {
    // The button appears only when the desktop picture is allowed; the assertion shows the shipped
    // data file supports it.
    canvas->setDesktopPictureAllowed(true);
    ASSERT_TRUE(canvas->getDesktopPictureAllowed()) << "the shipped data file has the button";
    auto* done =
        static_cast<jigsaw::CompletedDialog*>(canvas->getSlot(JigsawCanvas::kSlotCompletedDialog));
    // The gallery is hidden and the completed panel shown under one lock, so no frame sees both or
    // neither.
    sprite::underCanvasLock(*canvas, [&] {
        canvas->getGallery()->show(0);
        done->show(1);
    });
    sprite::ButtonSprite* button = done->getPictureButton();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->visible());
    auto e = lang::adoptRef(new window::Event(nullptr, window::Event::kMouseDown, nullptr));
    // The press lands on the centre of the picture button, in board coordinates.
    e->x = done->getX() + button->getX() + button->getWidth() / 2;
    e->y = done->getY() + button->getY() + button->getHeight() / 2;
    // The press is consumed. It writes the picture, sets the desktop once and shows one message,
    // and the completed panel stays open.
    EXPECT_TRUE(canvas->handleMouseDown(e.get()));
    EXPECT_EQ(contents(picturePath()), std::string(jpeg.begin(), jpeg.end()));
    EXPECT_EQ(picturesSet().size(), 1u);
    EXPECT_EQ(told().size(), 1u);
    EXPECT_TRUE(done->visible());
}

} // namespace
