#pragma once

#include "core/ClassDecl.h"
#include "core/ClassOf.h"
#include "core/RectangleNM.h"
#include "core/Ref.h"
#include "sprite/SpriteBase.h"
#include "window/FancyHelper.h"
#include "window/Image.h"

#include <atomic>
#include <cstdint>

namespace window {
class Component;
}

namespace sprite {

// The image sprite on which every other sprite kind is built: a picture at (x, y) with a size,
// an optional clip and exclude rectangle, visibility, and blitter parameters (colour and alpha
// balance, shadow) kept in `fancy`.
//
// Every change of look marks the sprite's bounds before and after it into `dirty`, and stirs the
// holder (SpriteBase::stirHolder); nextFrame hands what was marked over to the holder. A hidden
// sprite marks nothing.
//
// Ownership: one reference to the image; owned copies of clip and exclude; the `fancy`
// parameters are the sprite's own.
// Threads: `dirty` and `changed` are guarded by the dirty lock (the monitor of `dirty`), so a mark
// made while the render thread runs nextFrame lands in this frame's collection or the next.
// Every other field is unlocked: on a started canvas the canvas lock serialises changes against
// drawing and ticking, and every changing operation here checks it (the rule of SpriteBase).
// addToBounding() reads the bounds through getBounding, which writes them, and so is a change;
// addToBounding(r) touches only `dirty`. Lock order: canvas lock, canvas region lock, container
// locks, then a sprite's dirty lock; no sprite operation takes the first two.
class Sprite : public SpriteBase {
public:
    TESS_CLASS(Sprite, SpriteBase);

    Sprite() = default;
    ~Sprite() override;

    bool init(window::ImageArray& images, lang::IntArray& ints) override;
    void drawSprite(window::Graphics& g) override;
    void drawBounds(window::Graphics& g) override;
    bool nextFrame(int tick, util::RectangleNM& rect, util::Region& region) override;
    void setPosition(int x, int y) override;
    void forcePosition(int x, int y) override;
    void movePosition(int dx, int dy) override;
    void show(unsigned char on) override;
    // Against the bounds as last computed by getBounding.
    bool hittest(int x, int y) override;
    util::RectangleNM* getBounding() override;
    bool visible() const override { return shown != 0; }
    bool visibleNow() const override { return shownNow != 0; }

    virtual int getX() const { return x; }
    virtual int getY() const { return y; }
    virtual int getWidth() const { return width; }
    virtual int getHeight() const { return height; }
    // A new sprite (one reference, the caller's) that looks like this one.
    virtual Sprite* copy();
    virtual void setClip(util::RectangleNM* r);
    // The clip with one reference for the caller, or null.
    virtual util::RectangleNM* getClip();
    virtual void setExclude(util::RectangleNM* r);
    virtual bool preloadImage(window::Component& c);
    virtual void waitForImage(window::Component& c);
    virtual void setImage(window::Image* img);
    virtual void setSize(int w, int h);
    // Scans the image from the edge named by direction ('T', 'B', 'L', 'R') along the column
    // or row of the point for the first pixel with alpha >= threshold and stores its position.
    virtual bool findOpaquePixel(int& px, int& py, char direction, int threshold);
    // Whether the image pixel under the point is not fully transparent.
    virtual bool hittestImage(int px, int py);
    virtual void setColorBalance(int alpha, int red, int green, int blue);
    virtual void setAlpha(int a);
    virtual void setShadowOffset(int dx, int dy, unsigned char on);
    virtual int getAlpha();
    virtual void unloadImage();
    virtual void reloadImage();
    // Marks the current bounds (only while shown, and only bounds that reach the visible side
    // of the origin).
    virtual void addToBounding();
    virtual void addToBounding(util::RectangleNM& r);

    void copy(Sprite& target);
    // Unites a non-empty r into target (target := r when target is empty).
    static void addToRect(util::RectangleNM& target, util::RectangleNM const& r);
    // The blitter parameters, made neutral on first use.
    window::FancyHelper* getFancy();
    void setAlphaBalance(int a) { setAlpha(a); }

protected:
    // Draws the image at (px, py): through the context's blitter with this sprite's parameters
    // when both exist, else as a plain image.
    void drawImageAt(window::Graphics& g, int px, int py);
    // The image pixel at (ix, iy); false when the image has no pixels or the point lies
    // outside it.
    bool imagePixel(int ix, int iy, uint32_t& pixel);

    lang::Ref<window::Image> image;
    lang::Ref<util::RectangleNM> clip;
    lang::Ref<util::RectangleNM> exclude;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    util::RectangleNM bounding;
    lang::Ref<window::FancyHelper> fancy;
    unsigned char shownNow = 1;
    unsigned char shown = 1;
    // Written under the dirty lock; read without it at the top of nextFrame.
    std::atomic<bool> changed{false};
    util::RectangleNM dirty; // its monitor is the dirty lock
};

// The class object: makes Sprite().
extern lang::ClassOf<Sprite> s_SpriteCLASS;

} // namespace sprite
