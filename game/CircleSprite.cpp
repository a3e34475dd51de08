/*
 * Draws the push-away ring pixel by pixel. getBounding makes a square reaching two pixels past
 * size on each side, which covers the widest band, since that band ends at r + 3 = size + 2 from
 * the centre. drawSprite walks only the part of that square that lies inside the graphics clip. It
 * colours each pixel by how close its squared distance from the centre is to r squared.
 */
#include "game/CircleSprite.h"

#include "window/Graphics.h"

#include <algorithm>
#include <cstdint>

void CircleSprite::setSize(int n) {
    // Marking before the change covers the old square, and marking after covers the new one.
    // Shrinking the ring therefore also redraws the pixels it leaves.
    addToBounding();
    size = n;
    addToBounding();
}

util::RectangleNM* CircleSprite::getBounding() {
    // For example, size 10 at (50, 50) gives x 38, y 38, width and height 24.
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
    // The clip is moved into sprite coordinates by subtracting the context offset, then
    // intersected with the box; an empty intersection draws nothing.
    int const left = std::max(box.x, clip.x - ox), top = std::max(box.y, clip.y - oy);
    int const right = std::min(box.x + box.width, clip.x - ox + clip.width);
    int const bottom = std::min(box.y + box.height, clip.y - oy + clip.height);
    int64_t const r = size - 1;
    // Within k pixels of the radius: (r - k)^2 < distance^2 < (r + k)^2.
    auto within = [r](int64_t d2, int64_t k) {
        int64_t const inner = std::max<int64_t>(0, r - k);
        // For r = 10 and k = 1, the band is 81 < d2 < 121. When r - k is negative the inner test
        // is dropped, so the band reaches the centre.
        return (r - k < 0 || d2 > inner * inner) && d2 < (r + k) * (r + k);
    };
    for (int py = top; py < bottom; ++py)
        for (int px = left; px < right; ++px) {
            int64_t const dx = px - x, dy = py - y;
            int64_t const d2 = dx * dx + dy * dy;
            uint32_t pixel = 0;
            // Each wider band contains the narrower one, so the else-if order makes three nested
            // rings: opaque, then strong outline, then faint outline.
            if (within(d2, 1))
                pixel = 0xFFu << 24 | kRingColour;
            else if (within(d2, 2))
                pixel = 0xF0u << 24 | kOutlineColour;
            else if (within(d2, 3))
                pixel = 0x60u << 24 | kOutlineColour;
            // A zero pixel lies outside all three bands and leaves the target untouched.
            if (pixel != 0)
                g.setPixel(px, py, pixel);
        }
}
