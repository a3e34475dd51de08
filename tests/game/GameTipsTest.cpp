// The hint panel: its list from resource strings, the timing on an injected clock, the
// slide, and the growth of the panel for a long hint.

#include "game/GameTips.h"
#include "sprite/RichTTYSprite.h"
#include "sprite/Sprite.h"
#include "tests/game/PanelTesting.h"
#include "tests/game/PieceTesting.h"
#include "tests/support/ScopedResourceStore.h"
#include "tests/support/TempFolder.h"
#include "window/Graphics.h"
#include "window/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using jigsaw::GameTips;
using panel_testing::ManualClock;

namespace {

// The panel's bottom edge. make's area spans kBottom - 30 to kBottom, so a closed panel rests with
// its top at kBottom and an open one ends there.
constexpr int kBottom = 700;

// Every test reads the hint strings from the shipped resource folder. It drives the timing only
// through the ManualClock, so time moves only when a test sets or advances it.
class GameTipsTest : public ::testing::Test {
protected:
    GameTipsTest() : store(TESS_RESOURCES_DIR) { lang::setResourceDLL("Jigsaw.dll"); }

    lang::Ref<GameTips> make(int count = 16) {
        // The hints are the resource strings from id 50000 on, count of them; the injected clock
        // is the only source of time the panel sees.
        auto tips = lang::adoptRef(new GameTips(50000, count, clock.get()));
        tips->setBottom(kBottom);
        // The area runs 200 to 700 across and 670 to 700 down, 30 pixels tall, so the plain
        // panel's text area is 496 wide, as the 120 to 116 case below shows.
        tips->setAreaInfo(200, kBottom - 30, 500, 30);
        return tips;
    }
    // Runs the slide to its end and answers the number of frames it took.
    static int slide(GameTips& tips) {
        int frames = 0;
        // The cap of 100 frames keeps a slide that never ends from hanging the test; the tests
        // expect 6.
        while (tips.getStepsLeft() > 0 && frames < 100) {
            panel_testing::step(tips);
            ++frames;
        }
        return frames;
    }
    // The first timing step after the start closes the panel that Init marked as out.
    void startPlaying(GameTips& tips, int64_t at) {
        clock->set(at);
        tips.Pause(false);
        tips.nextFrame();
        // An ASSERT in this helper returns only from the helper, so a failure here lets the
        // calling test go on with a panel in an unexpected state.
        ASSERT_FALSE(tips.isExpanded());
        // Closing the panel takes six frames, after which it rests at kBottom.
        ASSERT_EQ(slide(tips), 6);
    }
    // Steps the timing after ms more of counted time.
    void after(GameTips& tips, int64_t ms) {
        // Time counts only when nextFrame looks at the clock, so advance alone changes nothing.
        clock->advance(ms);
        tips.nextFrame();
    }

    ScopedResourceStore store;
    // One clock shared by every panel the test makes, so setting it moves all of them.
    lang::Ref<ManualClock> clock = lang::adoptRef(new ManualClock);
};

TEST_F(GameTipsTest, TheShippedStringsMakeSixteenHints) {
    auto tips = make();
    EXPECT_EQ(tips->getTipCount(), 16);
    // The shipped strings fill ids 50000 to 50015; each starts enabled and never shown.
    for (int id = 50000; id < 50016; ++id) {
        EXPECT_TRUE(tips->GetEnabled(id)) << id;
        EXPECT_EQ(tips->GetCount(id), 0) << id;
    }
    // Ids past either end of the list answer disabled and a count of -1.
    EXPECT_FALSE(tips->GetEnabled(50016));
    EXPECT_EQ(tips->GetCount(50016), -1);
    EXPECT_EQ(tips->GetCount(49999), -1);
}

// Readings beyond 2^31 ms (24.8 days of uptime) count as well as small ones.
TEST_F(GameTipsTest, FirstStepClosesThePanelThenAHintOpensAfterMoreThanTheInterval) {
    // 5,000,000 ms, then 3,000,000,000 ms (past 2^31), then 2^40 ms.
    for (int64_t start : {int64_t(5000000), int64_t(3000000000), int64_t(1) << 40}) {
        SCOPED_TRACE(start);
        auto tips = make();
        // A new panel counts as out until the first timing step closes it.
        EXPECT_TRUE(tips->isTipOut());
        clock->set(start);
        tips->Pause(false);
        tips->nextFrame();
        EXPECT_FALSE(tips->isExpanded());
        EXPECT_FALSE(tips->isTipOut());
        EXPECT_EQ(tips->getStepsLeft(), 6);
        EXPECT_EQ(slide(*tips), 6);
        EXPECT_EQ(tips->getY(), kBottom);

        // The interval at zero passes is 30 s, and exactly 30,000 ms of counted time is not
        // enough; 31,000 ms is.
        after(*tips, 30000);
        EXPECT_FALSE(tips->isExpanded()) << "30 s is not more than the interval";
        after(*tips, 1000);
        EXPECT_TRUE(tips->isExpanded());
        // A hint opened by the timer is the one after the current one: current position 0 becomes
        // 1, and 50001's count goes from 0 to 1.
        EXPECT_EQ(tips->GetCount(50001), 1) << "Init leaves the first hint as current";
        EXPECT_EQ(slide(*tips), 6);
        // The open position puts the panel's bottom on kBottom: getOpenY() + getHeight() == 700.
        EXPECT_EQ(tips->getY(), tips->getOpenY());
        EXPECT_EQ(tips->getY() + tips->getHeight(), kBottom) << "the open panel ends at the bottom";

        // The hint stays open through 10 s of counted time after its slide and closes by 11 s.
        after(*tips, 10000);
        EXPECT_TRUE(tips->isExpanded()) << "10 s is not more than the shown time";
        after(*tips, 1000);
        EXPECT_FALSE(tips->isExpanded());
        EXPECT_EQ(slide(*tips), 6);
        EXPECT_EQ(tips->getY(), kBottom);
    }
}

TEST_F(GameTipsTest, TimeDuringASlideOrAPauseIsNotCounted) {
    auto tips = make();
    startPlaying(*tips, 100000);
    // While paused, 1,000,000 ms pass without effect. After resuming, 1000 ms are still short of
    // the 30 s interval, so the paused time added nothing.
    tips->Pause(true);
    after(*tips, 1000000);
    EXPECT_FALSE(tips->isExpanded());
    tips->Pause(false);
    after(*tips, 1000);
    EXPECT_FALSE(tips->isExpanded());
}

// With three hints, the third nextTip reaches the last position and counts a pass whether or not
// that hint is enabled. If it is off, the current position wraps to 0 instead.
TEST_F(GameTipsTest, ReachingTheLastPositionCountsAPassEvenWhenThatHintIsOff) {
    for (bool lastEnabled : {true, false}) {
        SCOPED_TRACE(lastEnabled);
        auto tips = make(3);
        ASSERT_EQ(tips->getTipCount(), 3);
        tips->SetEnabled(50002, lastEnabled);
        tips->Reset();
        // After Reset, the first nextTip answers position 0 and counts no pass.
        EXPECT_TRUE(tips->nextTip());
        EXPECT_EQ(tips->getCurrent(), 0);
        EXPECT_TRUE(tips->nextTip());
        EXPECT_EQ(tips->getPasses(), 0);
        EXPECT_TRUE(tips->nextTip());
        EXPECT_EQ(tips->getPasses(), 1);
        EXPECT_EQ(tips->getCurrent(), lastEnabled ? 2 : 0);
        // One pass gives an interval of 60 s, as in the table below.
        EXPECT_EQ(tips->getInterval(), 60);
    }
}

TEST_F(GameTipsTest, TheIntervalGrowsWithThePassesUpToTheCap) {
    struct Row {
        int passes;
        int interval;
    };
    // The interval is 30 s times passes + 1 up to a cap: 2 passes give 90 s, and 10 passes give
    // 330 s, which 12 passes do not exceed.
    for (Row row : {Row{0, 30}, Row{1, 60}, Row{2, 90}, Row{10, 330}, Row{12, 330}}) {
        auto tips = make(2);
        tips->Reset();
        // With two hints, nextTip is called until the pass count reaches the row's; each call must
        // succeed.
        while (tips->getPasses() < row.passes)
            ASSERT_TRUE(tips->nextTip());
        EXPECT_EQ(tips->getInterval(), row.interval) << row.passes;
    }
}

TEST_F(GameTipsTest, AskingForAHintClosesTheOpenOneAndOpensItAfterTheSlide) {
    auto tips = make();
    startPlaying(*tips, 100000);
    tips->SetCurrTip(50005);
    // With hints on, SetCurrTip only queues the hint; it opens at the next timing step, 40 ms
    // later, and becomes current (position 5).
    after(*tips, 40); // a queued hint opens at the next step
    ASSERT_TRUE(tips->isExpanded());
    EXPECT_EQ(tips->getCurrent(), 5);
    slide(*tips);

    // Asking for another hint while one is open closes the open one at once and starts a six-frame
    // slide down.
    tips->SetCurrTip(50001);
    EXPECT_FALSE(tips->isExpanded());
    EXPECT_EQ(tips->getStepsLeft(), 6);
    // Time passes before each frame, but nothing opens until the six frames are done.
    for (int frame = 0; frame < 6; ++frame) {
        after(*tips, 40);
        EXPECT_FALSE(tips->isExpanded()) << "no hint opens during the slide";
        panel_testing::step(*tips);
    }
    // The first step after the slide opens the queued hint: current 1, and 50001 is counted once.
    after(*tips, 40);
    EXPECT_TRUE(tips->isExpanded());
    EXPECT_EQ(tips->getCurrent(), 1);
    EXPECT_EQ(tips->GetCount(50001), 1);
}

TEST_F(GameTipsTest, HintsSwitchedOffCloseAndNeitherCountNorOpen) {
    auto tips = make();
    startPlaying(*tips, 100000);
    tips->SetCurrTip(50002);
    after(*tips, 40);
    ASSERT_TRUE(tips->isExpanded());
    slide(*tips);

    // Switching hints off closes the open one with the usual six-frame slide.
    tips->setUseTips(false);
    EXPECT_FALSE(tips->isExpanded());
    EXPECT_EQ(slide(*tips), 6);
    after(*tips, 1000000);
    // With hints off, SetCurrTip only moves the current position, so nothing opens even after
    // 1,000,000 ms more.
    tips->SetCurrTip(50007); // with hints off it only becomes the current hint
    after(*tips, 1000000);
    EXPECT_FALSE(tips->isExpanded());
    EXPECT_EQ(tips->getCurrent(), 7);

    // After switching back on, 1000 ms are too few and 31,000 ms in all are enough. The timer then
    // shows the hint after the current 7, which is 8.
    tips->setUseTips(true);
    after(*tips, 1000);
    EXPECT_FALSE(tips->isExpanded()) << "time while off was counted";
    after(*tips, 30000);
    EXPECT_TRUE(tips->isExpanded());
    EXPECT_EQ(tips->getCurrent(), 8);
}

TEST_F(GameTipsTest, ALongHintGrowsThePanelUpwardKeepingItsBottomEdge) {
    auto tips = make();
    // The first SetCurrTip only queues 50007. The second, made with hints off, makes it current
    // without opening anything, so the text area holds that hint's text.
    tips->SetCurrTip(50007); // hints on: queued; make it current with hints off
    tips->setUseTips(false);
    tips->SetCurrTip(50007);
    // A 120-pixel width makes the hint wrap. f is the height its text wants, and the panel is f +
    // 6 tall while the text area is f + 2 tall and 116 wide. The extra height goes above, so the
    // open panel still ends at kBottom.
    tips->setAreaInfo(200, kBottom - 30, 120, 30);
    int const f = tips->getTextArea().getYDesired();
    // f > 24 means f + 6 > 30, so the panel really grew past the 30 pixels it was given.
    ASSERT_GT(f, 24) << "the hint should not fit 30 pixels at this width";
    EXPECT_EQ(tips->getHeight(), f + 6);
    EXPECT_EQ(tips->getOpenY() + tips->getHeight(), kBottom);
    EXPECT_EQ(tips->getTextArea().getHeight(), f + 2);
    EXPECT_EQ(tips->getTextArea().getWidth(), 116);
}

TEST_F(GameTipsTest, TinyLayoutsKeepTheTextAreaAtLeastOnePixel) {
    auto tips = make();
    // The plain panel takes 4 pixels around its text (120 wide gives 116), which would leave less
    // than nothing at 2 by 2. The text area is held at one pixel or more instead.
    tips->setAreaInfo(0, 0, 2, 2);
    EXPECT_GE(tips->getTextArea().getWidth(), 1);
    EXPECT_GE(tips->getTextArea().getHeight(), 1);
}

// ---- the plate: the game's wood and brass behind the text

class GameTipsPlate : public GameTipsTest {
protected:
    // The same panel, but given the plate picture, so its text sits inside the plate's inset
    // rather than the plain border.
    lang::Ref<GameTips> make(int w, int h) {
        auto tips = lang::adoptRef(new GameTips(50000, 16, clock.get(), plate.get()));
        tips->setBottom(kBottom);
        tips->setAreaInfo(200, kBottom - h, w, h);
        return tips;
    }
    // The panel drawn alone at the origin of a picture of its size.
    static lang::Ref<window::Image> drawn(GameTips& tips) {
        // Filling the picture with one colour first makes every pixel the panel draws show as a
        // difference against that ground.
        auto image = piece_testing::picture(tips.getWidth(), tips.getHeight(),
                                            [](int, int) { return 0x102030; });
        // Drawing at the origin makes the panel's pixel (x, y) the picture's (x, y).
        tips.setPosition(0, 0);
        auto g = lang::adoptRef(image->getGraphics());
        tips.drawSprite(*g);
        g->dispose();
        return image;
    }
    // The plate picture drawn as it is, on the same ground.
    lang::Ref<window::Image> drawnPlate() {
        // The plate is drawn unscaled by a plain Sprite, giving the reference for the corner
        // checks below.
        auto image = piece_testing::picture(plate->getWidth(), plate->getHeight(),
                                            [](int, int) { return 0x102030; });
        auto sprite = lang::adoptRef(new sprite::Sprite);
        sprite->setImage(plate.get());
        auto g = lang::adoptRef(image->getGraphics());
        sprite->drawSprite(*g);
        g->dispose();
        return image;
    }

    // The plate picture is loaded from the resources by that name; the first plate test asserts
    // that it loaded.
    lang::Ref<window::Image> plate = lang::adoptRef(new window::Image(lang::String("+hintbar")));
};

TEST_F(GameTipsPlate, ThePlateFillsThePanelAndTheTextSitsInsideItsInset) {
    ASSERT_TRUE(plate->valid()) << "the shipped hint bar plate";
    // One size is wider and lower than the others and one taller, so the plate is stretched to
    // each panel size.
    for (auto [w, h] : {std::pair{670, 36}, std::pair{267, 46}, std::pair{900, 60}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        auto tips = make(w, h);
        ASSERT_NE(tips->getPlate(), nullptr);
        // The plate is resized to the whole panel.
        EXPECT_EQ(tips->getPlate()->getWidth(), w);
        EXPECT_EQ(tips->getPlate()->getHeight(), h);
        sprite::RichTTYSprite const& text = tips->getTextArea();
        // The text area lies within kPlateInsetX of the left and right edges and kPlateInsetY of
        // the top and bottom.
        EXPECT_GE(text.getX(), GameTips::kPlateInsetX);
        EXPECT_GE(text.getY(), GameTips::kPlateInsetY);
        EXPECT_LE(text.getX() + text.getWidth(), w - GameTips::kPlateInsetX);
        EXPECT_LE(text.getY() + text.getHeight(), h - GameTips::kPlateInsetY);

        // The pixels that the text changes lie inside the inset.
        auto withText = drawn(*tips);
        // The text is drawn, then show(0) is called and the panel drawn again. Pixels that differ
        // between the two pictures are the text's own.
        tips->show(0);
        auto bare = drawn(*tips);
        int changed = 0, outside = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (piece_testing::pixelAt(*withText, x, y) == piece_testing::pixelAt(*bare, x, y))
                    continue;
                ++changed;
                // Counts each changed pixel that falls outside the inset; each side of the
                // comparison is 0 or 1.
                outside += x < GameTips::kPlateInsetX || x >= w - GameTips::kPlateInsetX ||
                           y < GameTips::kPlateInsetY || y >= h - GameTips::kPlateInsetY;
            }
        EXPECT_GT(changed, 100) << "the hint was drawn";
        EXPECT_EQ(outside, 0);

        // The corners are the plate's own, as drawn: not stretched.
        auto source = drawnPlate();
        // c is the plate's slice. Each c by c corner of the panel must equal the matching corner
        // of the unscaled plate: panel pixel (w - c + x, y) equals plate pixel (pw - c + x, y).
        // The plate is stretched only between its corners.
        int const pw = plate->getWidth(), ph = plate->getHeight(), c = GameTips::kPlateSlice;
        for (int y = 0; y < c; ++y)
            for (int x = 0; x < c; ++x) {
                using piece_testing::pixelAt;
                ASSERT_EQ(pixelAt(*bare, x, y), pixelAt(*source, x, y)) << x << "," << y;
                ASSERT_EQ(pixelAt(*bare, w - c + x, y), pixelAt(*source, pw - c + x, y));
                ASSERT_EQ(pixelAt(*bare, x, h - c + y), pixelAt(*source, x, ph - c + y));
                ASSERT_EQ(pixelAt(*bare, w - c + x, h - c + y),
                          pixelAt(*source, pw - c + x, ph - c + y));
            }
    }
}

TEST_F(GameTipsPlate, ALongHintGrowsThePlateUpwardKeepingTheInset) {
    // A 200-pixel width makes the hint wrap, so the text wants f pixels, more than the 36 - 2 *
    // inset - 2 the panel had. The panel grows to f + 2 * inset + 2 with its plate, and the text
    // keeps its inset at top and sides.
    auto tips = make(200, 36);
    int const f = tips->getTextArea().getYDesired();
    ASSERT_GT(f, 36 - 2 * GameTips::kPlateInsetY - 2) << "the hint should not fit one line here";
    EXPECT_EQ(tips->getHeight(), f + 2 * GameTips::kPlateInsetY + 2);
    EXPECT_EQ(tips->getOpenY() + tips->getHeight(), kBottom);
    EXPECT_EQ(tips->getPlate()->getHeight(), tips->getHeight());
    EXPECT_EQ(tips->getTextArea().getY(), GameTips::kPlateInsetY);
    EXPECT_EQ(tips->getTextArea().getHeight(), f + 2);
    EXPECT_EQ(tips->getTextArea().getWidth(), 200 - 2 * GameTips::kPlateInsetX);
}

// ---- keyboard hints, by id whatever their list positions

struct NoKeyboardCase {
    // The name becomes the suffix of each test instance's name.
    char const* name;
    // Ids written with an empty text, which then make no hint.
    std::vector<int> missing;
};

class NoKeyboardTips : public ::testing::TestWithParam<NoKeyboardCase> {};

TEST_P(NoKeyboardTips, DisableExactlyTheKeyboardHints) {
    // Each test writes its own strings file and points a local resource store at it, which the
    // test uses instead of the fixture's shipped strings.
    TempFolder tmp;
    std::string strings;
    for (int id = 50000; id < 50016; ++id) {
        bool const missing = std::find(GetParam().missing.begin(), GetParam().missing.end(), id) !=
                             GetParam().missing.end();
        // One line per id, a tab, then "Hint <id>" or nothing for a missing id.
        strings += std::to_string(id) + "\t" + (missing ? "" : "Hint " + std::to_string(id)) + "\n";
    }
    tmp.write("strings.txt", strings);
    ScopedResourceStore store(tmp.path().string());
    lang::setResourceDLL("Jigsaw.dll");
    auto clock = lang::adoptRef(new ManualClock);
    auto tips = lang::adoptRef(new GameTips(50000, 16, clock.get()));
    // Empty strings are left out of the list, so missing ids shift the positions of every hint
    // after them.
    EXPECT_EQ(tips->getTipCount(), 16 - int(GetParam().missing.size()));
    tips->noKeyboardTips();
    // The keyboard hints are named by id. noKeyboardTips must disable these and no others,
    // whatever positions the missing ids leave them at.
    std::vector<int> const keyboard = {50001, 50004, 50008, 50009, 50010, 50012};
    for (int id = 50000; id < 50016; ++id) {
        bool const missing = std::find(GetParam().missing.begin(), GetParam().missing.end(), id) !=
                             GetParam().missing.end();
        bool const isKeyboard = std::find(keyboard.begin(), keyboard.end(), id) != keyboard.end();
        // An id is enabled only if it has text and is not a keyboard hint. Missing ids answer a
        // count of -1, as ids outside the list do.
        EXPECT_EQ(tips->GetEnabled(id), !missing && !isKeyboard) << id;
        EXPECT_EQ(tips->GetCount(id), missing ? -1 : 0) << id;
    }
}

// Each instance takes its case's name as its test name.
INSTANTIATE_TEST_SUITE_P(Lists, NoKeyboardTips,
                         ::testing::Values(NoKeyboardCase{"AllPresent", {}},
                                           NoKeyboardCase{"SecondEmpty", {50002}},
                                           NoKeyboardCase{"FirstAndFourthEmpty", {50000, 50003}}),
                         [](auto const& row) { return std::string(row.param.name); });

} // namespace
