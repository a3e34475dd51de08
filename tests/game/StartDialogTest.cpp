/*
 * Tests the start panel that sets up a new puzzle. Its slider knob picks the grid for the picture,
 * its buttons pick the cut style, skew and rotation, and each choice is written to an options
 * store and applied to PieceSprite's and Side's statics. PanelCanvas queues events without running
 * threads, so the tests can count the cut updates the panel posts. The StartPanel fixture builds
 * solid-colour images and an integer table giving a 600 x 200 panel whose knob track runs from 100
 * to 340. RememberedChoices plays sequences of choosing, continuing a saved puzzle and starting a
 * new run, then checks what the next panel shows.
 */
#include "game/StartDialog.h"

#include "core/IntArray.h"
#include "core/Ref.h"
#include "core/Region.h"
#include "core/String.h"
#include "game/JigsawCanvas.h"
#include "game/PieceSprite.h"
#include "game/SavedPuzzle.h"
#include "game/Side.h"
#include "sprite/ButtonSprite.h"
#include "tests/game/GalleryTesting.h"
#include "tests/game/PieceTesting.h"
#include "tests/game/SavedPuzzleTesting.h"
#include "window/Graphics.h"
#include "window/ImageArray.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using gallery_testing::mouse;
using gallery_testing::solid;
using jigsaw::PieceSprite;
using jigsaw::Side;
using jigsaw::StartDialog;

namespace {

// A canvas that counts its queued events, with an options store of its own.
class PanelCanvas : public jigsaw::JigsawCanvas {
public:
    explicit PanelCanvas(sprite::User* options) {
        // Keeps the given options store and marks the canvas started, so posted events wait in the
        // queue where the tests can count them.
        user = lang::retainRef(options);
        started.store(true); // queues events without running threads
    }
    ~PanelCanvas() override { eventQueue.removeAllElements(); }
    // Counts queued action events whose argument is the string UPDATECUT, ignoring every other
    // event.
    int updates() {
        int n = 0;
        for (int i = 0; i < eventQueue.size(); ++i) {
            auto* e = static_cast<window::Event*>(eventQueue.elementAt(i));
            auto* what = static_cast<lang::String*>(e->argument.get());
            n += e->id == window::Event::kAction && what && what->equals("UPDATECUT") ? 1 : 0;
        }
        return n;
    }
    int queued() { return eventQueue.size(); }
    void clearQueue() { eventQueue.removeAllElements(); }
    int getCanvasWidth() override { return 800; }
    int getCanvasHeight() override { return 600; }
    void setPractical(int w, int h) {
        practicalWidth = w;
        practicalHeight = h;
    }
};

// A panel of 600 x 200 with the knob's range 100 to 340 at y 56.
class StartPanel : public ::testing::Test {
protected:
    // Images 0 to 68 are solid blocks, 4 x 4 unless listed, each with a colour taken from its
    // index. Image 57 gives the 600 x 200 panel. Integers 20 to 22 hold the track: left end 100, y
    // 56, right end 340.
    StartPanel() : images(69), ints(40) {
        std::map<int, std::pair<int, int>> const sizes = {
            {43, {10, 10}}, {57, {600, 200}}, {58, {80, 40}},  {59, {80, 40}},  {60, {90, 60}},
            {61, {90, 60}}, {62, {16, 24}},   {63, {320, 48}}, {64, {100, 40}}, {65, {60, 60}},
            {66, {60, 60}}, {67, {60, 60}},   {68, {400, 64}},
        };
        for (int i = 0; i < 69; ++i) {
            auto it = sizes.find(i);
            auto [w, h] = it == sizes.end() ? std::pair<int, int>{4, 4} : it->second;
            // detach hands each image's reference to the array; the destructor adopts them back to
            // release them.
            images[i] = solid(w, h, 0xFF000000u | uint32_t(i)).detach();
        }
        int const values[40] = {0,   0,  0,   0,   0,   0,   0,   0,   0,   0,   484, 140, 372, 140,
                                16,  96, 378, 62,  176, 96,  100, 56,  340, 0,   0,   0,   0,   0,
                                400, 10, 90,  100, 16,  150, 96,  150, 176, 150, 0,   0};
        for (int i = 0; i < 40; ++i)
            ints[i] = values[i];
        setPicture(640, 480);
    }
    ~StartPanel() override {
        // Drops the panel before destroying its canvas, then releases every image the constructor
        // detached.
        panel = nullptr;
        if (canvas)
            canvas->destroy();
        canvas = nullptr;
        for (int i = 0; i < images.length(); ++i)
            auto gone = lang::Ref<window::Image>::adopt(images[i]);
    }
    static void setPicture(int w, int h) {
        PieceSprite::gOrigWidth = w;
        PieceSprite::gOrigHeight = h;
    }
    StartDialog& make() {
        canvas = lang::adoptRef(new PanelCanvas(&user));
        panel = lang::adoptRef(new StartDialog(canvas.get(), images, ints));
        return *panel;
    }
    // The grid for a knob position after showing the panel for the picture.
    void gridAt(int x, int& rows, int& columns) {
        // setThumbnail(nullptr) lays the panel out for the picture size now in PieceSprite's
        // statics before the knob position becomes a grid.
        panel->setThumbnail(nullptr);
        panel->piecesFromSlider(x);
        rows = PieceSprite::getRows();
        columns = PieceSprite::getCols();
    }
    int press(int x, int y) {
        return panel->mouseDown(mouse(window::Event::kMouseDown, x, y).get());
    }
    int pressOn(sprite::Sprite& s) {
        // Presses the middle of a sprite, given in the panel's coordinates.
        return press(s.getX() + s.getWidth() / 2, s.getY() + s.getHeight() / 2);
    }

    piece_testing::PieceStaticsGuard guard;
    window::ImageArray images;
    lang::IntArray ints;
    gallery_testing::MemoryUser user;
    lang::Ref<PanelCanvas> canvas;
    lang::Ref<StartDialog> panel;
};

// On a 640 x 480 picture, knob 100 gives 2 x 3 cells of 213 x 240 (640 / 3 = 213, 480 / 2 = 240),
// and 340 gives 26 x 35 cells of 18. Each position is stored as PIECES.
TEST_F(StartPanel, TheSliderGivesTheGrid) {
    make();
    struct Case {
        int x, rows, columns, cellWidth, cellHeight;
    } const cases[] = {
        {100, 2, 3, 213, 240},
        {150, 7, 10, 64, 68},
        {200, 12, 16, 40, 40},
        {340, 26, 35, 18, 18},
    };
    for (auto const& c : cases) {
        int rows = 0, columns = 0;
        gridAt(c.x, rows, columns);
        EXPECT_EQ(rows, c.rows) << c.x;
        EXPECT_EQ(columns, c.columns) << c.x;
        EXPECT_EQ(PieceSprite::getPieceWidth(), c.cellWidth) << c.x;
        EXPECT_EQ(PieceSprite::getPieceHeight(), c.cellHeight) << c.x;
        EXPECT_EQ(user.getIntOption("PIECES", -1), c.x);
    }
}

// Each picture is scaled to fit 640 x 480, for example 2000 x 300 to 640 x 96 and 600 x 1200 to
// 240 x 480. Smaller pictures such as 300 x 200 are not enlarged, and the maximum rows and columns
// follow the scaled size.
TEST_F(StartPanel, PicturesGiveTheSliderScale) {
    make();
    struct Case {
        int w, h, pictureW, pictureH, maxColumns, maxRows;
    } const cases[] = {
        {640, 480, 640, 480, 26, 26},  {1280, 960, 640, 480, 26, 26}, {2000, 300, 640, 96, 26, 5},
        {600, 1200, 240, 480, 10, 26}, {1000, 400, 640, 256, 26, 14}, {300, 200, 300, 200, 12, 11},
        {50, 40, 50, 40, 2, 2},
    };
    for (auto const& c : cases) {
        setPicture(c.w, c.h);
        panel->setThumbnail(nullptr);
        EXPECT_EQ(panel->getPictureWidth(), c.pictureW) << c.w;
        EXPECT_EQ(panel->getPictureHeight(), c.pictureH) << c.w;
        EXPECT_EQ(panel->getMaxColumns(), c.maxColumns) << c.w;
        EXPECT_EQ(panel->getMaxRows(), c.maxRows) << c.w;
    }
    // A panorama is scaled to the box's width: its most pieces fit the board.
    setPicture(2000, 300);
    int rows = 0, columns = 0;
    gridAt(340, rows, columns);
    // At the far end of the track, the 2000 x 300 panorama gives 4 rows of 26 columns with
    // 24-pixel cells.
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(columns, 26);
    EXPECT_EQ(PieceSprite::getPieceWidth(), 24);
    EXPECT_EQ(PieceSprite::getPieceHeight(), 24);
}

TEST_F(StartPanel, AMoveWithinOneStepKeepsTheGrid) {
    make();
    panel->setThumbnail(nullptr);
    panel->piecesFromSlider(150);
    canvas->clearQueue();
    // 159 falls in the same step as 150, since (159 - 100) / 10 + 2 = 7 rows either way. No update
    // is queued, but the position is still stored.
    panel->piecesFromSlider(159);
    EXPECT_EQ(user.getIntOption("PIECES", -1), 159);
    EXPECT_EQ(canvas->queued(), 0) << "the preview is not rebuilt";
    EXPECT_EQ(PieceSprite::getRows(), 7);
    panel->setThumbnail(nullptr);
    // Laying the panel out again queues one update even though the counts are unchanged.
    EXPECT_EQ(canvas->updates(), 1) << "equal counts are applied again";
    EXPECT_EQ(PieceSprite::getRows(), 7);
}

// Tiny, huge and very thin pictures at both track ends must still give 1 to 255 rows and columns,
// cells at least one pixel wide and high, and three cells' width and height within kMaxMaskSide.
TEST_F(StartPanel, ExtremePicturesGiveGridsWithinTheMasksLimit) {
    make();
    struct Case {
        int w, h;
    } const cases[] = {{60, 45}, {16384, 400}, {400, 16384}, {1, 1}, {20, 5000}};
    for (auto const& c : cases)
        for (int x : {100, 340}) {
            setPicture(c.w, c.h);
            int rows = 0, columns = 0;
            gridAt(x, rows, columns);
            std::string const what =
                std::to_string(c.w) + "x" + std::to_string(c.h) + " at " + std::to_string(x);
            EXPECT_GE(rows, 1) << what;
            EXPECT_GE(columns, 1) << what;
            EXPECT_LE(rows, 255) << what;
            EXPECT_LE(columns, 255) << what;
            EXPECT_GE(PieceSprite::getPieceWidth(), 1) << what;
            EXPECT_GE(PieceSprite::getPieceHeight(), 1) << what;
            EXPECT_LE(3 * PieceSprite::getMaxWidth(), PieceSprite::kMaxMaskSide) << what;
            EXPECT_LE(3 * PieceSprite::getMaxHeight(), PieceSprite::kMaxMaskSide) << what;
        }
}

TEST_F(StartPanel, AStoredPositionOutsideTheTrackIsClamped) {
    // A stored PIECES beyond either end puts the knob at 340 or 100, and laying out the panel
    // stores the clamped value back.
    for (int stored : {5000, -20}) {
        user.setIntOption("PIECES", stored);
        make();
        int const end = stored > 0 ? 340 : 100;
        EXPECT_EQ(panel->getKnob()->getX(), end);
        panel->setThumbnail(nullptr);
        EXPECT_EQ(user.getIntOption("PIECES", -1), end);
    }
}

// Each style sets its buttons' frames, the Bezier smoothness (41, or 6 for jagged) and the corner
// variability at skew 2 on a 48-pixel cell, which matches the skew table in SideTest.
TEST_F(StartPanel, CutStyles) {
    make();
    PieceSprite::setPieceSize(48, 48);
    panel->setSkew(2);
    struct Case {
        void (StartDialog::*set)();
        int smoothFrame, straightFrame, smoothness, style, variability;
    } const cases[] = {
        {&StartDialog::setSmooth, 2, 0, 41, jigsaw::kCutSmooth, 10},
        {&StartDialog::setStraight, 0, 2, 41, jigsaw::kCutStraight, 21},
        {&StartDialog::setJagged, 0, 0, 6, jigsaw::kCutJagged, 10},
    };
    for (auto const& c : cases) {
        (panel.get()->*c.set)();
        EXPECT_EQ(panel->getSmoothButton()->getFrame(), c.smoothFrame) << c.style;
        EXPECT_EQ(panel->getStraightButton()->getFrame(), c.straightFrame) << c.style;
        EXPECT_EQ(window::Graphics::getBezierSmoothness(), c.smoothness) << c.style;
        EXPECT_EQ(int(Side::gStyle), c.style);
        EXPECT_EQ(Side::gCornerVariability, c.variability) << c.style;
    }
}

// The panel's choices: where the knob is, the cut style, the skew and the rotation option.
struct Choices {
    int knobX;
    jigsaw::CutStyleT style;
    int skew;
    bool rotation;
};

std::string describe(Choices const& c) {
    return "knob " + std::to_string(c.knobX) + ", style " + std::to_string(int(c.style)) +
           ", skew " + std::to_string(c.skew) + ", rotation " + std::to_string(c.rotation);
}

// What a player does between two new puzzles: choose on the panel and start, continue a saved
// puzzle (which sets the cut statics to its own cut), or quit and run the game again.
enum class Step {
    kChooseFirst,
    kChooseSecond,
    kContinueStraightTurning,
    kContinueCurvedFixed,
    kNextRun
};

// Two sets of choices that differ in every field, and what a fresh store shows: knob 220, smooth
// cut, skew 1, no rotation.
Choices const kFirst{150, jigsaw::kCutStraight, 2, true};
Choices const kSecond{200, jigsaw::kCutSmooth, 0, false};
Choices const kDefaults{220, jigsaw::kCutSmooth, 1, false};

class RememberedChoices : public StartPanel {
protected:
    // Puts the panel at the origin, so presses use panel coordinates, then presses the style
    // button, the skew button and, only if the mark differs from the wanted rotation, the rotation
    // button, and finally the track.
    void choose(Choices const& c) {
        panel->setPosition(0, 0);
        panel->setThumbnail(nullptr);
        pressOn(c.style == jigsaw::kCutStraight ? *panel->getStraightButton()
                                                : *panel->getSmoothButton());
        pressOn(*panel->getSkewButton(c.skew));
        if ((panel->getCheckMark()->visible() != 0) != c.rotation)
            pressOn(*panel->getRotationButton());
        // A press on the track puts the knob's middle under the pointer.
        press(c.knobX + panel->getKnob()->getWidth() / 2, 60);
        ASSERT_EQ(panel->getKnob()->getX(), c.knobX);
    }

    // A saved puzzle of 5 x 4 pieces with the given cut, resumed.
    void continuePuzzle(jigsaw::CutStyleT style, bool rotation) {
        // Parsing the hand-built record must succeed. Its style and rotation are then overridden,
        // and applyGlobals writes them to the statics as a resumed puzzle would.
        saved_testing::Bytes const record = saved_testing::handBuilt(6);
        auto parsed = jigsaw::SavedPuzzle::parse(record.data(), record.size());
        ASSERT_TRUE(parsed.record) << parsed.reason;
        jigsaw::SavedPuzzle resumed = *parsed.record;
        resumed.style = style;
        resumed.rotationAllowed = rotation;
        resumed.applyGlobals();
    }

    // The cut statics as a new run has them, then what the board sets from the options before
    // it builds the panel.
    void nextRun() {
        // Resets what a new run starts with: smooth cuts, corner variability 0 and no puzzle size.
        // Rotation is taken from the stored ROTATION option, as the board does before building the
        // panel.
        Side::setStyle(jigsaw::kCutSmooth);
        Side::gCornerVariability = 0;
        PieceSprite::setPuzzleSize(0, 0);
        PieceSprite::setRotationAllowed(user.getIntOption("ROTATION", 0) != 0);
        make();
    }

    // Plays one step of a case, dispatching each Step value to its action.
    void run(Step step) {
        switch (step) {
        case Step::kChooseFirst:
            return choose(kFirst);
        case Step::kChooseSecond:
            return choose(kSecond);
        case Step::kContinueStraightTurning:
            return continuePuzzle(jigsaw::kCutStraight, true);
        case Step::kContinueCurvedFixed:
            return continuePuzzle(jigsaw::kCutSmooth, false);
        case Step::kNextRun:
            return nextRun();
        }
    }

    // The next new puzzle's panel shows the choices, sets the cut that Start makes from them,
    // and the options store holds them.
    void expectShown(Choices const& c) {
        panel->setThumbnail(nullptr);
        EXPECT_EQ(panel->getKnob()->getX(), c.knobX);
        // Rows follow the knob in steps of 10: knob 150 gives (150 - 100) / 10 + 2 = 7 rows.
        EXPECT_EQ(PieceSprite::getRows(), (c.knobX - 100) / 10 + 2) << "640 x 480: rows follow";
        bool const straight = c.style == jigsaw::kCutStraight;
        EXPECT_EQ(panel->getSmoothButton()->getFrame(), straight ? 0 : 2);
        EXPECT_EQ(panel->getStraightButton()->getFrame(), straight ? 2 : 0);
        EXPECT_EQ(Side::gStyle, c.style);
        EXPECT_EQ(panel->getSkew(), c.skew);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(panel->getSkewButton(i)->getFrame(), i == c.skew ? 2 : 0) << i;
        // The variability must equal the skew rule at the cell height that the shown grid gives.
        EXPECT_EQ(Side::gCornerVariability,
                  Side::skewVariability(c.skew, c.style, PieceSprite::getPieceHeight()));
        EXPECT_EQ(panel->getCheckMark()->visible() != 0, c.rotation);
        EXPECT_EQ(PieceSprite::getRotationAllowed(), c.rotation);
        EXPECT_EQ(user.getIntOption("PIECES", -1), c.knobX);
        EXPECT_EQ(user.getIntOption("CUTSTYLE", int(jigsaw::kCutSmooth)), int(c.style));
        EXPECT_EQ(user.getIntOption("SKEW", 1), c.skew);
        EXPECT_EQ(user.getIntOption("ROTATION", 0) != 0, c.rotation) << "the mark is the stored";
    }
};

// The count, the cut style, the skew and the rotation of the last new puzzle come back on the
// next new puzzle's panel, in this run and the next; a continued puzzle changes none of them.
TEST_F(RememberedChoices, TheNextNewPuzzleOffersTheLastNewPuzzlesChoices) {
    struct Case {
        char const* what;
        std::vector<Step> steps;
        Choices shown;
    } const cases[] = {
        {"a fresh store", {Step::kNextRun}, kDefaults},
        {"straight cuts, turning, in the next run", {Step::kChooseFirst, Step::kNextRun}, kFirst},
        {"curved tabs, fixed, in the next run",
         {Step::kChooseFirst, Step::kChooseSecond, Step::kNextRun},
         kSecond},
        {"after continuing a puzzle of the other cut",
         {Step::kChooseFirst, Step::kContinueCurvedFixed},
         kFirst},
        {"after continuing a puzzle of the other cut, the other way",
         {Step::kChooseSecond, Step::kContinueStraightTurning},
         kSecond},
        {"after continuing a puzzle, in the next run",
         {Step::kChooseFirst, Step::kContinueCurvedFixed, Step::kNextRun},
         kFirst},
        {"a run that only continues a puzzle",
         {Step::kChooseSecond, Step::kNextRun, Step::kContinueStraightTurning},
         kSecond},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + describe(c.shown));
        // Each case starts with an empty store and a fresh run, so nothing carries over from the
        // case before.
        user.clear();
        nextRun();
        for (Step step : c.steps)
            run(step);
        expectShown(c.shown);
    }
}

// On a 48-pixel cell, straight cuts give 10 and 21 where smooth cuts give 5 and 10. The chosen
// skew is stored, and only its button shows frame 2.
TEST_F(StartPanel, SkewOnAFortyEightPixelCell) {
    make();
    PieceSprite::setPieceSize(48, 48);
    struct Case {
        bool straight;
        int skew, variability;
    } const cases[] = {
        {false, 0, 0}, {false, 1, 5}, {false, 2, 10}, {true, 0, 0}, {true, 1, 10}, {true, 2, 21},
    };
    for (auto const& c : cases) {
        if (c.straight)
            panel->setStraight();
        else
            panel->setSmooth();
        panel->setSkew(c.skew);
        EXPECT_EQ(Side::gCornerVariability, c.variability) << c.straight << c.skew;
        EXPECT_EQ(user.getIntOption("SKEW", -1), c.skew);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(panel->getSkewButton(i)->getFrame(), i == c.skew ? 2 : 0);
    }
}

TEST_F(StartPanel, PressesAnswerTheirCodes) {
    // Rotation is off before the panel is built, so the check mark starts hidden.
    PieceSprite::setRotationAllowed(false);
    make();
    EXPECT_FALSE(panel->getCheckMark()->visible());
    panel->setPosition(0, 0);
    EXPECT_EQ(pressOn(*panel->getStartButton()), StartDialog::kStartPlay);
    EXPECT_EQ(pressOn(*panel->getBackButton()), StartDialog::kStartBack);
    // Style and skew presses answer 0 but still change the statics; each rotation press toggles
    // the mark, the static and ROTATION.
    EXPECT_EQ(pressOn(*panel->getStraightButton()), 0);
    EXPECT_EQ(Side::gStyle, jigsaw::kCutStraight);
    EXPECT_EQ(pressOn(*panel->getSmoothButton()), 0);
    EXPECT_EQ(Side::gStyle, jigsaw::kCutSmooth);
    EXPECT_EQ(pressOn(*panel->getRotationButton()), StartDialog::kStartRotation);
    EXPECT_TRUE(PieceSprite::getRotationAllowed());
    EXPECT_TRUE(panel->getCheckMark()->visible());
    EXPECT_EQ(user.getIntOption("ROTATION", -1), 1);
    EXPECT_EQ(pressOn(*panel->getRotationButton()), StartDialog::kStartRotation);
    EXPECT_EQ(user.getIntOption("ROTATION", -1), 0);
    EXPECT_EQ(pressOn(*panel->getSkewButton(0)), 0);
    EXPECT_EQ(panel->getSkew(), 0);
    EXPECT_EQ(pressOn(*panel->getSkewButton(2)), 0);
    EXPECT_EQ(panel->getSkew(), 2);
    // (590, 190) lies inside the 600 x 200 panel but on none of its parts.
    EXPECT_EQ(press(590, 190), 0);
}

TEST_F(StartPanel, TheKnobFollowsTrackPressesAndDrags) {
    make();
    // With the panel at (10, 20), presses are in canvas coordinates, so 10 and 20 are added.
    // Pointer 200 gives 200 - 8 = 192. Pointer 101 would give 93, clamped to 100, and 355 gives
    // 347, clamped to 340.
    panel->setPosition(10, 20);
    panel->setThumbnail(nullptr);
    // The knob is 16 wide; its middle goes under the pointer and stops at the ends.
    struct Case {
        int px, knobX;
    } const cases[] = {{200, 192}, {101, 100}, {355, 340}, {300, 292}};
    for (auto const& c : cases) {
        EXPECT_EQ(press(10 + c.px, 20 + 60), 0);
        EXPECT_EQ(panel->getKnob()->getX(), c.knobX) << c.px;
        EXPECT_EQ(user.getIntOption("PIECES", -1), c.knobX);
        EXPECT_FALSE(panel->isDragging());
    }
    // A press on the knob itself (now at 292) drags it, 4 pixels from its left edge.
    EXPECT_EQ(press(10 + 296, 20 + 60), 0);
    ASSERT_TRUE(panel->isDragging());
    // A drag keeps the 4-pixel grip: pointer 204 puts the knob at 200, whose grid has 12 rows, and
    // the move answers 1.
    EXPECT_EQ(panel->mouseMove(mouse(window::Event::kMouseMove, 10 + 204, 80).get()), 1);
    EXPECT_EQ(panel->getKnob()->getX(), 200);
    EXPECT_EQ(PieceSprite::getRows(), 12);
    panel->mouseMove(mouse(window::Event::kMouseMove, 10 + 900, 80).get());
    EXPECT_EQ(panel->getKnob()->getX(), 340);
    // Releasing at 154 puts the knob at 150, giving 7 rows, and ends the drag.
    EXPECT_EQ(panel->mouseUp(mouse(window::Event::kMouseUp, 10 + 154, 80).get()), 0);
    EXPECT_FALSE(panel->isDragging());
    EXPECT_EQ(panel->getKnob()->getX(), 150);
    EXPECT_EQ(PieceSprite::getRows(), 7);
    panel->mouseMove(mouse(window::Event::kMouseMove, 10 + 300, 80).get());
    EXPECT_EQ(panel->getKnob()->getX(), 150) << "no drag after the release";
}

// Style, skew and count changes in a row must leave exactly one queued event, and that event is
// the cut update.
TEST_F(StartPanel, SeveralChangesQueueOneCutUpdate) {
    make();
    canvas->clearQueue();
    panel->setThumbnail(nullptr);
    panel->setStraight();
    panel->setSkew(0);
    panel->piecesFromSlider(300);
    EXPECT_EQ(canvas->updates(), 1);
    EXPECT_EQ(canvas->queued(), 1);
}

TEST_F(StartPanel, TheSlideInArrivesAfterEightFrames) {
    make();
    panel->show(1);
    // Shown, the panel starts below the 600-high canvas at y 600, and x 100 centres its 600 width
    // in 800. It reaches y 400, which is 600 - 200, exactly at frame 8 and stays there.
    EXPECT_EQ(panel->getX(), 100);
    EXPECT_EQ(panel->getY(), 600);
    util::RectangleNM rect;
    util::Region region;
    for (int i = 1; i <= 8; ++i) {
        panel->nextFrame(i, rect, region);
        EXPECT_EQ(panel->getY() == 400, i == 8) << i;
    }
    panel->nextFrame(9, rect, region);
    EXPECT_EQ(panel->getY(), 400);
}

} // namespace
