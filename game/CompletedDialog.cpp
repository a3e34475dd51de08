#include "game/CompletedDialog.h"

#include "core/IntArray.h"
#include "game/JigsawCanvas.h"
#include "game/PanelParts.h"
#include "sprite/AnimateSprite.h"
#include "window/Event.h"
#include "window/ImageArray.h"

namespace jigsaw {

using namespace panel_parts;

CompletedDialog::CompletedDialog(JigsawCanvas* canvas, window::ImageArray& images,
                                 lang::IntArray& list)
    : ints(&list), canvas(canvas) {
    int const a = list[135], b = list[136];
    auto panel = picture(images[85], 0, 0);
    setSize(panel->getWidth(), panel->getHeight());
    add(panel.get());
    add(picture(images[84], a, b).get());
    auto caption = lang::adoptRef(new sprite::AnimateSprite(images[72], 1, 3));
    caption->setFrame(2);
    caption->setPosition(a, b);
    add(caption.get());
    animation1 = lang::adoptRef(new sprite::AnimateSprite(images[91], 1, kAnimationFrames));
    animation1->setPosition(list[139], list[140]);
    add(animation1.get());
    animation2 = lang::adoptRef(new sprite::AnimateSprite(images[92], 1, kAnimationFrames));
    animation2->setPosition(list[141], list[142]);
    add(animation2.get());
    okButton = button(images[78], a + list[137], b + list[138]);
    add(okButton.get());
    if (images.length() >= kPictureButtonImages && list.length() >= kPictureButtonInts) {
        pictureButton = lang::adoptRef(new sprite::ButtonSprite(images[96], 1, 3, 1, 0, 2, -1, -1));
        pictureButton->setPosition(a + list[165], b + list[166]);
        pictureButton->enable(1);
        add(pictureButton.get());
    }
    placeButtons(false);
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
            pictureButton->setState(sprite::ButtonSprite::kButtonNormal);
        }
        return;
    }
    okButton->setPosition(a + list[137], b + list[138]);
    if (pictureButton) {
        pictureButton->enable(0);
        pictureButton->show(0);
    }
}

void CompletedDialog::show(unsigned char on) {
    if (on && canvas) {
        setPosition((canvas->getCanvasWidth() - getWidth()) / 2,
                    (canvas->getCanvasHeight() - getHeight()) / 2);
        for (sprite::AnimateSprite* s : {animation1.get(), animation2.get()}) {
            s->setLoops(65535);
            s->setFrameRate(1, 1);
            s->setLoopDelay(1);
            s->setFrameStep(1, 1);
        }
        placeButtons(canvas->getDesktopPictureAllowed());
    }
    FancyContainer::show(on);
}

int CompletedDialog::mouseDown(window::Event& e) {
    int const px = e.x - x, py = e.y - y;
    if (holds(*okButton, px, py)) {
        JigsawCanvas::playClick();
        return kCompletedOK;
    }
    if (pictureButton) {
        pictureButton->getBounding();
        if (pictureButton->hittestAndEnabled(px, py)) {
            JigsawCanvas::playClick();
            return kCompletedDesktopPicture;
        }
    }
    return 0;
}

bool CompletedDialog::mouseMove(window::Event& e) {
    int const px = e.x - x, py = e.y - y;
    bool over = okButton->onMouseMove(px, py);
    if (pictureButton && pictureButton->onMouseMove(px, py))
        over = true;
    return over;
}

} // namespace jigsaw
