/*
 * Shows the puzzle picture in a white frame two pixels wide, with a close button and a size
 * button, scaled to one of three height steps that fits the room it is given. setRoom records the
 * room and rescales when the fitting size changes the picture. setupImage scales the puzzle image,
 * then sets the picture and lays out the frame and buttons under the region's lock. mouseDown
 * answers a resize, close or drag code.
 */
#include "game/PictureSprite.h"

#include "core/Lock.h"
#include "game/BitmapScaler.h"
#include "game/JigsawCanvas.h"
#include "game/PieceSprite.h"
#include "window/Color.h"
#include "window/Event.h"
#include "window/Image.h"

#include <algorithm>
#include <cstdint>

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
    // The picture sits inside the two-pixel frame; the size button is at the top left corner.
    picture->setPosition(2, 2);
    sizeButton->setPosition(0, 0);
    add(frame.get());
    add(picture.get());
    add(closeButton.get());
    add(sizeButton.get());
    show(0);
}

PictureSprite::~PictureSprite() = default;

void PictureSprite::scaledSize(int s, int w0, int h0, bool bounded, int& w, int& h) const {
    // Step s caps the height at kHeightStep*s, with the width in proportion and both rounded.
    int const limit = kHeightStep * s;
    float const b = h0 > limit ? float(limit) / float(h0) : 1.0f;
    w = int(double(w0) * double(b) + 0.5);
    h = int(double(h0) * double(b) + 0.5);
    // When bounded, a framed picture (4 more each way) that overflows the room is shrunk to it
    // with its proportions kept: a 1000 by 500 picture in a 404 by 304 room becomes 400 by 200.
    if (!bounded || (w + 4 <= roomWidth && h + 4 <= roomHeight))
        return;
    // Smaller than the smallest step: the framed picture takes the room, its proportions kept.
    int const maxWidth = std::max(roomWidth - 4, 1), maxHeight = std::max(roomHeight - 4, 1);
    if (w > maxWidth) {
        w = maxWidth;
        h = std::max(1, int(int64_t(h0) * maxWidth / w0));
    }
    if (h > maxHeight) {
        h = maxHeight;
        w = std::max(1, int(int64_t(w0) * maxHeight / h0));
    }
}

int PictureSprite::largestFittingSize(int w0, int h0) const {
    // Steps 3 then 2 are tried unbounded; step 1 is the answer otherwise, even if it overflows,
    // since bounded scaling then fits it.
    for (int s = 3; s > 1; --s) {
        int w = 0, h = 0;
        scaledSize(s, w0, h0, false, w, h);
        if (w + 4 <= roomWidth && h + 4 <= roomHeight)
            return s;
    }
    return 1;
}

void PictureSprite::setupImage() {
    window::Image* source = PieceSprite::getPuzzleImage();
    // With no puzzle image, or an invalid one, the current picture is kept.
    if (!source || !source->validAfterReload())
        return;
    int const w0 = source->getWidth(), h0 = source->getHeight();
    int w = 0, h = 0;
    // The chosen size is capped at the largest that fits the room.
    scaledSize(std::min(int(size), largestFittingSize(w0, h0)), w0, h0, true, w, h);
    BitmapScaler scaler(*source);
    // A failed scale leaves the current picture in place.
    if (!scaler.scale(w, h, nullptr, 1))
        return;
    auto scaled = lang::Ref<window::Image>::adopt(scaler.detach());

    // The picture and sizes change together under the region's lock.
    lang::Lock drawing(region, 1);
    picture->setImage(scaled.get());
    setSize(w + 4, h + 4);
    frame->setSize(w + 4, h + 4);
    // The close button moves to the frame's new top right corner and is reset to its normal look.
    closeButton->setPosition(frame->getWidth() - closeButton->getWidth(), 0);
    closeButton->setState(sprite::ButtonSprite::kButtonNormal);
}

void PictureSprite::setRoom(int width, int height) {
    // An unchanged room does nothing.
    if (width == roomWidth && height == roomHeight)
        return;
    roomWidth = width;
    roomHeight = height;
    window::Image* source = PieceSprite::getPuzzleImage();
    // The room is recorded even before the first picture, whose width is still 0, so the next
    // setupImage uses it.
    if (picture->getWidth() == 0 || !source)
        return;
    int w = 0, h = 0;
    scaledSize(std::min(int(size), largestFittingSize(source->getWidth(), source->getHeight())),
               source->getWidth(), source->getHeight(), true, w, h);
    // Rescaling happens only when the fitting size changes the picture's dimensions.
    if (w != picture->getWidth() || h != picture->getHeight())
        setupImage();
}

int PictureSprite::mouseDown(window::Event& e) {
    int const px = e.x - x, py = e.y - y;
    // Hit tests read the bounds as last computed.
    sizeButton->getBounding();
    closeButton->getBounding();
    if (sizeButton->hittestAndEnabled(px, py)) {
        JigsawCanvas::playClick();
        // The sizes too large for the room are skipped.
        window::Image* source = PieceSprite::getPuzzleImage();
        int const largest =
            source ? largestFittingSize(source->getWidth(), source->getHeight()) : 3;
        // Sizes cycle through those that fit: with largest 3, 1 goes to 2, 2 to 3 and 3 to 1; with
        // largest 2, a size of 3 is capped to 2 and goes to 1.
        size = std::min(int(size), largest) % largest + 1;
        setupImage();
        return kPictureResize;
    }
    if (closeButton->hittestAndEnabled(px, py)) {
        JigsawCanvas::playClick();
        return kPictureClose;
    }
    getBounding();
    // The drag test uses window coordinates, unlike the buttons, which use coordinates relative to
    // the sprite.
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
    // Both hover updates run before the combination, so each button's look follows the pointer.
    return overClose || overSize;
}

} // namespace jigsaw
