#include "game/CircleSprite.h"

#include "window/Graphics.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

void CircleSprite::setSize(int n) {
    addToBounding();
    size = n;
    addToBounding();
}

util::RectangleNM* CircleSprite::getBounding() {
    bounding.reshape(x - size - 2, y - size - 2, 2 * size + 4, 2 * size + 4);
    return &bounding;
}

void CircleSprite::drawSprite(window::Graphics& g) {
    if (size <= 1 || !visibleNow())
        return;
    util::RectangleNM const box = *getBounding();
    // The clip bounds are in the target's pixels; the sprite's in the context's.
    int ox = 0, oy = 0;
    g.getOffset(ox, oy);
    util::RectangleNM const clip = g.getClipBounds();
    int const left = std::max(box.x, clip.x - ox), top = std::max(box.y, clip.y - oy);
    int const right = std::min(box.x + box.width, clip.x - ox + clip.width);
    int const bottom = std::min(box.y + box.height, clip.y - oy + clip.height);
    int64_t const r = size - 1;
    int64_t const t = (4 * r) / 3;
    for (int py = top; py < bottom; ++py)
        for (int px = left; px < right; ++px) {
            int64_t const dx = px - x, dy = py - y;
            int64_t const d = std::llabs(dy * dy + dx * dx - r * r);
            uint32_t alpha = 0;
            if (d < t)
                alpha = 0xFF;
            else if (d < 2 * t)
                alpha = 0x3F;
            else if (d < 3 * t)
                alpha = 0x1F;
            if (alpha != 0)
                g.setPixel(px, py, alpha << 24 | kRingColour);
        }
}
