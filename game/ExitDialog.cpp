#include "game/ExitDialog.h"

#include "core/IntArray.h"
#include "game/JigsawCanvas.h"
#include "game/PanelParts.h"
#include "sprite/AnimateSprite.h"
#include "window/Event.h"
#include "window/ImageArray.h"

namespace jigsaw {

using namespace panel_parts;

ExitDialog::ExitDialog(JigsawCanvas* canvas, window::ImageArray& images, lang::IntArray& ints)
    : canvas(canvas) {
    int const a = ints[153], b = ints[154];
    auto panel = picture(images[85], 0, 0);
    setSize(panel->getWidth(), panel->getHeight());
    add(panel.get());
    add(picture(images[84], a, b).get());
    caption = lang::adoptRef(new sprite::AnimateSprite(images[72], 1, 4));
    caption->setFrame(0);
    caption->setPosition(a + ints[147], b + ints[148]);
    add(caption.get());
    saveQuitButton = button(images[88], a + ints[151], b + ints[152]);
    add(saveQuitButton.get());
    cancelButton = button(images[89], a + ints[149], b + ints[150]);
    add(cancelButton.get());
    FancyContainer::show(0);
}

ExitDialog::~ExitDialog() = default;

void ExitDialog::show(unsigned char on) {
    if (on && canvas) {
        setPosition((canvas->getCanvasWidth() - getWidth()) / 2,
                    (canvas->getCanvasHeight() - getHeight()) / 2);
        cancelButton->setState(sprite::ButtonSprite::kButtonNormal);
    }
    FancyContainer::show(on);
}

int ExitDialog::mouseDown(window::Event& e) {
    int const px = e.x - x, py = e.y - y;
    int code = 0;
    if (holds(*saveQuitButton, px, py))
        code = kExitSaveQuit;
    else if (holds(*cancelButton, px, py))
        code = kExitCancel;
    if (code != 0)
        JigsawCanvas::playClick();
    return code;
}

bool ExitDialog::mouseMove(window::Event& e) {
    int const px = e.x - x, py = e.y - y;
    bool const overSave = saveQuitButton->onMouseMove(px, py);
    bool const overCancel = cancelButton->onMouseMove(px, py);
    return overSave || overCancel;
}

} // namespace jigsaw
