/*
 * Tests ThemeCursor, whose calls only take effect on the main thread. It covers a counted hide
 * level, setting theme cursor ids, refusing unknown ids and calls from other threads, and the
 * pixel images made for the open and closed hands. The fixture requires the main thread, and after
 * each test it shows the pointer until the hide level is 0 and sets the arrow, so no test starts
 * with another's state.
 */
#include "host/ThemeCursor.h"

#include "host/MainThread.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

using host::ThemeCursor;

namespace {

// Each test leaves the pointer shown and the arrow set.
class ThemeCursorTest : public ::testing::Test {
protected:
    // set and hide on any other thread change nothing, so every test must run on the main thread.
    void SetUp() override { ASSERT_TRUE(host::MainThread::isCurrent()); }
    void TearDown() override {
        while (ThemeCursor::hideLevel() > 0)
            ThemeCursor::show();
        ThemeCursor::set(ThemeCursor::kArrow);
    }
};

} // namespace

// Each hide adds one to the level and each show takes one away. The level never goes below 0, so a
// show with no hide left is lost.
TEST_F(ThemeCursorTest, HidesAndShowsAreCountedAndExtraShowsDoNothing) {
    ThemeCursor::hide();
    ThemeCursor::hide();
    EXPECT_EQ(ThemeCursor::hideLevel(), 2);
    ThemeCursor::show();
    EXPECT_EQ(ThemeCursor::hideLevel(), 1) << "one show after two hides leaves the pointer hidden";
    ThemeCursor::show();
    ThemeCursor::show();
    EXPECT_EQ(ThemeCursor::hideLevel(), 0);
    ThemeCursor::hide();
    EXPECT_EQ(ThemeCursor::hideLevel(), 1) << "a show beyond the hides is not banked";
}

// Each theme id is accepted, and current() then reports that id.
TEST_F(ThemeCursorTest, EveryThemeIdIsSetEvenWhereTheDriverHasNoCursors) {
    for (uint32_t id :
         {ThemeCursor::kIBeam, ThemeCursor::kCross, ThemeCursor::kWatch, ThemeCursor::kClosedHand,
          ThemeCursor::kOpenHand, ThemeCursor::kPointingHand, ThemeCursor::kArrow}) {
        EXPECT_TRUE(ThemeCursor::set(id)) << id;
        EXPECT_EQ(ThemeCursor::current(), id);
    }
}

TEST_F(ThemeCursorTest, IdsThatNameNoThemeCursorChangeNothing) {
    ThemeCursor::set(ThemeCursor::kWatch);
    // None of these values names a theme cursor. set answers false, and the watch set before stays
    // current.
    for (uint32_t id : {1u, 3u, 6u, 11u, 4444u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(ThemeCursor::set(id)) << id;
        EXPECT_EQ(ThemeCursor::current(), uint32_t(ThemeCursor::kWatch));
    }
}

// The worker's set answers false and its hide changes nothing, so the cross stays and the hide
// level is still 0.
TEST_F(ThemeCursorTest, OtherThreadsCannotTouchThePointer) {
    ThemeCursor::set(ThemeCursor::kCross);
    bool answer = true;
    std::thread worker([&] {
        answer = ThemeCursor::set(ThemeCursor::kOpenHand);
        ThemeCursor::hide();
    });
    worker.join();
    EXPECT_FALSE(answer);
    EXPECT_EQ(ThemeCursor::current(), uint32_t(ThemeCursor::kCross));
    EXPECT_EQ(ThemeCursor::hideLevel(), 0);
}

// Each hand is a square of kHandSide pixels in row order, using exactly the three values listed.
// The centre pixel at (side / 2, side / 2) must be 0xFFFFFFFF, and the open and closed images must
// differ.
TEST(ThemeCursorHands, AreBlackOutlinesOnWhiteWithTheHotSpotOnTheHand) {
    int const side = ThemeCursor::kHandSide;
    for (bool open : {true, false}) {
        std::vector<uint32_t> pixels = ThemeCursor::handPixels(open);
        ASSERT_EQ(pixels.size(), size_t(side * side));
        std::set<uint32_t> colours(pixels.begin(), pixels.end());
        EXPECT_EQ(colours, (std::set<uint32_t>{0u, 0xFF000000u, 0xFFFFFFFFu})) << open;
        EXPECT_EQ(pixels[size_t(side / 2) * side + side / 2], 0xFFFFFFFFu)
            << "the hot spot of the " << (open ? "open" : "closed") << " hand is off the palm";
    }
    EXPECT_NE(ThemeCursor::handPixels(true), ThemeCursor::handPixels(false));
}
