/*
 * Checks ButtonSprite's seven states and the frame each state shows. They are driven through
 * enable, show, pointer moves, depress and unloadImage, and the resulting state, visibility and
 * frame are compared with a transition table. The Button subclass records every state
 * onChangeButtonState is asked about, can refuse one, and exposes state and stateFrames to the
 * tests. Further tests cover hidden new buttons, disabled looks of -1, selected states, vetoes,
 * states out of range, how configStates fills unset looks, activate and click, copies, and init
 * from integer arrays.
 */
#include "sprite/ButtonSprite.h"

#include "core/IntArray.h"
#include "tests/sprite/SpriteFixtures.h"
#include "window/Graphics.h"
#include "window/ImageArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using lang::Ref;
using sprite::ButtonSprite;
using sprite_test::makeImage;
using sprite_test::tick;

namespace {

// A button whose state the test can read, and which may veto a state.
struct Button : ButtonSprite {
    using ButtonSprite::ButtonSprite;
    bool onChangeButtonState(int newState) override {
        asked.push_back(newState);
        // Refusing keeps the old state, as the veto test shows.
        return newState != vetoed;
    }
    int current() const { return state; }
    int frameOf(int s) const { return stateFrames[s]; }
    int vetoed = -1;
    std::vector<int> asked;
};

// A sheet of seven 4 x 4 cells in a row, cell k opaque where x < k.
Ref<window::Image> sevenCells() {
    // Opaque where x % 4 < x / 4, so cell k has its first k columns opaque: cell 0 is fully clear
    // and cell 1 is opaque only in column 0.
    return makeImage(28, 4, [](int x, int) { return x % 4 < x / 4 ? 0xFF000000u : 0u; });
}

// At (10, 10), cell k for state k.
Ref<Button> button() {
    auto b = lang::adoptRef(new Button());
    b->setImage(sevenCells(), 7, 1);
    // The first three arguments map to states 2, 1 and 0, so with this order state k shows cell k.
    b->configStates(2, 1, 0, 3, 4, 5, 6);
    b->setPosition(10, 10);
    // Bounds are needed for the pointer hit tests in onMouseMove; the copy test shows a move
    // before getBounding changes nothing.
    b->getBounding();
    return b;
}

enum class Do { Enable0, Enable1, Show0, Over, Away, Depress1, Depress0, Unload };

struct Transition {
    int from;
    bool pressed; // held down before the event
    Do event;
    int to;
    bool visible;
};

class ButtonTransitions : public ::testing::TestWithParam<Transition> {};

TEST_P(ButtonTransitions, FollowTheTable) {
    Transition const& t = GetParam();
    auto b = button();
    // Pressing before setState lets rows start from a state with the button already held.
    if (t.pressed)
        b->depress(1);
    b->setState(t.from);
    switch (t.event) {
    case Do::Enable0:
        b->enable(0);
        break;
    case Do::Enable1:
        b->enable(1);
        break;
    case Do::Show0:
        b->show(0);
        break;
    case Do::Over:
        b->onMouseMove(11, 11);
        break;
    case Do::Away:
        b->onMouseMove(50, 50);
        break;
    case Do::Depress1:
        b->depress(1);
        break;
    case Do::Depress0:
        b->depress(0);
        break;
    case Do::Unload:
        b->unloadImage();
        break;
    }
    EXPECT_EQ(b->current(), t.to);
    EXPECT_EQ(b->visible(), t.visible);
    // The frame equals the state only because cell k was given to state k.
    EXPECT_EQ(b->getFrame(), t.to);
}

std::vector<Transition> transitionTable() {
    std::vector<Transition> rows;
    // From any enabled state, enable(0) gives state 0 still shown, while show(0) gives state 0 and
    // hides.
    for (int s = 1; s <= 6; ++s) {
        rows.push_back({s, false, Do::Enable0, 0, true});
        rows.push_back({s, false, Do::Show0, 0, false});
    }
    for (int s : {0, 1, 2, 5, 6})
        rows.push_back({s, false, Do::Enable1, 1, true});
    // The selected states 3 and 4 keep their state on enable(1); every other state returns to 1.
    for (int s : {3, 4})
        rows.push_back({s, false, Do::Enable1, s, true});
    for (int s : {1, 2, 5, 6})
        rows.push_back({s, false, Do::Over, 2, true});
    for (int s : {3, 4})
        rows.push_back({s, false, Do::Over, 4, true});
    // Holding the button turns pointer over into pressed: 6 from the selected states, 5 from the
    // others.
    for (int s : {3, 4})
        rows.push_back({s, true, Do::Over, 6, true});
    for (int s : {1, 2, 5, 6})
        rows.push_back({s, true, Do::Over, 5, true});
    // Moving away returns to selected 3 or normal 1, and the disabled state 0 ignores the pointer
    // entirely.
    for (int s : {3, 4, 6})
        rows.push_back({s, false, Do::Away, 3, true});
    for (int s : {1, 2, 5})
        rows.push_back({s, false, Do::Away, 1, true});
    for (Do pointer : {Do::Over, Do::Away})
        rows.push_back({0, false, pointer, 0, true});
    for (int s : {1, 2})
        rows.push_back({s, false, Do::Depress1, 5, true});
    for (int s : {3, 4})
        rows.push_back({s, false, Do::Depress1, 6, true});
    // Releasing goes from pressed 5 to 1 and from selected pressed 6 to 3.
    rows.push_back({5, true, Do::Depress0, 1, true});
    rows.push_back({6, true, Do::Depress0, 3, true});
    // Unloading drops hover and pressed looks back to 1, or to 3 for the selected ones.
    for (int s : {2, 5})
        rows.push_back({s, false, Do::Unload, 1, true});
    for (int s : {4, 6})
        rows.push_back({s, false, Do::Unload, 3, true});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Table, ButtonTransitions, ::testing::ValuesIn(transitionTable()));

TEST(ButtonSprite, ANewButtonIsHiddenUntilEnabled) {
    auto sheet = makeImage(4, 8, [](int, int) { return 0xFF000000u; });
    // The first two numbers are columns and rows: 1 x 2 on a 4 x 8 sheet gives two 4 x 4 cells.
    auto b = lang::adoptRef(new Button(sheet, 1, 2, 1, 0, -1, -1, -1));
    EXPECT_FALSE(b->visible());
    EXPECT_FALSE(b->visibleNow());
    EXPECT_FALSE(b->enabled());
    b->enable(1);
    EXPECT_TRUE(b->visible());
    EXPECT_EQ(b->getFrame(), 0);
    // An unset pressed look takes the hover look, while the selected pressed look stays -1.
    EXPECT_EQ(b->frameOf(5), 1) << "pressed repeats hover";
    EXPECT_EQ(b->frameOf(6), -1);

    ButtonSprite plain;
    EXPECT_FALSE(plain.visible());
    EXPECT_FALSE(plain.enabled());
}

TEST(ButtonSprite, ADisabledLookOfMinusOneVanishesAndComesBack) {
    auto b = button();
    b->configStates(2, 1, -1, 3, 4, 5, 6);
    b->enable(1);
    // A disabled look of -1 hides the button; enabling shows it again on cell 1.
    b->enable(0);
    EXPECT_FALSE(b->visible());
    b->enable(1);
    EXPECT_TRUE(b->visible());
    EXPECT_EQ(b->getFrame(), 1);
}

TEST(ButtonSprite, ShowingAgainShowsTheDisabledLookUntilEnabled) {
    auto b = button();
    b->enable(1);
    b->show(0);
    EXPECT_EQ(b->current(), 0);
    // Showing again leaves the button disabled, in state 0.
    b->show(1);
    EXPECT_TRUE(b->visible());
    EXPECT_EQ(b->getFrame(), 0);
    EXPECT_FALSE(b->enabled());

    b->configStates(2, 1, -1, 3, 4, 5, 6);
    b->enable(1);
    b->show(0);
    b->show(1);
    EXPECT_EQ(b->current(), 0);
    tick(*b);
    auto target = sprite_test::solidImage(40, 40, 0xFF808080u);
    b->drawSprite(*lang::adoptRef(target->getGraphics()));
    EXPECT_EQ(sprite_test::pixelsOf(*target), std::vector<uint32_t>(1600, 0xFF808080u))
        << "a disabled look of -1 shows nothing, not the last look";
    // With the disabled look drawing nothing, the button also answers no to an enabled hit test.
    EXPECT_FALSE(b->hittestAndEnabled(11, 11));
    b->enable(1);
    EXPECT_TRUE(b->visible());
}

TEST(ButtonSprite, ASelectedButtonStaysSelected) {
    auto b = button();
    b->setState(3);
    b->enable(1);
    EXPECT_EQ(b->current(), 3);
    // The result follows whether the pointer is over an enabled button, not whether the state
    // changed: leaving returns false even as 4 goes back to 3.
    EXPECT_TRUE(b->onMouseMove(11, 11));
    EXPECT_EQ(b->current(), 4);
    EXPECT_FALSE(b->onMouseMove(50, 11));
    EXPECT_EQ(b->current(), 3);
    b->configStates(2, 1, 0, 3, -1, 5, 6);
    EXPECT_EQ(b->frameOf(4), 3) << "selected hover -1 takes the selected look";
}

TEST(ButtonSprite, PointerOverADisabledButtonChangesNothing) {
    auto b = button();
    b->asked.clear();
    EXPECT_FALSE(b->onMouseMove(11, 11));
    EXPECT_EQ(b->current(), 0);
    EXPECT_TRUE(b->asked.empty());
}

TEST(ButtonSprite, AVetoKeepsTheStateButThePointerStillCounts) {
    auto b = button();
    b->vetoed = 2;
    b->enable(1);
    EXPECT_TRUE(b->onMouseMove(11, 11));
    // enable(1) asked for 1 and the move asked for 2; the veto keeps 1 while the move still
    // returns true.
    EXPECT_EQ(b->current(), 1);
    EXPECT_EQ(b->asked, (std::vector<int>{1, 2}));
    b->asked.clear();
    b->setState(1);
    EXPECT_TRUE(b->asked.empty()) << "the current state is re-applied without asking";
}

TEST(ButtonSprite, StatesOutsideTheSevenChangeNothing) {
    auto b = button();
    b->enable(1);
    for (int s : {-1, 7, 1000}) {
        b->setState(s);
        EXPECT_EQ(b->current(), 1);
        EXPECT_EQ(b->getFrame(), 1);
    }
}

TEST(ButtonSprite, ConfigStatesFillsPressedLooks) {
    auto b = button();
    // configStates returns the button itself; the -2 pressed looks take the hover look 7 and the
    // selected hover look 11.
    EXPECT_EQ(b->configStates(7, 8, 9, 10, 11, -2, -2), b.get());
    EXPECT_EQ(b->frameOf(5), 7);
    EXPECT_EQ(b->frameOf(6), 11);
    // A selected hover of -1 takes the selected look 10, and the selected pressed look follows it.
    b->configStates(7, 8, 9, 10, -1, -2, -2);
    EXPECT_EQ(b->frameOf(4), 10);
    EXPECT_EQ(b->frameOf(6), 10);
}

TEST(ButtonSprite, ActivateReleasesAndAnswersWhetherTheClickCompletes) {
    auto b = button();
    b->enable(1);
    b->depress(1);
    EXPECT_EQ(b->current(), 5);
    // activate releases the press back to 1 and returns true only when the point is inside the
    // button.
    EXPECT_TRUE(b->activate(11, 11));
    EXPECT_EQ(b->current(), 1);
    b->depress(1);
    EXPECT_FALSE(b->activate(50, 50));
    EXPECT_TRUE(b->click());
    // Cell 1 is opaque only in its first column.
    EXPECT_TRUE(b->hittestImageAndEnabled(10, 10));
    // Cell 1 is opaque only in column 0, so x 11 hits the bounds but not the image.
    EXPECT_FALSE(b->hittestImageAndEnabled(11, 10));
    b->enable(0);
    EXPECT_FALSE(b->hittestAndEnabled(11, 11));
}

TEST(ButtonSprite, CopiesKeepLooksAndState) {
    auto b = button();
    b->setState(3);
    auto c = Ref<ButtonSprite>::adopt(static_cast<ButtonSprite*>(b->copy()));
    EXPECT_TRUE(c->typeof("ButtonSprite"));
    EXPECT_TRUE(c->enabled());
    // The copy keeps state 3 and its enabled flag.
    EXPECT_EQ(c->getFrame(), 3);
    c->onMouseMove(11, 11); // bounds not computed yet on the copy
    c->getBounding();
    c->onMouseMove(11, 11);
    EXPECT_EQ(c->getFrame(), 4);
}

struct ButtonInitCase {
    char const* name;
    // Columns sit at index 2 and rows at index 3; an eighth int sets the state and shows the
    // button, while seven leave it hidden on frame 0.
    std::vector<int> ints;
    bool ok;
    int width, height, frame;
    bool visible;
};

class ButtonInit : public ::testing::TestWithParam<ButtonInitCase> {};

TEST_P(ButtonInit, SetsUpOrChangesNothing) {
    ButtonInitCase const& c = GetParam();
    auto sheet = sevenCells(); // 28 x 4
    window::ImageArray images(1);
    images[0] = sheet.get();
    lang::IntArray ints(int(c.ints.size()));
    for (size_t i = 0; i < c.ints.size(); ++i)
        ints[int(i)] = c.ints[i];
    ButtonSprite b;
    EXPECT_EQ(b.init(images, ints), c.ok);
    EXPECT_EQ(b.getWidth(), c.width);
    EXPECT_EQ(b.getHeight(), c.height);
    EXPECT_EQ(b.getFrame(), c.frame);
    EXPECT_EQ(b.visible(), c.visible);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonInit,
    ::testing::Values(
        ButtonInitCase{"SevenInts", {1, 2, 7, 1, 2, 1, 0}, true, 4, 4, 0, false},
        ButtonInitCase{"EightIntsSetTheState", {1, 2, 7, 1, 2, 1, 0, 1}, true, 4, 4, 1, true},
        ButtonInitCase{"NoColumns", {1, 2, 0, 1, 2, 1, 0, 1}, true, 28, 4, 0, true},
        ButtonInitCase{"NegativeRows", {1, 2, 7, -1, 2, 1, 0, 1}, true, 4, 4, 1, true},
        ButtonInitCase{"SixInts", {1, 2, 7, 1, 2, 1}, false, 0, 0, 0, false}),
    [](auto const& p) { return std::string(p.param.name); });

} // namespace
