#include "window/FancyHelper.h"

#include "core/TRelease.h"
#include "window/Image.h"

#include <gtest/gtest.h>

#include <vector>

using lang::TRelease;
using window::FancyHelper;
using window::Image;

namespace {

// A one-pixel source and destination: draw s over d with the helper's parameters.
uint32_t drawOne(FancyHelper& f, uint32_t s, uint32_t d, bool dstHasAlpha, bool add = false) {
    TRelease<Image> source(new Image(1, 1, 1, 0));
    source->getImageBuffer()[0] = s;
    f.setImage(*source);
    int dst = int(d);
    util::RectangleNM clip(0, 0, 1, 1);
    if (add)
        f.drawAdd(&dst, 4, 1, 1, 0, 0, clip, nullptr, dstHasAlpha);
    else
        f.draw(&dst, 4, 1, 1, 0, 0, clip, nullptr, dstHasAlpha);
    return uint32_t(dst);
}

} // namespace

TEST(FancyHelper, NeutralPixelRulesAtTheWorkedValues) {
    struct Case {
        char const* what;
        int alphaBalance;
        uint32_t s, d;
        bool dstHasAlpha, add;
        uint32_t expected;
    };
    Case const cases[] = {
        {"half white over black", 128, 0x80FFFFFF, 0xFF000000, false, false, 0xFF7F7F7F},
        {"opaque copied", 128, 0xFF123456, 0xFF000000, false, false, 0xFF123456},
        {"transparent leaves it", 128, 0x00FFFFFF, 0xFF010203, false, false, 0xFF010203},
        {"t above 255 copies with its alpha", 200, 0xC8ABCDEF, 0xFF000000, false, false,
         0xC8ABCDEF},
        {"alpha balance 0 draws nothing", 0, 0xFFFFFFFF, 0xFF000000, false, false, 0xFF000000},
        {"translucent over translucent", 128, 0x80FFFFFF, 0x80000000, true, false, 0xBFAAAAAA},
        {"over a transparent destination", 128, 0x40112233, 0x00FFFFFF, true, false, 0x40112233},
        // t = (255 x 64) >> 7 = 127; 127 x 255 >> 8 = 126.
        {"halved alpha balance blends with t", 64, 0xFFFFFFFF, 0xFF000000, false, false,
         0xFF7E7E7E},
        {"additive, limited to 255", 128, 0xFF808080, 0xFFC0C0C0, false, true, 0xFFFFFFFF},
        {"additive by alpha", 128, 0x80FF0000, 0xFF000010, false, true, 0xFF7F0010},
        {"additive copies over alpha 0", 128, 0x00123456, 0x00FFFFFF, true, true, 0x00123456},
    };
    for (Case const& c : cases) {
        FancyHelper f;
        f.setAlphaBalance(c.alphaBalance);
        EXPECT_EQ(drawOne(f, c.s, c.d, c.dstHasAlpha, c.add), c.expected) << c.what;
    }
}

TEST(FancyHelper, FillsAndPixelValues) {
    FancyHelper f;
    int px[4] = {int(0xFF000000), int(0xFF000000), int(0xFF000000), int(0xFF000000)};
    util::RectangleNM r(-1, 0, 2, 5);
    f.fillRectAlpha(px, 2, 2, int(0xFFFFFFFF), r);
    EXPECT_EQ(uint32_t(px[0]), 0xFFFEFEFEu);
    EXPECT_EQ(uint32_t(px[1]), 0xFF000000u);
    EXPECT_EQ(uint32_t(px[2]), 0xFFFEFEFEu);
    f.fillRectAlpha(px, 2, 2, 0x00FFFFFF, r);
    EXPECT_EQ(uint32_t(px[0]), 0xFFFEFEFEu);
    util::RectangleNM all(0, 1, 9, 9);
    f.fillRect(px, 2, 2, 7, all);
    EXPECT_EQ(px[0], int(0xFFFEFEFE));
    EXPECT_EQ(px[2], 7);
    EXPECT_EQ(px[3], 7);

    EXPECT_EQ(uint32_t(f.getPixelValue(10, 20, 30)), 0xFF0A141Eu);
    f.setColorBalance(128, 255, 255, 255);
    EXPECT_EQ(uint32_t(f.getPixelValue(255, 255, 255)), 0xFFFFFFFFu);
    f.setColorBalance(128, 64, 64, 64);
    EXPECT_EQ(uint32_t(f.getPixelValue(255, 255, 255)), 0xFF7F7F7Fu);
    EXPECT_FALSE(f.setColorBalance(128, 64, 64, 64));
    f.resetParameters();
    EXPECT_EQ(uint32_t(f.getPixelValue(255, 255, 255)), 0xFFFFFFFFu);
}

TEST(FancyHelper, PlacementCutsTheSourceAndTheShadowGoesFirst) {
    TRelease<Image> source(new Image(3, 1, 1, 0));
    uint32_t* s = source->getImageBuffer();
    s[0] = 0xFF0000AA, s[1] = 0xFF0000BB, s[2] = 0xFF0000CC;
    FancyHelper f;
    f.setImage(*source);
    std::vector<int> dst(4 * 3, int(0xFFC8C8C8));
    util::RectangleNM clip(0, 0, 4, 3);
    f.draw(dst.data(), 16, 4, 3, -1, 0, clip, nullptr, 0);
    EXPECT_EQ(uint32_t(dst[0]), 0xFF0000BBu) << "the visible part starts at source column 1";
    EXPECT_EQ(uint32_t(dst[1]), 0xFF0000CCu);
    EXPECT_EQ(uint32_t(dst[2]), 0xFFC8C8C8u);

    std::fill(dst.begin(), dst.end(), int(0xFFC8C8C8));
    f.setShadowOffset(1, 1, 1);
    f.draw(dst.data(), 16, 4, 3, 0, 0, clip, nullptr, 0);
    EXPECT_EQ(uint32_t(dst[0]), 0xFF0000AAu);
    EXPECT_EQ(uint32_t(dst[4]), 0xFFC8C8C8u);
    EXPECT_EQ(uint32_t(dst[5]), 0xFF646464u) << "the shadow halves 200";
    EXPECT_EQ(uint32_t(dst[7]), 0xFF646464u);

    f.setAlphaBalance(0);
    std::fill(dst.begin(), dst.end(), int(0xFFC8C8C8));
    f.draw(dst.data(), 16, 4, 3, 0, 0, clip, nullptr, 0);
    EXPECT_EQ(uint32_t(dst[5]), 0xFFC8C8C8u) << "alpha balance 0: not even the shadow";
    EXPECT_EQ(uint32_t(dst[0]), 0xFFC8C8C8u);
}
