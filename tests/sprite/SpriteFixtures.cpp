/*
 * Builds images pixel by pixel, reads their pixels back row by row, compares them with expected
 * pixels, and reduces a region to its bounding box. tick runs one nextFrame on a sprite with a
 * fresh, empty region and records the flag, rectangle and region bounds it handed over.
 */
#include "tests/sprite/SpriteFixtures.h"

#include "core/Region.h"
#include "host/PixmanRegion.h"
#include "sprite/SpriteBase.h"
#include "tests/support/PixelCheck.h"

namespace sprite_test {

lang::Ref<window::Image> makeImage(int w, int h, std::function<uint32_t(int, int)> const& pixel) {
    auto image = lang::adoptRef(new window::Image(w, h, 1, 0));
    uint32_t* p = image->getImageBuffer();
    // The buffer width is in bytes; dividing by four gives pixels per row, which may be more than
    // w.
    int const stride = image->getImageBufferWidth() / 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[y * stride + x] = pixel(x, y);
    return image;
}

lang::Ref<window::Image> solidImage(int w, int h, uint32_t argb) {
    return makeImage(w, h, [argb](int, int) { return argb; });
}

std::vector<uint32_t> pixelsOf(window::Image& image) {
    std::vector<uint32_t> out;
    uint32_t const* p = image.getImageBuffer();
    int const stride = image.getImageBufferWidth() / 4;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            out.push_back(p[y * stride + x]);
    return out;
}

::testing::AssertionResult imageMatches(std::string const& name, window::Image& image,
                                        std::vector<uint32_t> const& expected) {
    return tess_test::pixelsMatch(name, image.getImageBuffer(), image.getImageBufferWidth() / 4,
                                  expected, image.getWidth(), image.getHeight());
}

util::RectangleNM extentsOf(util::Region const& region) {
    // An empty region gives the zero rectangle without asking for its extents.
    if (region.isEmpty())
        return util::RectangleNM();
    host::PixmanRegion::Box b = region.getHandle()->extents();
    return util::RectangleNM(b.left, b.top, b.right - b.left, b.bottom - b.top);
}

Handover tick(sprite::SpriteBase& s, int tickNumber) {
    Handover h;
    util::Region region;
    // The region starts empty, so its bounds show only what this call added.
    h.changed = s.nextFrame(tickNumber, h.rect, region);
    h.region = extentsOf(region);
    return h;
}

} // namespace sprite_test
