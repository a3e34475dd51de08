/*
 * Builds the board's small panels from helper-made children and keeps a list that pairs answering
 * buttons with codes. show places the panel on the canvas before the container shows it, so every
 * showing starts at the current place. The pointer handlers subtract the panel's own position from
 * the holder's coordinates before they test any child.
 */
#include "game/SmallPanel.h"

#include "game/JigsawCanvas.h"
#include "game/PanelParts.h"
#include "sprite/AnimateSprite.h"
#include "window/Event.h"

namespace jigsaw {

SmallPanel::SmallPanel(JigsawCanvas* canvas, Place place) : canvas(canvas), place(place) {}

SmallPanel::~SmallPanel() = default;

void SmallPanel::addPanel(window::Image* image) {
    auto panel = panel_parts::picture(image, 0, 0);
    setSize(panel->getWidth(), panel->getHeight());
    add(panel.get());
}

lang::Ref<sprite::Sprite> SmallPanel::addPicture(window::Image* image, int x, int y) {
    auto s = panel_parts::picture(image, x, y);
    add(s.get());
    return s;
}

lang::Ref<sprite::AnimateSprite> SmallPanel::addCaption(window::Image* sheet, int frames, int frame,
                                                        int x, int y) {
    auto caption = lang::adoptRef(new sprite::AnimateSprite(sheet, 1, frames));
    caption->setFrame(frame);
    caption->setPosition(x, y);
    add(caption.get());
    return caption;
}

lang::Ref<sprite::ButtonSprite> SmallPanel::addButton(window::Image* sheet, int x, int y) {
    auto b = panel_parts::button(sheet, x, y);
    add(b.get());
    return b;
}

void SmallPanel::answer(sprite::ButtonSprite& button, int code) {
    answers.push_back({&button, code});
}

void SmallPanel::placeOnCanvas() {
    if (!canvas)
        return;
    // The bottom-edge place passes true; a centred panel passes false.
    util::Point const at = canvas->panelPlace(getWidth(), getHeight(), place == Place::kBottomEdge);
    setPosition(at.x, at.y);
}

void SmallPanel::shown() {}

void SmallPanel::show(unsigned char on) {
    // Hiding, or a panel without a canvas, goes straight to the container without moving.
    if (on && canvas) {
        placeOnCanvas();
        shown();
    }
    FancyContainer::show(on);
}

int SmallPanel::mouseDown(window::Event& e) {
    int const px = e.x - x, py = e.y - y;
    for (Answer const& a : answers) {
        a.button->getBounding();
        // The first enabled button hit, in the order answer added them, wins; a disabled one under
        // the press is passed over.
        if (a.button->hittestAndEnabled(px, py)) {
            JigsawCanvas::playClick();
            return a.code;
        }
    }
    return 0;
}

bool SmallPanel::mouseMove(window::Event& e) {
    int const px = e.x - x, py = e.y - y;
    bool over = false;
    for (Answer const& a : answers)
        over = a.button->onMouseMove(px, py) || over;
    return over;
}

} // namespace jigsaw
