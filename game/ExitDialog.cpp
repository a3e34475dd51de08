#include "game/ExitDialog.h"

#include "core/IntArray.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ButtonSprite.h"
#include "window/ImageArray.h"

namespace jigsaw {

namespace {

using sprite::ButtonSprite;

// Over a puzzle the panel speaks of saving it, from the gallery only of quitting: the caption's
// look for each, and where each pair of looks (normal, then hover) of the save-and-quit button
// begins on its sheet. A puzzle that will not be kept has a caption of its own and the looks of
// Quit.
constexpr int kCaptionSaveQuit = 0;
constexpr int kCaptionQuit = 1;
constexpr int kSaveQuitLooks = 0;
constexpr int kQuitLooks = 2;

} // namespace

ExitDialog::ExitDialog(JigsawCanvas* canvas, window::ImageArray& images, lang::IntArray& ints)
    : SmallPanel(canvas) {
    int const a = ints[153], b = ints[154];
    addPanel(images[85]);
    addPicture(images[84], a, b);
    caption = addCaption(images[72], 4, 0, a + ints[147], b + ints[148]);
    saveQuitButton = lang::adoptRef(new ButtonSprite(images[88], 1, 4, kSaveQuitLooks + 1,
                                                     kSaveQuitLooks, ButtonSprite::kNoLook,
                                                     ButtonSprite::kNoLook, ButtonSprite::kNoLook));
    saveQuitButton->setPosition(a + ints[151], b + ints[152]);
    saveQuitButton->enable(1);
    add(saveQuitButton.get());
    cancelButton = addButton(images[89], a + ints[149], b + ints[150]);
    answer(*saveQuitButton, kExitSaveQuit);
    answer(*cancelButton, kExitCancel);
    addUnkeptCaption(images);
    FancyContainer::show(0);
}

void ExitDialog::addUnkeptCaption(window::ImageArray& images) {
    if (images.length() <= kUnkeptCaptionImage)
        return;
    unkeptCaption = addPicture(images[kUnkeptCaptionImage], caption->getX(), caption->getY());
    unkeptCaption->show(0);
}

ExitDialog::~ExitDialog() = default;

void ExitDialog::shown() {
    cancelButton->setState(ButtonSprite::kButtonNormal);
}

void ExitDialog::ask(Question asking) {
    if (asking == Question::kQuitUnkept && !unkeptCaption)
        asking = Question::kSaveAndQuit;
    question = asking;
    bool const unkept = asking == Question::kQuitUnkept;
    caption->setFrame(asking == Question::kQuit ? kCaptionQuit : kCaptionSaveQuit);
    caption->show(unkept ? 0 : 1);
    if (unkeptCaption)
        unkeptCaption->show(unkept ? 1 : 0);
    int const normal = asking == Question::kSaveAndQuit ? kSaveQuitLooks : kQuitLooks;
    saveQuitButton->configStates(normal + 1, normal, ButtonSprite::kNoLook, ButtonSprite::kNoLook,
                                 ButtonSprite::kNoLook, ButtonSprite::kHoverLook,
                                 ButtonSprite::kHoverLook);
    saveQuitButton->setState(ButtonSprite::kButtonNormal);
}

} // namespace jigsaw
