#include "game/RestartDialog.h"

#include "core/IntArray.h"
#include "game/JigsawCanvas.h"
#include "game/PanelParts.h"
#include "sprite/AnimateSprite.h"
#include "window/Event.h"
#include "window/ImageArray.h"

namespace jigsaw {

using namespace panel_parts;

RestartDialog::RestartDialog(JigsawCanvas* canvas, window::ImageArray& images, lang::IntArray& ints)
    : canvas(canvas) {
    auto panel = picture(images[57], 0, 0);
    setSize(panel->getWidth(), panel->getHeight());
    add(panel.get());
    auto heading = lang::adoptRef(new sprite::AnimateSprite(images[68], 1, 2));
    heading->setFrame(1);
    heading->setPosition(ints[26], ints[27]);
    add(heading.get());
    resumeButton = button(images[69], ints[38], ints[39]);
    add(resumeButton.get());
    newGameButton = button(images[70], ints[40], ints[41]);
    add(newGameButton.get());
    backButton = button(images[71], ints[42], ints[43]);
    add(backButton.get());
}

RestartDialog::~RestartDialog() = default;

void RestartDialog::show(unsigned char on) {
    if (on && canvas) {
        setPosition((canvas->getCanvasWidth() - getWidth()) / 2,
                    canvas->getCanvasHeight() - getHeight());
        for (sprite::ButtonSprite* b : {resumeButton.get(), newGameButton.get(), backButton.get()})
            b->setState(sprite::ButtonSprite::kButtonNormal);
    }
    FancyContainer::show(on);
}

int RestartDialog::mouseDown(window::Event& e) {
    int const px = e.x - x, py = e.y - y;
    int code = 0;
    if (holds(*newGameButton, px, py))
        code = kRestartNewGame;
    else if (holds(*resumeButton, px, py))
        code = kRestartResume;
    else if (holds(*backButton, px, py))
        code = kRestartBack;
    if (code != 0)
        JigsawCanvas::playClick();
    return code;
}

bool RestartDialog::mouseMove(window::Event& e) {
    int const px = e.x - x, py = e.y - y;
    bool const overResume = resumeButton->onMouseMove(px, py);
    bool const overNewGame = newGameButton->onMouseMove(px, py);
    bool const overBack = backButton->onMouseMove(px, py);
    return overResume || overNewGame || overBack;
}

} // namespace jigsaw
