#pragma once

#include "core/ClassDecl.h"
#include "sprite/Sprite.h"

#include <cstdint>

// The soft ring of the push-away gesture around the sprite's position: a light blue line of
// radius size - 1, two pixels wide and opaque, between dark outlines that fade out in a step,
// so that it shows on a light board as well as on a dark one.
//
// Threads: drawn on the main thread while the canvas redraws; setSize runs under the canvas
// lock on the input thread.
class CircleSprite : public sprite::Sprite {
public:
    TESS_CLASS(CircleSprite, Sprite);

    static constexpr uint32_t kRingColour = 0x9999FF;
    static constexpr uint32_t kOutlineColour = 0x0C0C28;

    CircleSprite() = default;

    using Sprite::setSize;
    // Marks the old and the new area.
    void setSize(int n);
    int getSize() const { return size; }
    util::RectangleNM* getBounding() override;
    // Nothing for a size of 1 or less, or while hidden; only pixels inside the clip bounds.
    void drawSprite(window::Graphics& g) override;

private:
    int32_t size = 1; // the ring's radius plus one
};
