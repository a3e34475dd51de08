// The options panel over the shipped data file: the volume knob, the colour and pattern
// squares, the hints mark, and stored choices without a square.

#include "game/OptionsDialog.h"
#include "game/GameTips.h"
#include "sprite/ButtonSprite.h"
#include "sprite/TextSprite.h"
#include "tests/game/PanelTesting.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <regex>
#include <string>

using jigsaw::OptionsDialog;

namespace {

// A y five pixels below the knob's top, so presses along the track fall at the knob's height.
int knobY(OptionsDialog& panel) {
    return panel.getKnob().getY() + 5;
}

class OptionsTest : public ::testing::Test {
protected:
    OptionsTest() { data.giveSounds(1024, 768); }

    // Builds and shows a panel for the memory user, the canvas and the sample clip, using the
    // given ints or else the shipped ones.
    lang::Ref<OptionsDialog> make(lang::IntArray* ints = nullptr) {
        auto panel = lang::adoptRef(new OptionsDialog(user.get(), data.canvas.get(), *data.images,
                                                      ints ? *ints : *data.ints, sample.get()));
        panel->show(1);
        return panel;
    }
    // A press, move or release at a point of the panel.
    static lang::Ref<window::Event> at(OptionsDialog& panel, int px, int py, int id = 1) {
        return panel_testing::press(panel.getX() + px, panel.getY() + py, id);
    }

    panel_testing::ShippedData data;
    lang::Ref<panel_testing::MemoryUser> user = lang::adoptRef(new panel_testing::MemoryUser);
    lang::Ref<panel_testing::CountingClip> sample = lang::adoptRef(new panel_testing::CountingClip);
};

// The shipped data gives knob positions from x 100 to x 300 and a knob 20 pixels wide.
TEST_F(OptionsTest, TheShippedTrackRunsFromOneHundredToThreeHundred) {
    auto panel = make();
    EXPECT_EQ(panel->getTrackLeft(), 100);
    EXPECT_EQ(panel->getTrackRight(), 300);
    EXPECT_EQ(panel->getKnob().getWidth(), 20);
}

// The label text must be three groups of digits joined by dots.
TEST_F(OptionsTest, TheVersionReadsAsOneVersionNumber) {
    auto panel = make();
    std::string version(static_cast<char const*>(panel->getVersionLabel().getText()));
    EXPECT_TRUE(std::regex_match(version, std::regex(R"(\d+\.\d+\.\d+)"))) << version;
}

// Each row stores a VOLUMEFX value, acts on a fresh panel, and checks the knob's x and the volume
// written. For example, a press at 200 centres the 20-pixel knob at x 190, which is 90 of the
// 200-pixel range and 114.75 of 255; the row expects this as 115.
TEST_F(OptionsTest, TheKnobReadsBackWhatItShows) {
    struct Row {
        char const* what;
        int stored;
        std::function<void(OptionsTest&, OptionsDialog&)> act;
        int knob;
        int volume; // -1: not written
    };
    // A press on the track answers 0, not a menu code.
    auto pressAt = [](int px) {
        return [px](OptionsTest&, OptionsDialog& p) {
            EXPECT_EQ(p.mouseDown(*at(p, px, knobY(p))), 0);
        };
    };
    // The drag grabs the knob, moves with event id 4 and releases with id 3. The move must report
    // true, and the drag is clamped at each end of the track.
    auto dragTo = [](int grab, int to) {
        return [grab, to](OptionsTest&, OptionsDialog& p) {
            p.mouseDown(*at(p, grab, knobY(p)));
            EXPECT_TRUE(p.mouseMove(*at(p, to, knobY(p), 4)));
            p.mouseUp(*at(p, to, knobY(p), 3));
        };
    };
    auto nothing = [](OptionsTest&, OptionsDialog&) {};
    Row const rows[] = {
        {"full volume", 255, nothing, 300, -1},
        {"silence", 0, nothing, 100, -1},
        {"press in the middle", 255, pressAt(200), 190, 115},
        {"press on the knob at the right end", 255, pressAt(315), 300, 255},
        {"drag past the right end", 0, dragTo(105, 1000), 300, 255},
        {"drag past the left end", 255, dragTo(305, -500), 100, 0},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        // The stored value and the write log are reset for each row. A written volume must survive
        // a reopening, while rows with -1 check that opening and showing the panel alone writes
        // nothing.
        user->ints = {{"VOLUMEFX", row.stored}};
        user->writes.clear();
        auto panel = make();
        row.act(*this, *panel);
        EXPECT_EQ(panel->getKnob().getX(), row.knob);
        if (row.volume >= 0) {
            EXPECT_EQ(user->ints["VOLUMEFX"], row.volume);
            auto reopened = make();
            EXPECT_EQ(reopened->getKnob().getX(), row.knob) << "the knob moved on reopening";
        } else {
            EXPECT_EQ(user->writes.count("VOLUMEFX"), 0u);
        }
    }
}

TEST_F(OptionsTest, ColourSquaresHitOnTheirRightAndBottomEdgesAndFollowTheColumns) {
    auto panel = make();
    // A square hits from its left edge through left + size inclusive, which is size + 1 pixels,
    // and misses one pixel outside on either side.
    int const size = (*data.ints)[53];
    int const left = panel->squareX(1), top = panel->squareY(1);
    EXPECT_EQ(panel->colorSquare(left, top), 1);
    EXPECT_EQ(panel->colorSquare(left + size, top + size), 1);
    EXPECT_EQ(panel->colorSquare(left + size + 1, top), 0);
    EXPECT_EQ(panel->colorSquare(left - 1, top), 0);

    // With ints[50] set to 3 in a copy of the shipped ints, square 4 wraps to the first column of
    // the next row, ints[52] lower.
    auto threeColumns = data.firstInts((*data.ints).length());
    (*threeColumns)[50] = 3;
    auto narrow = make(threeColumns.get());
    EXPECT_EQ(narrow->squareX(4), narrow->squareX(1));
    EXPECT_EQ(narrow->squareY(4), narrow->squareY(1) + (*data.ints)[52]);
    EXPECT_EQ(narrow->colorSquare(narrow->squareX(4) + 1, narrow->squareY(4) + 1), 4);

    int const clicks = data.clicks();
    // Pressing square 4 answers 4, plays one click, and centres the colour marker on that square.
    EXPECT_EQ(narrow->mouseDown(*at(*narrow, narrow->squareX(4) + 1, narrow->squareY(4) + 1)), 4);
    EXPECT_EQ(data.clicks(), clicks + 1);
    sprite::Sprite& marker = narrow->getColorMarker();
    EXPECT_TRUE(marker.visible());
    EXPECT_EQ(marker.getX() + marker.getWidth() / 2, narrow->squareX(4) + size / 2);
    EXPECT_EQ(marker.getY() + marker.getHeight() / 2, narrow->squareY(4) + size / 2);
}

TEST_F(OptionsTest, APressOnThePatternSquaresAnswersMinusTheirNumber) {
    auto panel = make();
    int const size = (*data.ints)[57];
    // Pattern presses answer minus the pattern's number and also hit on the right edge, at x +
    // size. A point outside the panel answers 0.
    EXPECT_EQ(panel->mouseDown(*at(*panel, panel->getPatternX(2) + size, panel->getPatternY(2))),
              -2);
    sprite::Sprite& marker = panel->getPatternMarker();
    EXPECT_EQ(marker.getX() + marker.getWidth() / 2, panel->getPatternX(2) + size / 2);
    EXPECT_EQ(panel->mouseDown(*at(*panel, -10, -10)), 0);
}

TEST_F(OptionsTest, TheHintsChoiceIsAppliedAndWrittenOnlyByTheCloseButton) {
    auto tips = lang::adoptRef(new jigsaw::GameTips(50000, 16));
    data.canvas->tips = tips.get();
    auto panel = make();
    ASSERT_NE(panel->getHintsMark(), nullptr);
    EXPECT_TRUE(panel->getHintsOn());
    EXPECT_TRUE(panel->getHintsMark()->visible());
    sprite::Sprite& mark = *panel->getHintsMark();
    // Pressing the mark hides it but leaves the tips on until the close button is pressed. A
    // second press restores the mark and still writes nothing.
    panel->mouseDown(*at(*panel, mark.getX() + 1, mark.getY() + 1));
    EXPECT_FALSE(panel->getHintsMark()->visible());
    EXPECT_TRUE(tips->getUseTips()) << "applied before the close button";
    panel->mouseDown(*at(*panel, mark.getX() + 1, mark.getY() + 1));
    EXPECT_EQ(user->writes.count("SHOWTIPS"), 0u);

    sprite::ButtonSprite& close = panel->getCloseButton();
    // The close button writes SHOWTIPS exactly once and applies it to the tips. Turning the mark
    // off and closing again stores 0 and turns the tips off.
    EXPECT_EQ(panel->mouseDown(*at(*panel, close.getX() + 1, close.getY() + 1)),
              OptionsDialog::kOptionsClose);
    EXPECT_EQ(user->writes["SHOWTIPS"], 1);
    EXPECT_EQ(user->ints["SHOWTIPS"], 1);
    EXPECT_TRUE(tips->getUseTips());

    panel->mouseDown(*at(*panel, mark.getX() + 1, mark.getY() + 1));
    panel->mouseDown(*at(*panel, close.getX() + 1, close.getY() + 1));
    EXPECT_EQ(user->ints["SHOWTIPS"], 0);
    EXPECT_FALSE(tips->getUseTips());
    // The shared canvas stops pointing at tips before this test's reference to it ends.
    data.canvas->tips = nullptr;
}

TEST_F(OptionsTest, StoredChoicesWithoutASquareShowNoMarker) {
    // None of these stored values names a square in the shipped data, so neither marker shows.
    // With nothing stored, the defaults, colour 4 and pattern 1, show both markers.
    for (int stored : {99, 16, 0, -3}) {
        user->ints = {{"BACKGROUND", stored}, {"BACKGROUNDPATTERN", stored}};
        auto panel = make();
        EXPECT_FALSE(panel->getColorMarker().visible()) << stored;
        EXPECT_FALSE(panel->getPatternMarker().visible()) << stored;
    }
    user->ints = {};
    auto panel = make();
    EXPECT_TRUE(panel->getColorMarker().visible()) << "the default colour 4";
    EXPECT_TRUE(panel->getPatternMarker().visible()) << "the default pattern 1";
}

TEST_F(OptionsTest, GridsWithoutColumnsOrRowsAndTooManyPatternsAreSafe) {
    // The ints are changed to zero columns and 40 patterns, then to a negative ints[49], then to
    // INT_MAX in both. Each panel is still built, and colorSquare answers 0.
    auto odd = data.firstInts((*data.ints).length());
    (*odd)[50] = 0;
    (*odd)[56] = 40;
    auto panel = make(odd.get());
    EXPECT_EQ(panel->colorSquare(panel->getWidth() / 2, panel->getHeight() / 2), 0);
    EXPECT_FALSE(panel->getColorMarker().visible());
    (*odd)[49] = -2;
    (*odd)[50] = 5;
    auto negative = make(odd.get());
    EXPECT_EQ(negative->colorSquare(negative->squareX(1), 0), 0);
    // A data file's count beyond any grid: the squares' count neither overflows nor makes a
    // search of billions of squares.
    (*odd)[49] = INT_MAX;
    (*odd)[50] = INT_MAX;
    auto huge = make(odd.get());
    EXPECT_EQ(huge->colorSquare(-1, -1), 0);
}

} // namespace
