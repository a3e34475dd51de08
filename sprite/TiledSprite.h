#pragma once

#include "core/ClassDecl.h"
#include "core/ClassOf.h"
#include "sprite/Sprite.h"
#include "window/Color.h"

namespace sprite {

// A rectangle of its own size covered with copies of a tile laid out from an offset with gaps
// between them, or, without a tile, filled with a plain colour. Setting the tile keeps the
// size.
//
// Threads: changed by the holder of the canvas lock (render, input or main thread); marks go
// through the dirty lock (see Sprite). No operation here takes the canvas or region lock.
class TiledSprite : public Sprite {
public:
    TESS_CLASS(TiledSprite, Sprite);

    TiledSprite() = default;
    TiledSprite(int w, int h, window::Image* tile, int offsetX, int offsetY, int gapX, int gapY);
    ~TiledSprite() override;

    // Tile form: x, y, width, height, then optionally offsetX, offsetY and gapX, gapY. Colour
    // form (no image): red, green, blue, then the same.
    bool init(window::ImageArray& images, lang::IntArray& ints) override;
    void drawSprite(window::Graphics& g) override;
    Sprite* copy() override;
    void setImage(window::Image* tile) override;
    void setSize(int w, int h) override;

    virtual void setColor(window::Color const& c);
    virtual void setGap(int gx, int gy);
    virtual void setOffset(int ox, int oy);

    // 0 without a tile.
    int getImageHeight() const;
    void copy(TiledSprite& target);

private:
    void drawTiles(window::Graphics& g);
    void drawColour(window::Graphics& g);

    window::Color fillColour;
    int offsetX = 0;
    int offsetY = 0;
    int gapX = 0;
    int gapY = 0;
};

// The class object: makes TiledSprite().
extern lang::ClassOf<TiledSprite> s_TiledSpriteCLASS;

} // namespace sprite
