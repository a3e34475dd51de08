/*
 * Draws a rectangle covered by a grid of tile copies, or filled with a colour when no tile is set.
 * Each change marks the current bounds through addToBounding before it changes a field, and
 * setSize also marks the new area. drawTiles narrows drawing to the sprite, its clip and its
 * exclusion through a child graphics context. It then uses visibleRange on each axis to draw only
 * the tiles that meet the clip. init reads one of two integer layouts, depending on whether an
 * image is given.
 */
#include "sprite/TiledSprite.h"

#include "core/IntArray.h"
#include "core/Ref.h"
#include "window/Graphics.h"
#include "window/Image.h"
#include "window/ImageArray.h"

#include <algorithm>
#include <cstdint>

namespace sprite {

lang::ClassOf<TiledSprite> s_TiledSpriteCLASS;

namespace {

// The first index k >= 0 of a row of tiles at start + k * step (each `size` long) that reaches
// past `from`, and the first at or past `to` (or past `limit`, the end of the covered area).
// Tiles outside [from, to) are passed over without a drawing call.
void visibleRange(int64_t start, int64_t step, int64_t size, int64_t from, int64_t to,
                  int64_t limit, int64_t& first, int64_t& end) {
    // Division that rounds toward negative infinity, since C++ division truncates toward zero. For
    // example, floorDiv(-7, 4) is -2, not -1.
    auto floorDiv = [](int64_t a, int64_t b) {
        return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
    };
    // Tile k ends at start + k*step + size, so it reaches past from once k exceeds (from - size -
    // start)/step. Example: start 0, step 10, size 8, from 25 gives floorDiv(17, 10) + 1 = 2, and
    // tile 2 spans 20 to 28.
    first = std::max<int64_t>(0, floorDiv(from - size - start, step) + 1);
    int64_t const stop = std::min(to, limit);
    // Tiles that start at or past stop are left out. Example: start 0, step 10, stop 45 gives
    // floorDiv(44, 10) + 1 = 5, so tiles 0 to 4 are drawn. When stop is at or before start, no
    // tile is drawn.
    end = stop <= start ? 0 : floorDiv(stop - start - 1, step) + 1;
}

} // namespace

TiledSprite::TiledSprite(int w, int h, window::Image* tile, int ox, int oy, int gx, int gy)
    : offsetX(ox), offsetY(oy), gapX(gx), gapY(gy) {
    width = w;
    height = h;
    setImage(tile);
}

TiledSprite::~TiledSprite() = default;

// ---- changes ----

void TiledSprite::setImage(window::Image* tile) {
    addToBounding();
    image = lang::retainRef(tile);
}

void TiledSprite::setSize(int w, int h) {
    addToBounding();
    width = w;
    height = h;
    addToBounding();
}

void TiledSprite::setColor(window::Color const& c) {
    addToBounding();
    fillColour = c;
}

void TiledSprite::setGap(int gx, int gy) {
    addToBounding();
    gapX = gx;
    gapY = gy;
}

void TiledSprite::setOffset(int ox, int oy) {
    addToBounding();
    offsetX = ox;
    offsetY = oy;
}

int TiledSprite::getImageHeight() const {
    return image ? image->getHeight() : 0;
}

// ---- drawing ----

void TiledSprite::drawSprite(window::Graphics& g) {
    if (!shownNow)
        return;
    if (image)
        drawTiles(g);
    else
        drawColour(g);
}

void TiledSprite::drawTiles(window::Graphics& g) {
    int const tileW = image->getWidth(), tileH = image->getHeight();
    // The sums are taken in 64 bits, so a large tile plus its gap cannot overflow. A negative gap
    // can still bring the step to zero or below.
    int64_t const stepX = int64_t(tileW) + gapX, stepY = int64_t(tileH) + gapY;
    if (stepX <= 0 || stepY <= 0)
        return; // the tiling would not advance
    // The clips set below stay on this child context and are not applied to g.
    auto context = lang::adoptRef(g.create());
    context->clipRect(x, y, width, height);
    if (clip)
        context->clipRect(clip->x, clip->y, clip->width, clip->height);
    if (exclude)
        context->clipExclude(exclude->x, exclude->y, exclude->width, exclude->height);
    util::RectangleNM const bounds = context->getClipBounds();
    if (bounds.width > 0 && bounds.height > 0) {
        int ox = 0, oy = 0;
        context->getOffset(ox, oy);
        // The clip in drawing coordinates, relative to the sprite's corner.
        int64_t const left = int64_t(bounds.x) - ox - x, top = int64_t(bounds.y) - oy - y;
        int64_t firstCol = 0, endCol = 0, firstRow = 0, endRow = 0;
        // The limit is the sprite's width, so a partly covered last tile is still drawn and the
        // context clips it.
        visibleRange(offsetX, stepX, tileW, left, left + bounds.width, width, firstCol, endCol);
        visibleRange(offsetY, stepY, tileH, top, top + bounds.height, height, firstRow, endRow);
        for (int64_t col = firstCol; col < endCol; ++col)
            for (int64_t row = firstRow; row < endRow; ++row)
                drawImageAt(*context, int(x + offsetX + col * stepX),
                            int(y + offsetY + row * stepY));
    }
    context->dispose();
}

void TiledSprite::drawColour(window::Graphics& g) {
    // The colour fill uses the clip but not the exclusion rectangle.
    util::RectangleNM area(x, y, width, height);
    if (clip)
        area = clip->intersection(area);
    if (area.width <= 0 || area.height <= 0)
        return;
    g.setColor(fillColour);
    g.fillRect(area.x, area.y, area.width, area.height);
}

// ---- set-up and copying ----

bool TiledSprite::init(window::ImageArray& images, lang::IntArray& ints) {
    int const count = ints.length();
    int k = 0;
    // In tile form the integers are x, y, width and height. In colour form, red, green and blue
    // come first and shift every later index by three. k ends up just past the offset pair.
    if (images.length() >= 1) {
        if (count < 4)
            return false;
        setImage(images[0]);
        setPosition(ints[0], ints[1]);
        k = 6;
    } else {
        if (count < 7)
            return false;
        fillColour = window::Color(ints[0], ints[1], ints[2]);
        setPosition(ints[3], ints[4]);
        k = 9;
    }
    width = ints[k - 4];
    height = ints[k - 3];
    // Each optional pair is read only when both of its values are present. Otherwise the fields
    // keep their current values.
    if (count >= k) {
        offsetX = ints[k - 2];
        offsetY = ints[k - 1];
    }
    if (count >= k + 2) {
        gapX = ints[k];
        gapY = ints[k + 1];
    }
    return true;
}

void TiledSprite::copy(TiledSprite& target) {
    Sprite::copy(target);
    target.fillColour = fillColour;
    target.offsetX = offsetX;
    target.offsetY = offsetY;
    target.gapX = gapX;
    target.gapY = gapY;
}

Sprite* TiledSprite::copy() {
    // A fresh default sprite filled in through copy(target). The caller receives the reference
    // that new gave it.
    auto* s = new TiledSprite();
    copy(*s);
    return s;
}

} // namespace sprite
