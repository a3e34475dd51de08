#include "game/InfoDialog.h"

#include "core/IntArray.h"
#include "game/JigsawCanvas.h"
#include "game/PanelParts.h"
#include "sprite/RichTTYSprite.h"
#include "window/Color.h"
#include "window/Event.h"
#include "window/Image.h"
#include "window/ImageArray.h"

#include <algorithm>

namespace jigsaw {

using namespace panel_parts;

InfoDialog::InfoDialog(JigsawCanvas* canvas, window::ImageArray& images, lang::IntArray& ints)
    : canvas(canvas) {
    int const a = ints[133], b = ints[134];
    auto panel = picture(images[87], 0, 0);
    setSize(panel->getWidth(), panel->getHeight());
    add(panel.get());
    auto card = picture(images[84], a, b);
    add(card.get());
    add(picture(images[86], a, b).get());
    // A card narrower than the margins still gets a text area of one pixel.
    textArea = lang::adoptRef(new sprite::RichTTYSprite(std::max(1, card->getWidth() - 60), 150, 15,
                                                        &window::Color::white, nullptr, 1));
    textArea->setPosition(a + 30, b + 60);
    add(textArea.get());
    okButton = button(images[78], a + ints[131], b + ints[132]);
    add(okButton.get());
    FancyContainer::show(0);
}

InfoDialog::~InfoDialog() = default;

void InfoDialog::setText(lang::String const& text) {
    textArea->clearText();
    textArea->appendText(text);
}

void InfoDialog::show(unsigned char on) {
    if (on && canvas) {
        setPosition((canvas->getCanvasWidth() - getWidth()) / 2,
                    (canvas->getCanvasHeight() - getHeight()) / 2);
        okButton->setState(sprite::ButtonSprite::kButtonNormal);
    }
    FancyContainer::show(on);
}

int InfoDialog::mouseDown(window::Event& e) {
    if (!holds(*okButton, e.x - x, e.y - y))
        return 0;
    JigsawCanvas::playClick();
    return kInfoOK;
}

bool InfoDialog::mouseMove(window::Event& e) {
    return okButton->onMouseMove(e.x - x, e.y - y);
}

} // namespace jigsaw
