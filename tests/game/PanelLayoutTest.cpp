// Every panel of the game over the shipped data file: shown on the largest and the smallest
// canvas it lies inside it, its children stand where the data file puts them, and drawn into an
// image each child shows where nothing drawn later covers it. On the game's board, a panel open
// while the window shrinks follows it, wholly on the board and clear of the resize grip.

#include "core/IntArray.h"
#include "game/CompletedDialog.h"
#include "game/ExitDialog.h"
#include "game/InfoDialog.h"
#include "game/OptionsDialog.h"
#include "game/RestartDialog.h"
#include "game/SavingNotice.h"
#include "game/SmallPanel.h"
#include "game/StartDialog.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ButtonSprite.h"
#include "sprite/CanvasLock.h"
#include "sprite/RichTTYSprite.h"
#include "sprite/TextSprite.h"
#include "tests/game/BoardTesting.h"
#include "tests/game/PanelTesting.h"
#include "tests/support/PixelCheck.h"
#include "window/Graphics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace jigsaw;
using jigsaw::JigsawCanvas;

namespace {

// One child a panel should place: its name for failure messages, the sprite as the panel holds it,
// and the x and y the panel is expected to give it.
struct Placed {
    char const* child;
    sprite::Sprite* sprite;
    int x, y;
};

// A freshly built panel and its expected child places. The Placed sprite pointers point into the
// panel, so they stay usable only while this Ref keeps the panel alive.
struct Built {
    lang::Ref<sprite::FancyContainer> panel;
    std::vector<Placed> placed;
};

class PanelLayout : public ::testing::Test {
protected:
    // Gives the canvas eight counting sounds and a 1024 x 768 size before any panel is built, so
    // panels built in the tests read a sized canvas.
    PanelLayout() { data.giveSounds(1024, 768); }

    // Reads integer i of the data file, from the copy ShippedData took of the canvas's integers.
    int in(int i) const { return (*data.ints)[i]; }

    // Each entry is a factory, so every call of make() builds a new panel. The factories capture
    // the fixture by reference, so a canvas size set before make() runs is the one the panel sees.
    std::vector<std::pair<char const*, std::function<Built()>>> panels() {
        auto* canvas = data.canvas.get();
        auto& images = *data.images;
        auto& ints = *data.ints;
        return {
            {"options",
             [&, canvas] {
                 auto p =
                     lang::adoptRef(new OptionsDialog(user.get(), canvas, images, ints, nullptr));
                 // The close button's place is the sum of one data pair and another; the knob adds
                 // ox only to its x, and the hints mark uses its data values as they stand.
                 int const ox = in(68), oy = in(69);
                 return Built{p,
                              {{"close", &p->getCloseButton(), ox + in(44), oy + in(45)},
                               {"knob", &p->getKnob(), ox + in(48), in(47)},
                               {"hints mark", p->getHintsMark(), in(70), in(71)}}};
             }},
            {"restart",
             [&, canvas] {
                 // The restart dialog's children are expected exactly at their data values, with
                 // no panel offset added.
                 auto p = lang::adoptRef(new RestartDialog(canvas, images, ints));
                 return Built{p,
                              {{"resume", &p->getResumeButton(), in(38), in(39)},
                               {"new game", &p->getNewGameButton(), in(40), in(41)},
                               {"back", &p->getBackButton(), in(42), in(43)}}};
             }},
            {"exit",
             [&, canvas] {
                 auto p = lang::adoptRef(new ExitDialog(canvas, images, ints));
                 // a and b are added to every child's data offset except for the exit panel's own
                 // pair.
                 int const a = in(153), b = in(154);
                 return Built{p,
                              {{"caption", &p->getCaption(), a + in(147), b + in(148)},
                               {"save and quit", &p->getSaveQuitButton(), a + in(151), b + in(152)},
                               {"cancel", &p->getCancelButton(), a + in(149), b + in(150)}}};
             }},
            {"information",
             [&, canvas] {
                 auto p = lang::adoptRef(new InfoDialog(canvas, images, ints));
                 int const a = in(133), b = in(134);
                 // The text area's offset of 30, 60 is written here rather than read from the data
                 // file.
                 return Built{p,
                              {{"text", &p->getTextArea(), a + 30, b + 60},
                               {"OK", &p->getOKButton(), a + in(131), b + in(132)}}};
             }},
            {"completed",
             [&, canvas] {
                 auto p = lang::adoptRef(new CompletedDialog(canvas, images, ints));
                 // The two animations are expected at their plain data values; only the OK button
                 // is offset by a and b.
                 int const a = in(135), b = in(136);
                 return Built{p,
                              {{"animation 1", &p->getAnimation(1), in(139), in(140)},
                               {"animation 2", &p->getAnimation(2), in(141), in(142)},
                               {"OK", &p->getOKButton(), a + in(137), b + in(138)}}};
             }},
            {"saving notice",
             [&, canvas] {
                 auto p = lang::adoptRef(new SavingNotice(canvas, images, ints));
                 // The saving notice has a single checked child, its bar.
                 return Built{p, {{"bar", &p->getBar(), in(161), in(162)}}};
             }},
        };
    }

    // Loads the shipped resources as the game loads them and holds the canvas, images and integers
    // every factory uses.
    panel_testing::ShippedData data;
    // An in-memory option store; only the options dialog is given it.
    lang::Ref<panel_testing::MemoryUser> user = lang::adoptRef(new panel_testing::MemoryUser);
};

TEST_F(PanelLayout, EveryPanelLiesInsideTheLargestAndTheSmallestCanvas) {
    // Each panel is checked on the full 1024 x 768 canvas and on the smallest, 621 x 360.
    for (auto [w, h] : {std::pair{1024, 768}, {621, 360}}) {
        data.canvas->width = w;
        data.canvas->height = h;
        // panels() is called again for each size, so the canvas size has to be set before it.
        for (auto& [name, make] : panels()) {
            SCOPED_TRACE(std::string(name) + " on " + std::to_string(w) + " x " +
                         std::to_string(h));
            Built built = make();
            sprite::FancyContainer& p = *built.panel;
            p.show(1);
            EXPECT_TRUE(p.visible());
            EXPECT_GE(p.getX(), 0);
            EXPECT_GE(p.getY(), 0);
            EXPECT_LE(p.getX() + p.getWidth(), w);
            EXPECT_LE(p.getY() + p.getHeight(), h);
            // The restart panel is held only to lying on the canvas. Every other panel must be
            // centred with integer division: for example, 101 wide on 621 gives x = 260.
            if (std::string(name) != "restart") {
                EXPECT_EQ(p.getX(), (w - p.getWidth()) / 2) << "centred";
                EXPECT_EQ(p.getY(), (h - p.getHeight()) / 2) << "centred";
            }
        }
    }
}

// A panel answers its own name and the name of every class it is built on, the small-panel base
// included, and no other panel's.
TEST_F(PanelLayout, EveryPanelAnswersTheNamesOfItsClasses) {
    for (auto& [name, make] : panels()) {
        SCOPED_TRACE(name);
        Built built = make();
        sprite::FancyContainer& p = *built.panel;
        // The answer to the SmallPanel type test must match the real C++ type, whichever way that
        // goes.
        bool const onSmallPanel = dynamic_cast<SmallPanel*>(&p) != nullptr;
        EXPECT_EQ(p.typeof(SmallPanel::type()), onSmallPanel);
        // Each panel must answer its own class name and each base class up to Object.
        for (char const* base : {p.classname(), "FancyContainer", "Sprite", "SpriteBase", "Object"})
            EXPECT_TRUE(p.typeof(base)) << base;
        // A panel must not answer any of these dialog names except its own.
        for (char const* other : {"OptionsDialog", "RestartDialog", "ExitDialog", "InfoDialog"}) {
            if (std::string(other) != p.classname()) {
                EXPECT_FALSE(p.typeof(other)) << other;
            }
        }
    }
}

// The ARGB pixels of an image of the given size, first filled with `ground`, after draw.
std::vector<uint32_t> drawn(int w, int h, uint32_t ground,
                            std::function<void(window::Graphics&)> const& draw) {
    // An image of exactly w x h pixels to draw into.
    auto image = lang::adoptRef(new window::Image(w, h, 1, 1));
    // The buffer width is in bytes, so dividing by 4 gives the row stride in 32-bit pixels. The
    // fill covers the whole buffer, padding included.
    int const words = image->getImageBufferWidth() / 4;
    for (int i = 0; i < words * h; ++i)
        image->getImageBuffer()[i] = ground;
    auto g = lang::adoptRef(image->getGraphics());
    draw(*g);
    // The graphics is disposed before the buffer is read, so the drawing is finished.
    g->dispose();
    std::vector<uint32_t> out;
    // Copies row by row, dropping any padding past w, so the result is a packed w*h array indexed
    // y*w + x.
    int const stride = image->getImageBufferWidth() / 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.push_back(image->getImageBuffer()[size_t(y) * size_t(stride) + size_t(x)]);
    return out;
}

TEST_F(PanelLayout, DrawnPanelsShowTheirChildrenAtTheirPlaces) {
    for (auto& [name, make] : panels()) {
        SCOPED_TRACE(name);
        Built built = make();
        sprite::FancyContainer& p = *built.panel;
        p.show(1);
        // The panel is moved to the origin before its children are read, so each child's place is
        // compared with the value the factory computed from the data file.
        p.setPosition(0, 0);
        for (Placed const& c : built.placed) {
            ASSERT_NE(c.sprite, nullptr) << c.child;
            EXPECT_EQ(c.sprite->getX(), c.x) << c.child;
            EXPECT_EQ(c.sprite->getY(), c.y) << c.child;
        }
        int const w = p.getWidth(), h = p.getHeight();
        // The whole panel drawn over black; this is the picture under test.
        std::vector<uint32_t> const whole =
            drawn(w, h, 0xFF000000u, [&](window::Graphics& g) { p.drawSprite(g); });
        // Where a child is opaque and nothing drawn after it covers the point, the panel shows
        // exactly that child.
        std::vector<uint32_t> expected = whole;
        // Counts the pixels taken over from a single child. A pixel two children both cover is
        // counted once for each.
        int checked = 0;
        int const count = p.getChildCount();
        for (int i = 0; i < count; ++i) {
            auto* child = static_cast<sprite::Sprite*>(p.elementAt(i));
            // Hidden children draw nothing in the whole picture, so they are skipped rather than
            // compared.
            if (!child->visibleNow())
                continue;
            // Drawn alone on black and on white: where both agree the child is opaque.
            auto draw = [&](window::Graphics& g) { child->drawSprite(g); };
            // A pixel that comes out the same over black and over white cannot have let the ground
            // through, so the child covers it fully there.
            std::vector<uint32_t> const onBlack = drawn(w, h, 0xFF000000u, draw);
            std::vector<uint32_t> const onWhite = drawn(w, h, 0xFFFFFFFFu, draw);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    uint32_t const px = onBlack[size_t(y) * size_t(w) + size_t(x)];
                    // Pixels that differ between the two grounds are partly transparent and are
                    // left as the whole picture has them.
                    if (px != onWhite[size_t(y) * size_t(w) + size_t(x)])
                        continue;
                    bool covered = false;
                    // Children are drawn in index order, so only a visible child with a higher
                    // index can hide this pixel. A hit in its bounding box counts as covering even
                    // where that child is transparent.
                    for (int j = i + 1; j < count && !covered; ++j) {
                        auto* later = static_cast<sprite::Sprite*>(p.elementAt(j));
                        util::RectangleNM* r = later->getBounding();
                        covered = later->visibleNow() && r->inside(x, y);
                    }
                    if (!covered) {
                        // Here the panel's pixel must equal the child's own pixel drawn alone.
                        expected[size_t(y) * size_t(w) + size_t(x)] = px;
                        ++checked;
                    }
                }
        }
        // Guards against a pass that checked almost nothing: opaque, uncovered child pixels must
        // number more than a quarter of the panel's area.
        EXPECT_GT(checked, w * h / 4) << "too little was drawn to check";
        // The panel must match the picture built from its children. Where no child decided a
        // pixel, expected keeps whole's own pixel, so those places agree trivially.
        EXPECT_TRUE(tess_test::pixelsMatch(std::string("panel-") + name, whole.data(), w, expected,
                                           w, h, 1));
    }
}

} // namespace

// ---- open panels on a board whose window shrinks

namespace {

// A sprite's place and size as a rectangle, for comparisons and messages.
util::RectangleNM boxOf(sprite::Sprite const& s) {
    return util::RectangleNM(s.getX(), s.getY(), s.getWidth(), s.getHeight());
}

// Renders a rectangle as "(x, y, w x h)", the form the grip assertion compares against.
std::string text(util::RectangleNM const& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) +
           " x " + std::to_string(r.height) + ")";
}

// What a panel shows, child by child: where each stands, whether it shows, and its frame.
std::vector<std::string> looksOf(sprite::FancyContainer& panel) {
    // One string for each child, in child order, so two snapshots compare equal only if every
    // child looks the same and the order is the same.
    std::vector<std::string> out;
    for (int i = 0; i < panel.getChildCount(); ++i) {
        auto* child = static_cast<sprite::Sprite*>(panel.elementAt(i));
        std::string look = std::string(child->classname()) + " at " + text(boxOf(*child)) +
                           (child->visible() ? " shown" : " hidden");
        // Animated children add their current frame, and text children add their line count, so a
        // relayout that restarts an animation or rewraps text changes the snapshot.
        if (child->typeof(sprite::AnimateSprite::type()))
            look +=
                " frame " + std::to_string(static_cast<sprite::AnimateSprite*>(child)->getFrame());
        if (child->typeof(sprite::RichTTYSprite::type()))
            look += " lines " +
                    std::to_string(static_cast<sprite::RichTTYSprite*>(child)->getLineCount());
        out.push_back(look);
    }
    return out;
}

class ShrinkingBoard : public board_testing::Board {
protected:
    // The resize grip sprite in the board canvas's grip slot.
    sprite::Sprite& grip() { return *slot(JigsawCanvas::kSlotResizeGrip); }
};

// The rule of a panel's place, on the smallest board with its grip at the bottom right corner:
// centred or on the bottom edge, out of the grip's way by the shorter move that keeps it on the
// board, and at the top left when it is too large for that.
TEST_F(ShrinkingBoard, APanelGoesOutOfTheGripsWayByTheShorterMoveThatKeepsItOnTheBoard) {
    build(JigsawCanvas::kMinWidth, JigsawCanvas::kMinHeight);
    ASSERT_TRUE(grip().visible());
    // On the smallest board the 16-pixel grip sits in the bottom right corner: 621 − 16 = 605 and
    // 360 − 16 = 344.
    ASSERT_EQ(text(boxOf(grip())), "(605, 344, 16 x 16)");
    struct Case {
        char const* what;
        int w, h;
        bool atBottom;
        int x, y;
    } const cases[] = {
        {"centred, clear of the grip", 560, 360, false, 30, 0},
        {"on the bottom edge, clear of the grip", 300, 350, true, 160, 10},
        {"on the bottom edge over the grip: left", 600, 200, true, 5, 160},
        {"centred over the grip, up is shorter", 604, 340, false, 8, 4},
        {"too wide to go left: up", 615, 100, true, 3, 244},
        {"too large for either move: the top left", 700, 400, false, 0, 0},
    };
    // Worked cases. A 600 x 200 panel on the bottom edge, centred at (10, 160), reaches past 605,
    // so it can move left 5 to x = 5 or up 16 to y = 144, and left is shorter. A 604 x 340 panel
    // centred at (8, 10) needs 7 left or 6 up, so it goes up to y = 4. A 615-wide panel would need
    // x = −10 to clear the grip, so it goes up instead.
    for (Case const& c : cases) {
        // panelPlace is called while the canvas lock is held, and its result is returned out of
        // the lock.
        util::Point const at = sprite::underCanvasLock(
            *canvas, [&] { return canvas->panelPlace(c.w, c.h, c.atBottom); });
        EXPECT_EQ(std::make_pair(at.x, at.y), std::make_pair(c.x, c.y)) << c.what;
    }
}

// Every panel that can be open when the window shrinks is laid out again on the new board:
// wholly on it and clear of the resize grip. The panels that only move keep what they show.
TEST_F(ShrinkingBoard, EveryOpenPanelFollowsAShrinkWhollyOnTheBoardAndClearOfTheGrip) {
    // Holds the canvas lock only while the slot is shown.
    auto show = [&](int s) {
        sprite::CanvasLock lock(*canvas);
        slot(s)->show(1);
    };
    auto choose = [&] {
        // Sets a 320 x 240 pack and starts a check at (0, 0); handled() must then report that the
        // preview was served.
        canvas->setPackPath(pack(320, 240));
        canvas->checkAndStart(0, 0);
        ASSERT_TRUE(handled()) << "the preview that the panel asked for";
    };
    struct Case {
        char const* name;
        int slot;
        std::function<void()> open;
        bool keepsItsLooks; // it only moves
    } const cases[] = {
        {"options", JigsawCanvas::kSlotOptionsDialog,
         [&] { show(JigsawCanvas::kSlotOptionsDialog); }, true},
        {"exit question", JigsawCanvas::kSlotExitDialog, [&] { canvas->showQuit(true); }, true},
        {"information", JigsawCanvas::kSlotInfoDialog,
         [&] {
             sprite::CanvasLock lock(*canvas);
             auto& info = *static_cast<InfoDialog*>(slot(JigsawCanvas::kSlotInfoDialog));
             std::string words;
             for (int i = 0; i < 40; ++i)
                 words += "A line of the puzzle's description`l";
             info.setText(words.c_str());
             info.show(1);
         },
         true},
        {"completed", JigsawCanvas::kSlotCompletedDialog,
         [&] { show(JigsawCanvas::kSlotCompletedDialog); }, true},
        {"saving notice", JigsawCanvas::kSlotSavingNotice,
         [&] {
             sprite::CanvasLock lock(*canvas);
             // Sets the canvas's saving percentage before the notice starts.
             canvas->setPercent(50);
             static_cast<SavingNotice*>(slot(JigsawCanvas::kSlotSavingNotice))->start();
         },
         false},
        {"paused box", JigsawCanvas::kSlotPausedOverlay,
         [&] { show(JigsawCanvas::kSlotPausedOverlay); }, false},
        {"start", JigsawCanvas::kSlotStartDialog, choose, false},
        {"restart", JigsawCanvas::kSlotRestartDialog,
         [&] {
             choose();
             sprite::CanvasLock lock(*canvas);
             // The restart case first goes through the start panel's preview, then hides the start
             // panel and shows the restart panel.
             slot(JigsawCanvas::kSlotStartDialog)->show(0);
             slot(JigsawCanvas::kSlotRestartDialog)->show(1);
         },
         false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds a fresh 1024 x 768 board, so no case inherits another's panels or size.
        build(1024, 768);
        c.open();
        // An ASSERT inside open() leaves only the lambda, so a fatal failure there has to be
        // checked for here to stop the test.
        if (HasFatalFailure())
            return;
        auto& panel = *slot(c.slot);
        ASSERT_TRUE(panel.visible());
        std::vector<std::string> looks;
        if (c.keepsItsLooks)
            looks = looksOf(static_cast<sprite::FancyContainer&>(panel));
        for (auto [w, h] :
             {std::pair{700, 520}, {JigsawCanvas::kMinWidth, JigsawCanvas::kMinHeight}}) {
            std::string const board = std::to_string(w) + " x " + std::to_string(h);
            canvas->resize(w, h);
            // The start panel rises to its place.
            if (c.slot == JigsawCanvas::kSlotStartDialog)
                for (int i = 0; i < StartDialog::kSlideSteps; ++i)
                    canvas->nextFrame();
            // The lock is held for the reads below, after the resize and any frames have already
            // run.
            sprite::CanvasLock lock(*canvas);
            ASSERT_TRUE(grip().visible());
            util::RectangleNM const box = boxOf(panel);
            EXPECT_TRUE(panel.visible()) << board;
            EXPECT_TRUE(box.x >= 0 && box.y >= 0 && box.x + box.width <= w &&
                        box.y + box.height <= h)
                << text(box) << " on " << board;
            // The panel's box must not overlap the grip's box at all.
            EXPECT_TRUE(box.intersection(boxOf(grip())).isEmpty())
                << text(box) << " under the grip at " << text(boxOf(grip())) << " on " << board;
            if (c.keepsItsLooks) {
                // Panels that only move must keep every child's place, visibility, frame and line
                // count.
                EXPECT_EQ(looksOf(static_cast<sprite::FancyContainer&>(panel)), looks) << board;
            }
        }
    }
}

} // namespace
