#include "game/ExitDialog.h"

#include "core/IntArray.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ButtonSprite.h"
#include "window/ImageArray.h"

namespace jigsaw {

ExitDialog::ExitDialog(JigsawCanvas* canvas, window::ImageArray& images, lang::IntArray& ints)
    : SmallPanel(canvas) {
    int const a = ints[153], b = ints[154];
    addPanel(images[85]);
    addPicture(images[84], a, b);
    caption = addCaption(images[72], 4, 0, a + ints[147], b + ints[148]);
    saveQuitButton = lang::adoptRef(new sprite::ButtonSprite(images[88], 1, 4, 1, 0, -1, -1, -1));
    saveQuitButton->setPosition(a + ints[151], b + ints[152]);
    saveQuitButton->enable(1);
    add(saveQuitButton.get());
    cancelButton = addButton(images[89], a + ints[149], b + ints[150]);
    answer(*saveQuitButton, kExitSaveQuit);
    answer(*cancelButton, kExitCancel);
    FancyContainer::show(0);
}

ExitDialog::~ExitDialog() = default;

void ExitDialog::shown() {
    cancelButton->setState(sprite::ButtonSprite::kButtonNormal);
}

void ExitDialog::setPuzzleOpen(bool open) {
    caption->setFrame(open ? 0 : 1);
    int const first = open ? 0 : 2;
    saveQuitButton->configStates(first + 1, first, -1, -1, -1, -2, -2);
    saveQuitButton->setState(sprite::ButtonSprite::kButtonNormal);
}

} // namespace jigsaw
