/*
 * Draws a magnifier. Each draw reads the square of side 2·radius around the sprite from the image
 * being drawn into, enlarges it factor times with a BitmapScaler, and paints it on a black frame
 * centred on the same point. getBounding covers radius·factor each way plus the frame, and setSize
 * and nextFrame mark that area.
 */
#include "game/ZoomSprite.h"

#include "sprite/ClippedContext.h"
#include "window/Color.h"
#include "window/Graphics.h"
#include "window/GraphicsI.h"
#include "window/Image.h"

#include <algorithm>
#include <cstdint>

ZoomSprite::~ZoomSprite() = default;

void ZoomSprite::setSize(int r, int f) {
    // Marks the area before and after the change, so the old area is cleared and the new one
    // drawn.
    addToBounding();
    radius = r;
    factor = f;
    addToBounding();
}

util::RectangleNM* ZoomSprite::getBounding() {
    int const a = radius * factor;
    // With radius 10 and factor 10, a = 100, which gives a 204×204 box starting at (x - 102, y -
    // 102).
    bounding.reshape(x - a - 2, y - a - 2, 2 * a + 4, 2 * a + 4);
    return &bounding;
}

bool ZoomSprite::nextFrame(int tick, util::RectangleNM& rect, util::Region& region) {
    // What lies under the magnifier may change without marking it, and the back buffer there
    // holds the last enlargement: the whole area is drawn fresh every frame.
    if (visible())
        addToBounding();
    return Sprite::nextFrame(tick, rect, region);
}

void ZoomSprite::drawSprite(window::Graphics& g) {
    if (radius <= 1 || !visibleNow() || !g.typeof("GraphicsI"))
        return;
    window::Image* source = static_cast<window::GraphicsI&>(g).getImage();
    if (!source || !source->validAfterReload())
        return;
    // The scaler is made once, then only pointed at the current image.
    if (!scaler)
        scaler = lang::adoptRef(new BitmapScaler(*source));
    else
        scaler->changeSourceImage(*source);
    // Cleared first, so a draw that returns early leaves getZoomedImage null.
    zoomed = nullptr;

    // The square in the image's pixels, cut to the image; the target moves with the cut.
    int ox = 0, oy = 0;
    g.getOffset(ox, oy);
    // int64_t keeps the offsets and their products with factor from overflowing int.
    int64_t sx = int64_t(x) + ox - radius, sy = int64_t(y) + oy - radius;
    int64_t sw = 2 * int64_t(radius), sh = 2 * int64_t(radius);
    int64_t tx = int64_t(x) - int64_t(radius) * factor;
    int64_t ty = int64_t(y) - int64_t(radius) * factor;
    // Cutting the edge by -sx source pixels moves the target by that times factor: sx = -3 with
    // factor 10 moves tx right by 30 and narrows sw by 3.
    if (sx < 0) {
        sw += sx;
        tx -= sx * factor;
        sx = 0;
    }
    if (sy < 0) {
        sh += sy;
        ty -= sy * factor;
        sy = 0;
    }
    sw = std::min<int64_t>(sw, source->getWidth() - sx);
    sh = std::min<int64_t>(sh, source->getHeight() - sy);
    if (sw <= 0 || sh <= 0 || factor < 1)
        return;
    util::RectangleNM square{int(sx), int(sy), int(sw), int(sh)};
    zoomed = scaler->scale(int(sw * factor), int(sh * factor), &square, 0);
    if (!zoomed)
        return;

    sprite::ClippedContext context(g, clip.get(), exclude.get());
    context->setColor(window::Color::black);
    // The black fill reaches 2 pixels past the enlargement on each side, which forms its frame.
    context->fillRect(int(tx) - 2, int(ty) - 2, zoomed->getWidth() + 4, zoomed->getHeight() + 4);
    context->drawImage(*zoomed, int(tx), int(ty));
}
