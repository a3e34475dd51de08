// The restart, exit, information and completed panels and the saving notice over the shipped
// data file: the codes of a press, the click, their places on the canvas, the desktop-picture
// button's rule and the notice's progress.

#include "game/CompletedDialog.h"
#include "game/ExitDialog.h"
#include "game/InfoDialog.h"
#include "game/RestartDialog.h"
#include "game/SavingNotice.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ButtonSprite.h"
#include "sprite/RichTTYSprite.h"
#include "tests/game/PanelTesting.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace jigsaw;

namespace {

// Each test gets the shipped images, integers and canvas from ShippedData. giveSounds is called
// with 1024 and 768 before any panel is built, and the tests read clicks() to count the click
// sound.
class SmallPanels : public ::testing::Test {
protected:
    SmallPanels() { data.giveSounds(1024, 768); }

    // Takes a point relative to the panel's top-left corner and turns it into canvas coordinates
    // by adding the panel's position.
    static lang::Ref<window::Event> at(sprite::Sprite& panel, int px, int py, int id = 1) {
        return panel_testing::press(panel.getX() + px, panel.getY() + py, id);
    }
    // Presses one pixel inside a child's top-left corner; the child's position is relative to the
    // panel.
    static lang::Ref<window::Event> on(sprite::Sprite& panel, sprite::Sprite& child) {
        return at(panel, child.getX() + 1, child.getY() + 1);
    }

    panel_testing::ShippedData data;
};

// Once shown, the panel sits at (212, 568) and is 600 x 200. Each press on a button answers that
// button's code and counts one click.
TEST_F(SmallPanels, RestartPanelAnswersNewGameWhereItOverlapsResume) {
    auto panel = lang::adoptRef(new RestartDialog(data.canvas.get(), *data.images, *data.ints));
    panel->show(1);
    EXPECT_EQ(panel->getX(), 212);
    EXPECT_EQ(panel->getY(), 568);
    EXPECT_EQ(panel->getWidth(), 600);
    EXPECT_EQ(panel->getHeight(), 200);

    int clicks = data.clicks();
    EXPECT_EQ(panel->mouseDown(*on(*panel, panel->getResumeButton())),
              RestartDialog::kRestartResume);
    EXPECT_EQ(panel->mouseDown(*on(*panel, panel->getNewGameButton())),
              RestartDialog::kRestartNewGame);
    EXPECT_EQ(panel->mouseDown(*on(*panel, panel->getBackButton())), RestartDialog::kRestartBack);
    EXPECT_EQ(data.clicks(), clicks + 3);
    // Where new game and resume overlap, new game wins.
    panel->getNewGameButton().setPosition(panel->getResumeButton().getX() + 5,
                                          panel->getResumeButton().getY() + 5);
    EXPECT_EQ(panel->mouseDown(*on(*panel, panel->getNewGameButton())),
              RestartDialog::kRestartNewGame);
    clicks = data.clicks();
    // A press on empty panel space answers 0 and makes no click.
    EXPECT_EQ(panel->mouseDown(*at(*panel, 1, 1)), 0);
    EXPECT_EQ(data.clicks(), clicks);

    // Moving over back gives it hover frame 1 and reports true; moving off restores frame 0 and
    // reports false.
    EXPECT_TRUE(panel->mouseMove(*on(*panel, panel->getBackButton())));
    EXPECT_EQ(panel->getBackButton().getFrame(), 1);
    EXPECT_FALSE(panel->mouseMove(*at(*panel, 1, 1)));
    EXPECT_EQ(panel->getBackButton().getFrame(), 0);
}

TEST_F(SmallPanels, ExitAndInformationPanelsAnswerTheirCodesAndNothingElsewhere) {
    auto exitPanel = lang::adoptRef(new ExitDialog(data.canvas.get(), *data.images, *data.ints));
    auto info = lang::adoptRef(new InfoDialog(data.canvas.get(), *data.images, *data.ints));
    // Neither panel is visible until it is shown.
    EXPECT_FALSE(exitPanel->visible());
    EXPECT_FALSE(info->visible());
    exitPanel->show(1);
    info->show(1);
    EXPECT_EQ(exitPanel->getCaption().getFrame(), 0);
    int const clicks = data.clicks();
    EXPECT_EQ(exitPanel->mouseDown(*on(*exitPanel, exitPanel->getSaveQuitButton())),
              ExitDialog::kExitSaveQuit);
    EXPECT_EQ(exitPanel->mouseDown(*on(*exitPanel, exitPanel->getCancelButton())),
              ExitDialog::kExitCancel);
    EXPECT_EQ(info->mouseDown(*on(*info, info->getOKButton())), InfoDialog::kInfoOK);
    EXPECT_EQ(data.clicks(), clicks + 3);
    // Presses off every button answer 0 and add no clicks.
    EXPECT_EQ(exitPanel->mouseDown(*at(*exitPanel, 1, 1)), 0);
    EXPECT_EQ(info->mouseDown(*at(*info, 1, 1)), 0);
    EXPECT_EQ(data.clicks(), clicks + 3);
}

// The exit panel's looks for each question: over a puzzle that is kept, over one that is not,
// and from the gallery. A data file without the unkept question's picture asks to save and quit
// in its place. Each is asked after another, so that no look is one left over; the button
// answers the same code whatever the question.
TEST_F(SmallPanels, TheExitPanelShowsTheQuestionItAsks) {
    using Q = ExitDialog::Question;
    // One question per row: the images the data holds, the question asked and the one the panel
    // reports, the caption's frame, whether the unkept caption shows, and the button's frame.
    struct Row {
        char const* what;
        int images;
        Q ask, asked;
        int captionFrame; // -1: hidden
        bool unkeptCaption;
        int buttonFrame; // normal look: "Save and quit" 0, "Quit" 2
    } const rows[] = {
        {"save and quit", 98, Q::kSaveAndQuit, Q::kSaveAndQuit, 0, false, 0},
        {"quit, not kept", 98, Q::kQuitUnkept, Q::kQuitUnkept, -1, true, 2},
        {"quit from the gallery", 98, Q::kQuit, Q::kQuit, 1, false, 2},
        {"not kept, without its picture", 97, Q::kQuitUnkept, Q::kSaveAndQuit, 0, false, 0},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        // Builds the panel from only the first row.images images. With 97, the unkept caption's
        // picture is missing and getUnkeptCaption is null.
        auto images = data.firstImages(row.images);
        auto panel = lang::adoptRef(new ExitDialog(data.canvas.get(), *images, *data.ints));
        EXPECT_EQ(panel->getUnkeptCaption() != nullptr,
                  row.images > ExitDialog::kUnkeptCaptionImage);
        panel->show(1);
        // Asks a different question first, so any look left over from it would fail the checks on
        // the real question.
        panel->ask(row.ask == Q::kQuitUnkept ? Q::kQuit : Q::kQuitUnkept);
        panel->ask(row.ask);
        EXPECT_EQ(panel->asked(), row.asked);
        EXPECT_EQ(panel->getCaption().visible(), row.captionFrame >= 0);
        if (row.captionFrame >= 0) {
            EXPECT_EQ(panel->getCaption().getFrame(), row.captionFrame);
        }
        // Present only when the data holds its picture. It is shown only for the unkept question,
        // in the caption's place.
        if (sprite::Sprite* unkept = panel->getUnkeptCaption()) {
            EXPECT_EQ(unkept->visible(), row.unkeptCaption);
            EXPECT_EQ(unkept->getX(), panel->getCaption().getX()) << "in the caption's place";
            EXPECT_EQ(unkept->getY(), panel->getCaption().getY());
        }
        EXPECT_EQ(panel->getSaveQuitButton().getFrame(), row.buttonFrame);
        EXPECT_EQ(panel->mouseDown(*on(*panel, panel->getSaveQuitButton())),
                  ExitDialog::kExitSaveQuit);
    }
}

// Every character held by the text area, lines joined by a space.
std::string textOf(sprite::RichTTYSprite& area) {
    // Takes each line's character codes from their low byte up to the first zero and skips empty
    // lines. Formatting marks such as `b are not stored as characters, as the setText test shows.
    std::string out;
    for (int i = 0; i < area.getLineCount(); ++i) {
        lang::IntArray* line = area.lineAt(i);
        std::string text;
        for (int c = 0; line && c < line->length() && ((*line)[c] & 0xFF) != 0; ++c)
            text += char((*line)[c] & 0xFF);
        if (!text.empty())
            out += (out.empty() ? "" : " ") + text;
    }
    return out;
}

TEST_F(SmallPanels, SetTextKeepsOnlyTheLastText) {
    auto info = lang::adoptRef(new InfoDialog(data.canvas.get(), *data.images, *data.ints));
    info->setText("A first text");
    EXPECT_EQ(textOf(info->getTextArea()), "A first text");
    // The second text replaces the first entirely, and its `b marks do not appear as characters.
    info->setText("`bSecond`/b");
    EXPECT_EQ(textOf(info->getTextArea()), "Second");
    // The text area is 60 pixels narrower than image 84.
    EXPECT_EQ(info->getTextArea().getWidth(), (*data.images)[84]->getWidth() - 60);
}

// ---- the completed panel

TEST_F(SmallPanels, CompletedPanelPlacesOKForThePackAndTheDataFile) {
    // Integers 135 and 136 are OK's base place, and each row names the integers added to them.
    int const a = (*data.ints)[135], b = (*data.ints)[136];
    struct Row {
        char const* what;
        int images;
        int ints;
        bool allowed;
        bool button;
        int okX, okY; // integer indices of OK's offsets
    };
    // Integers 163 and 164 are used only when the picture is allowed and the data holds 167
    // integers; otherwise 137 and 138 are used. The picture button exists only with 97 images and
    // 167 integers.
    Row const rows[] = {
        {"full data, not allowed", 97, 167, false, true, 137, 138},
        {"full data, allowed", 97, 167, true, true, 163, 164},
        {"96 images, not allowed", 96, 167, false, false, 137, 138},
        {"96 images, allowed", 96, 167, true, false, 163, 164},
        {"166 integers, allowed", 97, 166, true, false, 137, 138},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        auto images = data.firstImages(row.images);
        auto ints = data.firstInts(row.ints);
        data.canvas->pictureAllowed = row.allowed;
        auto panel = lang::adoptRef(new CompletedDialog(data.canvas.get(), *images, *ints));
        panel->show(1);
        EXPECT_EQ(panel->getPictureButton() != nullptr, row.button);
        EXPECT_EQ(panel->getOKButton().getX(), a + (*data.ints)[row.okX]);
        EXPECT_EQ(panel->getOKButton().getY(), b + (*data.ints)[row.okY]);
        // An existing picture button is shown and enabled only when the canvas allows a desktop
        // picture.
        if (auto* button = panel->getPictureButton()) {
            EXPECT_EQ(button->visible(), row.allowed);
            EXPECT_EQ(button->enabled(), row.allowed);
        }
    }
    data.canvas->pictureAllowed = false;
}

TEST_F(SmallPanels, CompletedPanelCodesAndADisabledPictureButton) {
    data.canvas->pictureAllowed = true;
    auto panel = lang::adoptRef(new CompletedDialog(data.canvas.get(), *data.images, *data.ints));
    panel->show(1);
    ASSERT_NE(panel->getPictureButton(), nullptr);
    sprite::ButtonSprite& button = *panel->getPictureButton();
    int const clicks = data.clicks();
    EXPECT_EQ(panel->mouseDown(*on(*panel, panel->getOKButton())), CompletedDialog::kCompletedOK);
    EXPECT_EQ(panel->mouseDown(*on(*panel, button)), CompletedDialog::kCompletedDesktopPicture);
    EXPECT_EQ(data.clicks(), clicks + 2);
    // A disabled button swallows the press: it answers 0 and makes no click.
    button.enable(0);
    EXPECT_EQ(panel->mouseDown(*on(*panel, button)), 0);
    EXPECT_EQ(data.clicks(), clicks + 2);
    data.canvas->pictureAllowed = false;
}

// Over 40 frames, animation 1 must reach its last frame, kAnimationFrames - 1, and still be within
// range at the end, so it wraps instead of stopping.
TEST_F(SmallPanels, CompletedAnimationsLoopOverSeventeenFrames) {
    auto panel = lang::adoptRef(new CompletedDialog(data.canvas.get(), *data.images, *data.ints));
    panel->show(1);
    std::vector<int> frames;
    for (int tick = 0; tick < 40; ++tick) {
        panel_testing::step(*panel);
        frames.push_back(panel->getAnimation(1).getFrame());
    }
    int highest = 0;
    for (int f : frames)
        highest = std::max(highest, f);
    EXPECT_EQ(highest, CompletedDialog::kAnimationFrames - 1);
    EXPECT_LT(frames.back(), CompletedDialog::kAnimationFrames) << "the animation loops";
    EXPECT_TRUE(panel->getAnimation(2).Animating());
}

// ---- the saving notice

TEST_F(SmallPanels, SavingNoticeClimbsFiveAFrameAndHandsOverOnceFinished) {
    // With the board's percent at 101, the notice climbs 5 per frame to 100. It calls savingDone
    // only on frame 21, then goes idle and hidden, and later frames never call it again.
    auto notice = lang::adoptRef(new SavingNotice(data.canvas.get(), *data.images, *data.ints));
    int const full = notice->getBar().getWidth();
    data.canvas->percent = 101;
    notice->start();
    for (int frame = 1; frame <= 20; ++frame) {
        EXPECT_TRUE(panel_testing::step(*notice));
        EXPECT_EQ(notice->getProgress(), 5 * frame);
        util::RectangleNM* clip = notice->getBar().getClip();
        ASSERT_NE(clip, nullptr);
        // The clip grows in proportion: a 200-pixel bar at frame 3 is clipped to 200 * 15 / 100 =
        // 30.
        EXPECT_EQ(clip->width, full * 5 * frame / 100);
        clip->release();
        EXPECT_EQ(data.canvas->savingDoneCalls, 0);
    }
    EXPECT_TRUE(panel_testing::step(*notice));
    EXPECT_EQ(data.canvas->savingDoneCalls, 1);
    EXPECT_EQ(notice->getProgress(), SavingNotice::kIdle);
    EXPECT_FALSE(notice->visible());
    panel_testing::step(*notice);
    EXPECT_EQ(data.canvas->savingDoneCalls, 1);
}

// The notice stops at the board's 40 percent instead of passing it, and stays visible while it
// waits.
TEST_F(SmallPanels, SavingNoticeWaitsForTheBoardsProgress) {
    auto notice = lang::adoptRef(new SavingNotice(data.canvas.get(), *data.images, *data.ints));
    data.canvas->percent = 40;
    notice->start();
    for (int frame = 0; frame < 12; ++frame)
        panel_testing::step(*notice);
    EXPECT_EQ(notice->getProgress(), 40);
    EXPECT_TRUE(notice->visible());
}

// Puts a 200-pixel bar in image 74. Six frames reach 30, the seventh stops at 33, and the bar is
// 200 * 33 / 100 = 66 wide.
TEST_F(SmallPanels, ABarOfTwoHundredPixelsAtAThirdShowsSixtySix) {
    auto images = data.firstImages(97);
    auto bar = lang::adoptRef(new window::Image(200, 16, 1, 1));
    (*images)[74] = bar.get();
    auto notice = lang::adoptRef(new SavingNotice(data.canvas.get(), *images, *data.ints));
    data.canvas->percent = 33;
    notice->start();
    for (int frame = 0; frame < 7; ++frame)
        panel_testing::step(*notice);
    ASSERT_EQ(notice->getProgress(), 33);
    EXPECT_EQ(notice->getBar().getBounding()->width, 66);
}

// A board whose savingDone throws: the notice is idle before it calls it.
class ThrowingCanvas : public panel_testing::ShippedData::Canvas {
public:
    // Counts the call before throwing, so the test can tell how often savingDone ran.
    void savingDone() override {
        ++savingDoneCalls;
        throw std::runtime_error("save failed");
    }
};

// The notice must already be idle when savingDone throws, so the 29 frames after the failure make
// no further call.
TEST_F(SmallPanels, AFailingSavingDoneIsNotRepeatedEveryFrame) {
    auto canvas = lang::adoptRef(new ThrowingCanvas);
    canvas->percent = 101;
    auto notice = lang::adoptRef(new SavingNotice(canvas.get(), *data.images, *data.ints));
    notice->start();
    for (int frame = 0; frame < 30; ++frame) {
        try {
            panel_testing::step(*notice);
        } catch (std::runtime_error const&) {
        }
    }
    EXPECT_EQ(canvas->savingDoneCalls, 1);
    EXPECT_EQ(notice->getProgress(), SavingNotice::kIdle);
}

} // namespace
