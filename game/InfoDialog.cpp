#include "game/InfoDialog.h"

#include "core/IntArray.h"
#include "sprite/ButtonSprite.h"
#include "sprite/RichTTYSprite.h"
#include "window/Color.h"
#include "window/Image.h"
#include "window/ImageArray.h"

#include <algorithm>

namespace jigsaw {

InfoDialog::InfoDialog(JigsawCanvas* canvas, window::ImageArray& images, lang::IntArray& ints)
    : SmallPanel(canvas) {
    int const a = ints[133], b = ints[134];
    addPanel(images[87]);
    auto card = addPicture(images[84], a, b);
    addPicture(images[86], a, b);
    textArea = makeTextArea(card->getWidth());
    textArea->setPosition(a + 30, b + 60);
    add(textArea.get());
    okButton = addButton(images[78], a + ints[131], b + ints[132]);
    answer(*okButton, kInfoOK);
    FancyContainer::show(0);
}

InfoDialog::~InfoDialog() = default;

namespace {

// Outside text in rich-text markup: a back-tick of its own becomes a literal one.
lang::String escapeMarkup(lang::String const& text) {
    std::string out;
    for (char const* c = text; *c != 0; ++c) {
        out += *c;
        if (*c == '`')
            out += '`';
    }
    return lang::String(out.c_str());
}

} // namespace

lang::String InfoDialog::informationText(Labels const& labels, lang::String const& name,
                                         lang::String const& packName,
                                         lang::String const& description) {
    lang::String const lineBreak("`n");
    return labels.puzzle + escapeMarkup(name) + lineBreak + labels.newLine + labels.pack +
           labels.endLabel + escapeMarkup(packName) + lineBreak + labels.newLine +
           escapeMarkup(description);
}

lang::Ref<sprite::RichTTYSprite> InfoDialog::makeTextArea(int cardWidth) {
    // A card narrower than the margins still gets a text area of one pixel.
    return lang::adoptRef(new sprite::RichTTYSprite(std::max(1, cardWidth - 60), 150, 15,
                                                    &window::Color::white, nullptr, 1));
}

int InfoDialog::linesOver(lang::String const& text, int cardWidth) {
    auto area = makeTextArea(cardWidth);
    area->appendText(text);
    // The area keeps every line written and shows the last ones: those before them are lost.
    return std::max(0, area->getLineCount() - area->getVisibleLines());
}

void InfoDialog::setText(lang::String const& text) {
    textArea->clearText();
    textArea->appendText(text);
}

void InfoDialog::shown() {
    okButton->setState(sprite::ButtonSprite::kButtonNormal);
}

} // namespace jigsaw
