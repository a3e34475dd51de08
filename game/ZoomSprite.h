#pragma once

#include "core/ClassDecl.h"
#include "core/Ref.h"
#include "game/BitmapScaler.h"
#include "sprite/Sprite.h"

#include <cstdint>

// The magnifier: the square of 2 radius pixels around its position, read from the image that
// the canvas draws into, enlarged factor times by nearest pixel and framed in black.
//
// Its source is the back buffer, which holds what this sprite drew last wherever a frame does
// not redraw; so while it is visible it marks its whole area every frame, and everything under
// it is drawn fresh before it reads.
//
// Ownership: the scaler, which owns the last enlargement.
// Threads: drawn on the main thread while the canvas redraws; setSize runs under the canvas
// lock; nextFrame on the render thread.
class ZoomSprite : public sprite::Sprite {
public:
    TESS_CLASS(ZoomSprite, Sprite);

    ZoomSprite() = default;
    ~ZoomSprite() override;
    ZoomSprite(ZoomSprite const&) = delete;
    ZoomSprite& operator=(ZoomSprite const&) = delete;

    // Marks the old and the new area. (Sprite's width and height do not apply: the area
    // follows from these two.)
    void setSize(int radius, int factor) override;
    int getRadius() const { return radius; }
    int getFactor() const { return factor; }
    util::RectangleNM* getBounding() override;
    bool nextFrame(int tick, util::RectangleNM& rect, util::Region& region) override;
    // Only into an image context, with a radius above 1, while visible.
    void drawSprite(window::Graphics& g) override;
    // The last enlargement (owned by the scaler), or null.
    window::Image* getZoomedImage() const { return zoomed; }

private:
    lang::Ref<BitmapScaler> scaler;
    window::Image* zoomed = nullptr; // the scaler's target
    int32_t radius = 10;
    int32_t factor = 10;
};
