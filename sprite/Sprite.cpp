/*
 * Implements the base sprite. Changing operations mark the old and new bounds into dirty, and
 * nextFrame moves those marks into the frame's rectangle and region. Drawing paints the image
 * through a clipped context, with blitter parameters when the sprite has any. Hit tests use either
 * the last computed bounds or the image's alpha. init loads the image, masking it now or deferring
 * the load, and then places the sprite; copy carries the look over to another sprite.
 */
#include "sprite/Sprite.h"

#include "core/IntArray.h"
#include "core/Lock.h"
#include "core/Region.h"
#include "sprite/ClippedContext.h"
#include "sprite/DataLoader.h"
#include "window/Color.h"
#include "window/FancyHelper.h"
#include "window/Graphics.h"
#include "window/Image.h"
#include "window/ImageArray.h"

#include <cstdint>

namespace sprite {

lang::ClassOf<Sprite> s_SpriteCLASS;

namespace {

lang::Ref<util::RectangleNM> copyOf(util::RectangleNM const* r) {
    return r ? lang::adoptRef(new util::RectangleNM(*r)) : lang::Ref<util::RectangleNM>();
}

} // namespace

Sprite::~Sprite() = default;

// ---- the contract and marking ----

bool Sprite::nextFrame(int, util::RectangleNM& rect, util::Region& region) {
    // Visibility is taken over once per frame, whether or not anything was marked, and drawing
    // reads this copy.
    shownNow = shown;
    // The atomic flag lets an unmarked sprite skip the lock; a mark made after this read is
    // collected next frame.
    if (!changed.load())
        return false;
    lang::Lock lock(dirty, 1);
    changed = false;
    region.addRect(&dirty);
    addToRect(rect, dirty);
    dirty.reshape(0, 0, 0, 0);
    return true;
}

void Sprite::addToBounding() {
    assertCanvasLock();
    if (!shown)
        return;
    util::RectangleNM* b = getBounding();
    // The edges are summed in 64 bits so a huge width cannot overflow; bounds at x = -50 with
    // width 40 end at -10 and are not marked.
    if (b->width > 0 && int64_t(b->x) + b->width >= 0 && int64_t(b->y) + b->height >= 0)
        addToBounding(*b);
}

void Sprite::addToBounding(util::RectangleNM& r) {
    {
        lang::Lock lock(dirty, 1);
        // An empty dirty is replaced rather than united, so the zero rectangle at the origin does
        // not stretch it.
        if (dirty.width == 0)
            dirty = r;
        else
            addToRect(dirty, r);
        changed = true;
    }
    stirHolder();
}

void Sprite::addToRect(util::RectangleNM& target, util::RectangleNM const& r) {
    if (r.width <= 0 || r.height <= 0)
        return;
    if (target.width == 0 || target.height == 0)
        target = r;
    else
        target.add(r);
}

util::RectangleNM* Sprite::getBounding() {
    // A width or height of -1 gives empty bounds at the position, which addToBounding then skips.
    if (width == -1 || height == -1) {
        bounding.reshape(x, y, 0, 0);
        return &bounding;
    }
    bounding.reshape(x, y, width, height);
    if (clip)
        bounding = clip->intersection(bounding);
    return &bounding;
}

bool Sprite::hittest(int px, int py) {
    return bounding.inside(px, py);
}

// ---- changing operations ----

void Sprite::setPosition(int nx, int ny) {
    assertCanvasLock();
    if (nx == x && ny == y)
        return;
    // Marking before and after redraws both the area left and the area entered; an unchanged
    // position marks nothing.
    addToBounding();
    x = nx;
    y = ny;
    addToBounding();
}

void Sprite::forcePosition(int nx, int ny) {
    assertCanvasLock();
    x = nx;
    y = ny;
}

void Sprite::movePosition(int dx, int dy) {
    assertCanvasLock();
    if (dx == 0 && dy == 0)
        return;
    addToBounding();
    x += dx;
    y += dy;
    addToBounding();
}

void Sprite::setSize(int w, int h) {
    assertCanvasLock();
    if (w == width && h == height)
        return;
    addToBounding();
    width = w;
    height = h;
    addToBounding();
}

void Sprite::show(unsigned char on) {
    assertCanvasLock();
    if (on == shown)
        return;
    // addToBounding marks nothing while hidden, so hiding marks through the first call and showing
    // through the second.
    addToBounding();
    shown = on;
    addToBounding();
    stirHolder(); // the tick takes the new visibility over, even with nothing to mark
}

void Sprite::setClip(util::RectangleNM* r) {
    assertCanvasLock();
    addToBounding();
    // An existing clip is overwritten in place; otherwise a fresh copy is made, or the clip is
    // dropped when r is null.
    if (r && clip)
        *clip = *r;
    else
        clip = copyOf(r);
    addToBounding();
}

util::RectangleNM* Sprite::getClip() {
    return lang::Ref<util::RectangleNM>(clip).detach();
}

void Sprite::setExclude(util::RectangleNM* r) {
    assertCanvasLock();
    if (r && exclude)
        *exclude = *r;
    else
        exclude = copyOf(r);
}

void Sprite::setImage(window::Image* img) {
    assertCanvasLock();
    addToBounding();
    auto held = lang::retainRef(img);
    // A null image drops the image but keeps the old size.
    if (img) {
        width = img->getWidth();
        height = img->getHeight();
    }
    image = held;
    addToBounding();
}

window::FancyHelper* Sprite::getFancy() {
    if (!fancy)
        fancy = lang::adoptRef(new window::FancyHelper());
    return fancy;
}

void Sprite::setColorBalance(int alpha, int red, int green, int blue) {
    assertCanvasLock();
    // Marks only when the helper answers true for the new balance.
    if (getFancy()->setColorBalance(alpha, red, green, blue))
        addToBounding();
}

void Sprite::setAlpha(int a) {
    assertCanvasLock();
    if (a == getFancy()->getAlphaBalance())
        return;
    fancy->setAlphaBalance(a);
    addToBounding();
}

int Sprite::getAlpha() {
    return getFancy()->getAlphaBalance();
}

void Sprite::setShadowOffset(int dx, int dy, unsigned char on) {
    assertCanvasLock();
    getFancy()->setShadowOffset(dx, dy, on);
}

void Sprite::unloadImage() {
    if (image)
        image->flush();
}

void Sprite::reloadImage() {
    if (image)
        image->reload();
}

bool Sprite::preloadImage(window::Component&) {
    return true;
}

void Sprite::waitForImage(window::Component&) {}

// ---- drawing ----

void Sprite::drawImageAt(window::Graphics& g, int px, int py) {
    window::FancyHelper* blitter = fancy ? g.getFancyHelper() : nullptr;
    if (!blitter) {
        g.drawImage(*image, px, py);
        return;
    }
    image->setHasAlpha(1);
    blitter->setParameters(*fancy);
    g.drawImage(*image, px, py);
    // The parameters are reset after the draw so they do not carry over to the next image drawn
    // through the same context.
    blitter->resetParameters();
}

void Sprite::drawSprite(window::Graphics& g) {
    if (!image || !shownNow)
        return;
    ClippedContext context(g, clip, exclude);
    drawImageAt(*context, x, y);
}

void Sprite::drawBounds(window::Graphics& g) {
    ClippedContext context(g, clip, exclude);
    util::RectangleNM const b = *getBounding();
    // Right and bottom are inclusive: a 10-wide box at x 5 spans 5 to 14.
    int const right = b.x + b.width - 1, bottom = b.y + b.height - 1;
    context->setColor(shownNow ? window::Color::blue : window::Color::gray);
    context->drawLine(b.x, b.y, right, b.y, 1);
    context->drawLine(right, b.y, right, bottom, 1);
    context->drawLine(right, bottom, b.x, bottom, 1);
    context->drawLine(b.x, bottom, b.x, b.y, 1);
}

// ---- hit tests on pixels ----

bool Sprite::imagePixel(int ix, int iy, uint32_t& pixel) {
    if (!image || ix < 0 || iy < 0 || ix >= image->getWidth() || iy >= image->getHeight())
        return false;
    uint32_t const* pixels = image->getImageBuffer();
    if (!pixels)
        return false;
    // The buffer width divided by 4 is the row stride in 32-bit pixels, so 400 gives 100.
    int const stride = image->getImageBufferWidth() / 4;
    pixel = pixels[size_t(iy) * size_t(stride) + size_t(ix)];
    return true;
}

bool Sprite::hittestImage(int px, int py) {
    if (!image)
        return hittest(px, py);
    uint32_t pixel = 0;
    return imagePixel(px - getX(), py - getY(), pixel) && (pixel >> 24) != 0;
}

bool Sprite::findOpaquePixel(int& px, int& py, char direction, int threshold) {
    if (!image)
        return false;
    int const col = px - getX(), row = py - getY();
    bool const vertical = direction == 'T' || direction == 'B';
    if (!vertical && direction != 'L' && direction != 'R')
        return false;
    uint32_t const* pixels = image->getImageBuffer();
    // The scanned column or row must lie in the image, or the scan would read past its pixels.
    if (!pixels ||
        (vertical ? col < 0 || col >= image->getWidth() : row < 0 || row >= image->getHeight()))
        return false;
    int const stride = image->getImageBufferWidth() / 4;
    int const count = vertical ? image->getHeight() : stride;
    // The alpha byte is compared in place: threshold 128 gives 0x80000000, so a pixel with alpha
    // 0x7F is passed over.
    uint32_t const limit = uint32_t(threshold) << 24;
    // Top and left scan forwards from index 0, bottom and right backwards from the far end.
    bool const forwards = direction == 'T' || direction == 'L';
    for (int i = 0; i < count; ++i) {
        int const at = forwards ? i : count - 1 - i;
        uint32_t const pixel = vertical ? pixels[size_t(at) * size_t(stride) + size_t(col)]
                                        : pixels[size_t(row) * size_t(stride) + size_t(at)];
        if ((pixel & 0xFF000000u) < limit)
            continue;
        // Only the coordinate along the scan changes, with the sprite's x or y added back to the
        // found index.
        if (vertical)
            py = getY() + at;
        else
            px = getX() + at;
        return true;
    }
    return false;
}

// ---- set-up and copying ----

bool Sprite::init(window::ImageArray& images, lang::IntArray& ints) {
    if (ints.length() < 2)
        return false;
    int const count = images.length();
    // Two images are a picture and a mask, and the mask's alpha is applied to a copy of the
    // picture.
    if (count >= 2 && images[0] && images[1]) {
        window::Image* picture = images[0];
        window::Image* mask = images[1];
        if (DataLoader::okToLoadImage()) {
            auto masked = lang::adoptRef(picture->clone());
            masked->setAlpha(*mask);
            setImage(masked);
        } else {
            // Loads and masks itself when its pixels are first needed.
            auto deferred = lang::adoptRef(
                new window::Image(picture->getImageSource() + "|" + mask->getImageSource()));
            setImage(deferred);
        }
    } else if (count >= 1) {
        setImage(images[0]);
    }
    // Position comes last, so setPosition marks the new image's bounds at the new place.
    setPosition(ints[0], ints[1]);
    return true;
}

void Sprite::copy(Sprite& target) {
    target.shown = shown;
    target.shownNow = shownNow;
    target.width = width;
    target.height = height;
    target.x = x;
    target.y = y;
    // The image is shared by reference and clip and exclude get copies of their own; fancy,
    // bounding and dirty are not copied.
    target.image = image;
    target.clip = copyOf(clip);
    target.exclude = copyOf(exclude);
}

Sprite* Sprite::copy() {
    auto* s = new Sprite();
    copy(*s);
    return s;
}

} // namespace sprite
