#include "game/PictureSprite.h"

#include "core/Lock.h"
#include "game/BitmapScaler.h"
#include "game/JigsawCanvas.h"
#include "game/PieceSprite.h"
#include "window/Color.h"
#include "window/Event.h"
#include "window/Image.h"

namespace jigsaw {

namespace {

// A button of one column and two rows: normal frame 0, hover frame 1, enabled.
lang::Ref<sprite::ButtonSprite> twoLookButton(window::Image* image) {
    auto button = lang::adoptRef(new sprite::ButtonSprite(image, 1, 2, 1, 0, 0, 0, 1));
    button->enable(1);
    return button;
}

} // namespace

PictureSprite::PictureSprite(window::Image* closeImage, window::Image* sizeImage)
    : FancyContainer(2, 2),
      frame(lang::adoptRef(new sprite::TiledSprite(2, 2, nullptr, 0, 0, 0, 0))),
      closeButton(twoLookButton(closeImage)), sizeButton(twoLookButton(sizeImage)),
      picture(lang::adoptRef(new sprite::Sprite)) {
    frame->setColor(window::Color::white);
    picture->setPosition(2, 2);
    sizeButton->setPosition(0, 0);
    add(frame.get());
    add(picture.get());
    add(closeButton.get());
    add(sizeButton.get());
    show(0);
}

PictureSprite::~PictureSprite() = default;

void PictureSprite::setupImage() {
    window::Image* source = PieceSprite::getPuzzleImage();
    if (!source || !source->validAfterReload())
        return;
    int const w0 = source->getWidth(), h0 = source->getHeight();
    int const limit = kHeightStep * size;
    float const b = h0 > limit ? float(limit) / float(h0) : 1.0f;
    int const w = int(double(w0) * double(b) + 0.5), h = int(double(h0) * double(b) + 0.5);
    BitmapScaler scaler(*source);
    if (!scaler.scale(w, h, nullptr, 1))
        return;
    auto scaled = lang::Ref<window::Image>::adopt(scaler.detach());

    lang::Lock drawing(region, 1);
    picture->setImage(scaled.get());
    setSize(w + 4, h + 4);
    frame->setSize(w + 4, h + 4);
    closeButton->setPosition(frame->getWidth() - closeButton->getWidth(), 0);
    closeButton->setState(sprite::ButtonSprite::kButtonNormal);
}

int PictureSprite::mouseDown(window::Event& e) {
    int const px = e.x - x, py = e.y - y;
    // Hit tests read the bounds as last computed.
    sizeButton->getBounding();
    closeButton->getBounding();
    if (sizeButton->hittestAndEnabled(px, py)) {
        JigsawCanvas::playClick();
        size = size % 3 + 1;
        setupImage();
        return kPictureResize;
    }
    if (closeButton->hittestAndEnabled(px, py)) {
        JigsawCanvas::playClick();
        return kPictureClose;
    }
    getBounding();
    if (hittest(e.x, e.y)) {
        JigsawCanvas::playClick();
        return kPictureDrag;
    }
    return 0;
}

bool PictureSprite::mouseMove(window::Event& e) {
    int const px = e.x - x, py = e.y - y;
    bool const overClose = closeButton->onMouseMove(px, py);
    bool const overSize = sizeButton->onMouseMove(px, py);
    return overClose || overSize;
}

} // namespace jigsaw
