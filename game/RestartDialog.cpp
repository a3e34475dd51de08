#include "game/RestartDialog.h"

#include "core/IntArray.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ButtonSprite.h"
#include "window/ImageArray.h"

namespace jigsaw {

RestartDialog::RestartDialog(JigsawCanvas* canvas, window::ImageArray& images, lang::IntArray& ints)
    : SmallPanel(canvas, Place::kBottomEdge) {
    addPanel(images[57]);
    addCaption(images[68], 2, 1, ints[26], ints[27]);
    resumeButton = addButton(images[69], ints[38], ints[39]);
    newGameButton = addButton(images[70], ints[40], ints[41]);
    backButton = addButton(images[71], ints[42], ints[43]);
    // Where new game and resume overlap, new game answers.
    answer(*newGameButton, kRestartNewGame);
    answer(*resumeButton, kRestartResume);
    answer(*backButton, kRestartBack);
}

RestartDialog::~RestartDialog() = default;

void RestartDialog::shown() {
    for (sprite::ButtonSprite* b : {resumeButton.get(), newGameButton.get(), backButton.get()})
        b->setState(sprite::ButtonSprite::kButtonNormal);
}

} // namespace jigsaw
