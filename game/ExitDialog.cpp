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
    saveQuitButton = addButton(images[88], a + ints[151], b + ints[152]);
    cancelButton = addButton(images[89], a + ints[149], b + ints[150]);
    answer(*saveQuitButton, kExitSaveQuit);
    answer(*cancelButton, kExitCancel);
    FancyContainer::show(0);
}

ExitDialog::~ExitDialog() = default;

void ExitDialog::shown() {
    cancelButton->setState(sprite::ButtonSprite::kButtonNormal);
}

} // namespace jigsaw
