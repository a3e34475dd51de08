/*
 * Builds the panel for a puzzle with a game in progress from indexed images and layout integers,
 * and ties each button to its answer code. setPackChanged swaps the heading for the changed-pack
 * words and takes the resume button away. shown gives the buttons their normal look each time the
 * panel appears, except for resume while the pack has changed.
 */
#include "game/RestartDialog.h"

#include "core/IntArray.h"
#include "core/PlatformIndependent.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ButtonSprite.h"
#include "sprite/TextSprite.h"
#include "window/Color.h"
#include "window/Font.h"
#include "window/FontMetrics.h"
#include "window/ImageArray.h"

namespace jigsaw {

RestartDialog::RestartDialog(JigsawCanvas* canvas, window::ImageArray& images, lang::IntArray& ints)
    : SmallPanel(canvas, Place::kBottomEdge) {
    addPanel(images[57]);
    heading = addCaption(images[68], 2, 1, ints[26], ints[27]);
    // The words take the heading's own position, so the heading's height is needed to line them up
    // with it.
    addPackChangedText(ints[26], ints[27], heading->getHeight());
    resumeButton = addButton(images[69], ints[38], ints[39]);
    newGameButton = addButton(images[70], ints[40], ints[41]);
    backButton = addButton(images[71], ints[42], ints[43]);
    // Where new game and resume overlap, new game answers.
    answer(*newGameButton, kRestartNewGame);
    answer(*resumeButton, kRestartResume);
    answer(*backButton, kRestartBack);
}

RestartDialog::~RestartDialog() = default;

// The words stand where the question does, at its left and on its line, bold as it is.
void RestartDialog::addPackChangedText(int x, int y, int lineHeight) {
    auto font = lang::adoptRef(
        new window::Font(platform_independent::FontName(), window::Font::kBold, 18, 0, 0, 0));
    auto metrics = lang::adoptRef(font->getFontMetrics());
    packChanged = lang::adoptRef(
        new sprite::TextSprite(font.get(), window::Color::white, window::Color::black, 1, 0));
    packChanged->setText(kPackChangedText);
    // Two pixels right of the heading and half the summed heights down: a 30-pixel heading and a
    // 22-pixel font give y + 26.
    packChanged->setPosition(x + 2, y + (lineHeight + metrics->getHeight()) / 2);
    // Hidden until setPackChanged(true).
    packChanged->show(0);
    add(packChanged.get());
}

void RestartDialog::setPackChanged(bool changed) {
    packHasChanged = changed;
    // The heading and the words take turns. Resume is both hidden and disabled, so it can neither
    // be seen nor answer.
    heading->show(changed ? 0 : 1);
    packChanged->show(changed ? 1 : 0);
    resumeButton->show(changed ? 0 : 1);
    resumeButton->enable(changed ? 0 : 1);
}

void RestartDialog::shown() {
    for (sprite::ButtonSprite* b : {resumeButton.get(), newGameButton.get(), backButton.get()})
        if (b != resumeButton.get() || !packHasChanged)
            b->setState(sprite::ButtonSprite::kButtonNormal);
}

} // namespace jigsaw
