/*
 * Builds the completion panel from the shared image and integer lists. Integers 135 and 136 give
 * the panel origin, and every other position is an offset from it. The constructor makes both
 * animations, OK and, only when both lists are long enough, the picture button, then starts
 * hidden. shown starts the animations, and show(0) stops them. Each showing asks the canvas
 * whether desktop pictures are allowed and moves the buttons accordingly.
 */
#include "game/CompletedDialog.h"

#include "core/IntArray.h"
#include "game/JigsawCanvas.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ButtonSprite.h"
#include "window/ImageArray.h"

namespace jigsaw {

CompletedDialog::CompletedDialog(JigsawCanvas* canvas, window::ImageArray& images,
                                 lang::IntArray& list)
    : SmallPanel(canvas), ints(&list) {
    // a and b are the panel's origin. The button positions are added to them, while the animations
    // use integers 139 to 142 as they stand.
    int const a = list[135], b = list[136];
    addPanel(images[85]);
    addPicture(images[84], a, b);
    addCaption(images[72], 3, 2, a, b);
    animation1 = lang::adoptRef(new sprite::AnimateSprite(images[91], 1, kAnimationFrames));
    animation1->setPosition(list[139], list[140]);
    add(animation1.get());
    animation2 = lang::adoptRef(new sprite::AnimateSprite(images[92], 1, kAnimationFrames));
    animation2->setPosition(list[141], list[142]);
    add(animation2.get());
    okButton = addButton(images[78], a + list[137], b + list[138]);
    answer(*okButton, kCompletedOK);
    // With a shorter image or integer list pictureButton stays null, and every later use checks
    // it.
    if (images.length() >= kPictureButtonImages && list.length() >= kPictureButtonInts) {
        pictureButton = lang::adoptRef(new sprite::ButtonSprite(images[96], 1, 3, 1, 0, 2, -1, -1));
        pictureButton->setPosition(a + list[165], b + list[166]);
        pictureButton->enable(1);
        add(pictureButton.get());
        answer(*pictureButton, kCompletedDesktopPicture);
    }
    // At first OK takes its first place and the picture button is disabled and hidden, until shown
    // decides.
    placeButtons(false);
    // Calls the base show directly, so this class's override does not touch the animations while
    // the panel is still being built.
    FancyContainer::show(0);
}

CompletedDialog::~CompletedDialog() = default;

void CompletedDialog::placeButtons(bool pictureAllowed) {
    lang::IntArray& list = *ints;
    int const a = list[135], b = list[136];
    // The second OK place and the button's place are integers 163 to 166: a shorter list
    // keeps OK in its first place.
    if (pictureAllowed && list.length() >= kPictureButtonInts) {
        okButton->setPosition(a + list[163], b + list[164]);
        if (pictureButton) {
            pictureButton->setPosition(a + list[165], b + list[166]);
            // The button is put back to its normal look each time it is offered, but this branch
            // does not call enable or show on it.
            pictureButton->setState(sprite::ButtonSprite::kButtonNormal);
        }
        return;
    }
    okButton->setPosition(a + list[137], b + list[138]);
    if (pictureButton) {
        // Disabled as well as hidden, so a press on its place does nothing.
        pictureButton->enable(0);
        pictureButton->show(0);
    }
}

void CompletedDialog::show(unsigned char on) {
    // A frame step of 0 holds the current frame.
    if (!on)
        for (sprite::AnimateSprite* s : {animation1.get(), animation2.get()})
            s->setFrameStep(0, 1);
    SmallPanel::show(on);
}

void CompletedDialog::shown() {
    for (sprite::AnimateSprite* s : {animation1.get(), animation2.get()}) {
        // 65535 loops with a frame step of 1 keep the animations running while the panel shows.
        s->setLoops(65535);
        s->setFrameRate(1, 1);
        s->setLoopDelay(1);
        s->setFrameStep(1, 1);
    }
    // The permission is read on every showing, not once when the panel is built.
    placeButtons(canvas->getDesktopPictureAllowed());
}

} // namespace jigsaw
