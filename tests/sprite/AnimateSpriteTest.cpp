/*
 * Drives AnimateSprite one tick at a time through sprite_test::tick, then checks drawing, hit
 * tests and init from integer arrays. The Animation suite builds a strip sprite with a Recorder as
 * its notify receiver. It then runs the case's setUp and optional per-tick hook and compares the
 * frames, x positions, alphas and notification ticks read after each tick with the case's tables.
 * Reference counts of the sprite and of the notify argument are taken before the run and checked
 * after it, so ticking and notifying must leave them balanced. Drawing tests place a sprite at (5,
 * 5) on a solid 20 x 15 target and compare every pixel with expectCell.
 */
#include "sprite/AnimateSprite.h"

#include "core/IntArray.h"
#include "tests/sprite/SpriteFixtures.h"
#include "window/Event.h"
#include "window/Graphics.h"
#include "window/ImageArray.h"
#include "window/Receiver.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using lang::Ref;
using sprite::AnimateSprite;
using sprite_test::makeImage;
using sprite_test::tick;
using window::Image;

namespace {

// Records end notifications with the tick at which they came.
struct Recorder : window::Receiver {
    // Each notification must be an action event from the ticked sprite carrying the argument given
    // to setNotify; the tick recorded is the one the test set just before calling tick.
    bool action(window::Event* e) override {
        EXPECT_EQ(e->id, window::Event::kAction);
        EXPECT_EQ(e->source, expectedSource);
        EXPECT_EQ(e->argument, expectedArgument);
        ticks.push_back(currentTick);
        return true;
    }
    // Filled only after setUp and the optional copy, because a copy, not the original, is then the
    // expected source.
    lang::Object* expectedSource = nullptr;
    lang::Object* expectedArgument = nullptr;
    // Stays -1 until the first tick, so a notification before the loop would be recorded as -1.
    int currentTick = -1;
    std::vector<int> ticks;
};

// A sheet of n cells in one row, 2 x 2 pixels each.
Ref<AnimateSprite> strip(int n) {
    // Opaque black with x in the low bits, so every column differs; n = 10 gives a 20 x 2 sheet
    // cut into ten 2 x 2 cells.
    auto sheet = makeImage(2 * n, 2, [](int x, int) { return 0xFF000000u | uint32_t(x); });
    return lang::adoptRef(new AnimateSprite(sheet, n, 1));
}

// Every field has a default, so each case names only what it uses through designated initialisers.
struct AnimationCase {
    char const* name = "";
    int cells = 1;
    // Runs after setNotify, so the order of calls inside it (setLoops before or after
    // setFrameStep) decides whether an end notification comes.
    std::function<void(AnimateSprite&)> setUp = {};
    int ticks = 0;
    // Per tick, after it; an empty list is not checked.
    std::vector<int> frames = {};
    std::vector<int> xs = {};
    std::vector<int> alphas = {};
    std::vector<int> notifiedAt = {};                     // ticks of the end notifications
    std::function<void(AnimateSprite&, int)> before = {}; // called before each tick, if set
    // The copy is made after setUp, so it shows which settings copy() carries over.
    bool runCopy = false;                                 // tick a copy made after the set-up
    bool hiddenAtEnd = false;
};

class Animation : public ::testing::TestWithParam<AnimationCase> {};

std::vector<int> repeat(int value, int n) {
    return std::vector<int>(size_t(n), value);
}
std::vector<int> operator+(std::vector<int> a, std::vector<int> const& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// For example, range(1, 9) gives the nine values 1 to 9.
std::vector<int> range(int from, int to) { // inclusive
    std::vector<int> out;
    for (int i = from; i <= to; ++i)
        out.push_back(i);
    return out;
}

TEST_P(Animation, RunsTickByTick) {
    AnimationCase const& c = GetParam();
    auto original = strip(c.cells);
    auto argument = lang::adoptRef(new lang::Object());
    Recorder recorder;
    // The receiver is set before setUp, so settings made in setUp already see it.
    original->setNotify(&recorder, argument);
    c.setUp(*original);
    // adopt takes over the reference that copy() returns; the original stays alive through its own
    // Ref but is never ticked.
    auto s = c.runCopy ? Ref<AnimateSprite>::adopt(static_cast<AnimateSprite*>(original->copy()))
                       : original;
    recorder.expectedSource = s.get();
    recorder.expectedArgument = argument.get();
    // Snapshot taken after any copy, so only what ticking and notifying do to the counts is
    // checked at the end.
    int const spriteRefs = s->refCount(), argumentRefs = argument->refCount();

    std::vector<int> frames, xs, alphas;
    for (int t = 0; t < c.ticks; ++t) {
        // The hook runs before currentTick is updated and before the tick, so a change it makes
        // already applies to tick t.
        if (c.before)
            c.before(*s, t);
        recorder.currentTick = t;
        tick(*s, t);
        frames.push_back(s->getFrame());
        xs.push_back(s->getX());
        alphas.push_back(s->getAlpha());
    }
    // An empty list skips its check, so a case can test only frames, only xs or only alphas.
    if (!c.frames.empty()) {
        EXPECT_EQ(frames, c.frames);
    }
    if (!c.xs.empty()) {
        EXPECT_EQ(xs, c.xs);
    }
    if (!c.alphas.empty()) {
        EXPECT_EQ(alphas, c.alphas);
    }
    // Always compared, so an empty notifiedAt asserts that no notification came at all.
    EXPECT_EQ(recorder.ticks, c.notifiedAt);
    EXPECT_EQ(s->visible(), !c.hiddenAtEnd);
    EXPECT_EQ(s->refCount(), spriteRefs);
    EXPECT_EQ(argument->refCount(), argumentRefs);
}

// Each instance is named after its case's name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, Animation,
    ::testing::Values(
        AnimationCase{.name = "RateThreePhaseZero",
                      .cells = 10,
                      .setUp =
                          [](AnimateSprite& s) {
                              // Rate 3 with phase 0 advances on ticks 0, 3, 6 and 9, so frame 1
                              // shows for ticks 0 to 2 and frame 4 first shows at tick 9.
                              s.setFrameRate(3, 0);
                              s.setFrameStep(1, 1);
                          },
                      .ticks = 10,
                      .frames = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4}},
        AnimationCase{.name = "RateThreePhaseOne",
                      .cells = 10,
                      .setUp =
                          [](AnimateSprite& s) {
                              // Phase 1 moves the advances to ticks 2, 5 and 8, so ticks 0 and 1
                              // still show frame 0.
                              s.setFrameRate(3, 1);
                              s.setFrameStep(1, 1);
                          },
                      .ticks = 10,
                      .frames = {0, 0, 1, 1, 1, 2, 2, 2, 3, 3}},
        AnimationCase{.name = "PauseKeepsTheSpacing",
                      .cells = 10,
                      .setUp =
                          [](AnimateSprite& s) {
                              s.setFrameRate(3, 0);
                              s.setFrameStep(1, 1);
                          },
                      .ticks = 20,
                      .frames = {1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 4},
                      .before =
                          [](AnimateSprite& s, int at) {
                              // The last advance before the pause is at tick 3; the next comes at
                              // tick 16, which is 3 plus the rate of 3 plus the 10 paused ticks,
                              // and the one after at 19.
                              if (at == 4 || at == 14)
                                  s.setPaused(at == 4); // paused for ticks 4 to 13
                          }},
        // Endless with a delay: every restart notifies.
        AnimationCase{.name = "LoopDelayHoldsTheLastCell",
                      .cells = 10,
                      .setUp =
                          [](AnimateSprite& s) {
                              // Frames 1 to 9 come on ticks 0 to 8, frame 9 holds through tick 24,
                              // and the restart to 0 at tick 25 is the one notification.
                              s.setLoopDelay(25);
                              s.setFrameStep(1, 1);
                          },
                      .ticks = 28,
                      .frames = range(1, 9) + repeat(9, 16) + std::vector<int>{0, 1, 2},
                      .notifiedAt = {25}},
        AnimationCase{.name = "LoopsBeforeTheStepEndWithANotification",
                      .cells = 10,
                      .setUp =
                          [](AnimateSprite& s) {
                              // Three passes of 1 to 9 with a 0 between; frame 9 holds from tick
                              // 28 on and the end is notified at tick 29.
                              s.setLoops(3);
                              s.setFrameStep(1, 1);
                          },
                      .ticks = 32,
                      .frames = range(1, 9) + repeat(0, 1) + range(1, 9) + repeat(0, 1) +
                                range(1, 9) + repeat(9, 3),
                      .notifiedAt = {29}},
        AnimationCase{.name = "LoopsAfterTheStepNeverNotify",
                      .cells = 10,
                      .setUp =
                          [](AnimateSprite& s) {
                              // Same frames as the case above; only the order of the two calls
                              // differs, and here no notification is expected.
                              s.setFrameStep(1, 1);
                              s.setLoops(3);
                          },
                      .ticks = 32,
                      .frames = range(1, 9) + repeat(0, 1) + range(1, 9) + repeat(0, 1) +
                                range(1, 9) + repeat(9, 3)},
        AnimationCase{.name = "PingPong",
                      .cells = 4,
                      .setUp =
                          [](AnimateSprite& s) {
                              // With 4 cells each end cell shows twice as the direction turns: 3
                              // at ticks 2 and 3, 0 at ticks 6 and 7.
                              s.setPingPong(1);
                              s.setFrameStep(1, 1);
                          },
                      .ticks = 9,
                      .frames = {1, 2, 3, 3, 2, 1, 0, 0, 1}},
        AnimationCase{.name = "WrapForwards",
                      .cells = 10,
                      .setUp =
                          [](AnimateSprite& s) {
                              s.setFrame(8);
                              s.setFrameStep(1, 1);
                          },
                      .ticks = 3,
                      .frames = {9, 0, 1}},
        AnimationCase{.name = "WrapBackwardsByTwo",
                      .cells = 9,
                      .setUp =
                          [](AnimateSprite& s) {
                              // From 2 a step of -2 reaches 0, then lands on 8, the last of the 9
                              // cells, then 6.
                              s.setFrame(2);
                              s.setFrameStep(-2, 1);
                          },
                      .ticks = 3,
                      .frames = {0, 8, 6}},
        AnimationCase{.name = "GlideRight",
                      .cells = 1,
                      .setUp = [](AnimateSprite& s) { s.setDestination(10, 0, 4); },
                      .ticks = 6,
                      .xs = {2, 5, 7, 10, 10, 10},
                      .notifiedAt = {3}},
        AnimationCase{.name = "GlideLeft",
                      .cells = 1,
                      .setUp =
                          [](AnimateSprite& s) {
                              // The table's positions match truncating the offset toward zero: a
                              // quarter of -10 is -2.5, taken as -2, giving 8; three quarters give
                              // -7, so 3.
                              s.forcePosition(10, 0);
                              s.setDestination(0, 0, 4);
                          },
                      .ticks = 5,
                      .xs = {8, 5, 3, 0, 0},
                      .notifiedAt = {3}},
        AnimationCase{.name = "GlideOfNoSteps",
                      .cells = 1,
                      .setUp = [](AnimateSprite& s) { s.setDestination(10, 0, 0); },
                      .ticks = 3,
                      .xs = {0, 0, 0},
                      .notifiedAt = {0}},
        AnimationCase{.name = "FadeToZeroHides",
                      .cells = 1,
                      .setUp = [](AnimateSprite& s) { s.setAlphaDestination(0, 4, 1); },
                      .ticks = 5,
                      .alphas = {96, 64, 32, 0, 0},
                      .notifiedAt = {3},
                      .hiddenAtEnd = true},
        AnimationCase{.name = "CopyKeepsFrameGlideAndReceiverButLoopsEndlessly",
                      .cells = 10,
                      .setUp =
                          [](AnimateSprite& s) {
                              // setLoops(1) is made on the original, yet the copy wraps from 9 to
                              // 0 at tick 6. The glide and receiver do carry over: x reaches 8 and
                              // notifies at tick 3.
                              s.setFrame(3);
                              s.setLoops(1);
                              s.setFrameStep(1, 1);
                              s.setDestination(8, 0, 4);
                          },
                      .ticks = 8,
                      .frames = {4, 5, 6, 7, 8, 9, 0, 1},
                      .xs = {2, 4, 6, 8, 8, 8, 8, 8},
                      .notifiedAt = {3},
                      .runCopy = true}),
    [](auto const& p) { return std::string(p.param.name); });

// Drops the one reference it holds to the sprite that notifies it.
struct LastHolder : window::Receiver {
    // Clearing the Ref inside the notification tests that the sprite outlives a receiver dropping
    // it while its own tick is still running.
    bool action(window::Event*) override {
        sprite = nullptr;
        return true;
    }
    Ref<AnimateSprite> sprite;
};

TEST(AnimateSpriteNotification, AReceiverMayDropTheLastReferenceToTheSprite) {
    LastHolder holder;
    holder.sprite = strip(3);
    holder.sprite->setNotify(&holder, nullptr);
    // A restart after a loop delay notifies in the middle of the tick.
    holder.sprite->setLoopDelay(2);
    holder.sprite->setFrameStep(1, 1);
    // A raw pointer holds no reference of its own, so once action clears holder.sprite nothing
    // keeps the sprite past tick 2.
    AnimateSprite* s = holder.sprite;
    tick(*s, 0);
    tick(*s, 1);
    tick(*s, 2); // notifies; the sprite goes once the tick is over
    EXPECT_EQ(holder.sprite.get(), nullptr);
}

TEST(AnimateSpriteGlide, AGlideOfNoStepsMarksEveryTickUntilPlaced) {
    auto s = strip(1);
    tick(*s);
    // A glide of zero steps reports a change on every tick until the sprite is placed at its
    // destination.
    s->setDestination(10, 0, 0);
    for (int t = 0; t < 3; ++t)
        EXPECT_TRUE(tick(*s, t).changed) << t;
    // Tick 3 may still report the move itself, so only tick 4 is expected unchanged.
    s->setPosition(10, 0);
    tick(*s, 3);
    EXPECT_FALSE(tick(*s, 4).changed);
}

TEST(AnimateSpriteGlide, ADirectMoveStopsTheGlideButItsTicksRunOut) {
    auto s = strip(1);
    s->setDestination(10, 0, 4);
    tick(*s, 0);
    // The direct move makes the new spot the destination, so the glide goes nowhere, yet its
    // remaining steps still count down from 3 to 2.
    s->setPosition(3, 3);
    EXPECT_EQ(s->getDestinationX(), 3);
    EXPECT_EQ(s->getSteps(), 3);
    tick(*s, 1);
    EXPECT_EQ(s->getX(), 3);
    EXPECT_EQ(s->getSteps(), 2);
}

TEST(AnimateSpriteFrames, FramesClampUpwardsOnlyAndMarkOnce) {
    // A 4 x 2 layout gives 8 cells, 0 to 7, each 3 x 2 on the 12 x 4 sheet.
    auto s = lang::adoptRef(
        new AnimateSprite(makeImage(12, 4, [](int, int) { return 0xFF000000u; }), 4, 2));
    tick(*s);
    // Frame 20 is clamped to 7; the tick after reports a change once, and setting 7 again reports
    // none.
    s->setFrame(20);
    EXPECT_EQ(s->getFrame(), 7);
    EXPECT_TRUE(tick(*s).changed);
    s->setFrame(7);
    EXPECT_FALSE(tick(*s).changed);
    // -1 is kept as it is, since clamping only lowers frames above the last cell.
    s->setFrame(-1);
    EXPECT_EQ(s->getFrame(), -1);
}

// ---- drawing and hit tests on a sheet ----

// A 4 x 2 sheet of 3 x 2 cells, cell k all colour k.
uint32_t cellColour(int k) {
    // Channels grow by 0x1F, 0x0F and 0x07 per cell with no carry for k up to 7, so the eight
    // colours differ from each other and from kBackground.
    return 0xFF000000u | uint32_t(k + 1) * 0x1F0F07u;
}
Ref<Image> colourSheet() {
    // The cell is x / 3 + 4 * (y / 2); for example pixel (7, 3) lies in cell 2 + 4 = 6.
    return makeImage(12, 4, [](int x, int y) { return cellColour(x / 3 + 4 * (y / 2)); });
}

constexpr uint32_t kBackground = 0xFF404040u;

// Covers x 5 to 7 and y 5 to 6, the size of one 3 x 2 cell; a negative k expects the untouched
// background.
std::vector<uint32_t> expectCell(int k) { // the sprite at (5, 5) on a 20 x 15 target
    std::vector<uint32_t> out(20 * 15, kBackground);
    if (k >= 0)
        for (int y = 5; y < 7; ++y)
            for (int x = 5; x < 8; ++x)
                out[size_t(y * 20 + x)] = cellColour(k);
    return out;
}

void drawOnto(AnimateSprite& s, Image& target) {
    // The Graphics object is adopted so its reference is released once drawing ends.
    s.drawSprite(*lang::adoptRef(target.getGraphics()));
}

TEST(AnimateSpriteDrawing, EachFrameFillsTheRectangleWithItsCellAndNothingElse) {
    auto s = lang::adoptRef(new AnimateSprite(colourSheet(), 4, 2));
    s->setPosition(5, 5);
    for (int k = 0; k < 8; ++k) {
        s->setFrame(k);
        auto target = sprite_test::solidImage(20, 15, kBackground);
        drawOnto(*s, *target);
        EXPECT_TRUE(sprite_test::imageMatches("cell-" + std::to_string(k), *target, expectCell(k)));
        EXPECT_TRUE(s->hittestImage(5, 5));
        // Column 8 is just past the 3-wide cell, so it must miss.
        EXPECT_FALSE(s->hittestImage(8, 5));
    }
    // Frame 20 clamps to 7 and so draws cell 7.
    s->setFrame(20);
    auto target = sprite_test::solidImage(20, 15, kBackground);
    drawOnto(*s, *target);
    EXPECT_TRUE(sprite_test::imageMatches("cell-clamped", *target, expectCell(7)));
}

TEST(AnimateSpriteDrawing, ACellOutsideTheSheetDrawsAndHitsNothing) {
    auto s = lang::adoptRef(new AnimateSprite(colourSheet(), 4, 2));
    s->setPosition(5, 5);
    s->setFrame(-1);
    auto target = sprite_test::solidImage(20, 15, kBackground);
    drawOnto(*s, *target);
    EXPECT_TRUE(sprite_test::imageMatches("cell-minus-one", *target, expectCell(-1)));
    // The hit tests cover a ring one pixel wider than the 3 x 2 rectangle on every side.
    for (int y = 4; y < 8; ++y)
        for (int x = 4; x < 9; ++x)
            EXPECT_FALSE(s->hittestImage(x, y)) << x << ", " << y;

    // A new, smaller sheet keeps frame 7, which it does not have.
    s->setFrame(7);
    // The new sheet has only 2 cells of 3 x 2, yet frame 7 is not clamped to them and draws
    // nothing.
    s->setImage(makeImage(6, 2, [](int, int) { return 0xFFFFFFFFu; }), 2, 1);
    EXPECT_EQ(s->getFrame(), 7);
    auto again = sprite_test::solidImage(20, 15, kBackground);
    drawOnto(*s, *again);
    EXPECT_TRUE(sprite_test::imageMatches("cell-kept", *again, expectCell(-1)));
    EXPECT_FALSE(s->hittestImage(5, 5));
}

TEST(AnimateSpriteDrawing, WithoutASheetNothingChangesAndTheBoundsHit) {
    AnimateSprite s(nullptr, 4, 2);
    s.setImage(nullptr, 2, 2);
    s.setSize(4, 4);
    // Bounds are computed here; with no image, the hit tests below fall back to the 4 x 4
    // rectangle from the origin, so (4, 1) is just outside.
    s.getBounding();
    EXPECT_TRUE(s.hittestImage(1, 1));
    EXPECT_FALSE(s.hittestImage(4, 1));
    auto target = sprite_test::solidImage(20, 15, kBackground);
    drawOnto(s, *target);
    EXPECT_TRUE(sprite_test::imageMatches("no-sheet", *target, expectCell(-1)));
}

// ---- set-up ----

struct AnimateInitCase {
    char const* name;
    // x, y, columns, rows and an optional frame; {7, 8, 4, 2} on the 12 x 4 sheet gives x 7 and 3
    // x 2 cells.
    std::vector<int> ints;
    bool ok;
    int x, width, height, frame;
    bool shown;
};

class AnimateSpriteInit : public ::testing::TestWithParam<AnimateInitCase> {};

TEST_P(AnimateSpriteInit, SetsUpTheSheetOrChangesNothing) {
    AnimateInitCase const& c = GetParam();
    // With one image in the array, init has to use this sheet.
    auto sheet = colourSheet(); // 12 x 4
    window::ImageArray images(1);
    images[0] = sheet.get();
    lang::IntArray ints(int(c.ints.size()));
    for (size_t i = 0; i < c.ints.size(); ++i)
        ints[int(i)] = c.ints[i];
    AnimateSprite s;
    EXPECT_EQ(s.init(images, ints), c.ok);
    EXPECT_EQ(s.getX(), c.x);
    EXPECT_EQ(s.getWidth(), c.width);
    EXPECT_EQ(s.getHeight(), c.height);
    EXPECT_EQ(s.getFrame(), c.frame);
    EXPECT_EQ(s.visible(), c.shown);
    // Stepping must never divide by zero, whatever the layout.
    s.setFrameStep(1, 1);
    for (int t = 0; t < 20; ++t)
        tick(s, t);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnimateSpriteInit,
    ::testing::Values(AnimateInitCase{"FourByTwo", {7, 8, 4, 2}, true, 7, 3, 2, 0, true},
                      AnimateInitCase{"NoColumns", {7, 8, 0, 2}, true, 7, 12, 2, 0, true},
                      AnimateInitCase{"NegativeColumns", {7, 8, -1, 2}, true, 7, 12, 2, 0, true},
                      AnimateInitCase{"NoRows", {7, 8, 4, 0}, true, 7, 3, 4, 0, true},
                      AnimateInitCase{"NegativeRows", {7, 8, 4, -1}, true, 7, 3, 4, 0, true},
                      AnimateInitCase{"FrameAndShow", {7, 8, 4, 2, 5}, true, 7, 3, 2, 5, true},
                      AnimateInitCase{
                          "HiddenByFrameMinusOne", {7, 8, 4, 2, -1}, true, 7, 3, 2, -1, false},
                      AnimateInitCase{"ThreeInts", {7, 8, 4}, false, 0, 0, 0, 0, true},
                      AnimateInitCase{"TwoInts", {7, 8}, false, 0, 0, 0, 0, true}),
    [](auto const& p) { return std::string(p.param.name); });

TEST(AnimateSpriteInit, EightIntsStartTheAnimation) {
    auto sheet = colourSheet();
    window::ImageArray images(1);
    images[0] = sheet.get();
    lang::IntArray ints(8);
    int const values[8] = {0, 0, 4, 2, 0, 2, 1, 1}; // rate 2, ping-pong, step 1
    for (int i = 0; i < 8; ++i)
        ints[i] = values[i];
    AnimateSprite s;
    ASSERT_TRUE(s.init(images, ints));
    std::vector<int> frames;
    // Sampling after every odd tick means each sample is one frame on at rate 2: 1 to 7, then 7
    // again as ping-pong turns, then 6.
    for (int t = 0; t < 18; t += 2) {
        tick(s, t);
        tick(s, t + 1);
        frames.push_back(s.getFrame());
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 7, 6}));
    EXPECT_FALSE(s.Animating());
}

} // namespace
