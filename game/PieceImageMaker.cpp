#include "game/PieceImageMaker.h"

#include "core/Math.h"
#include "core/Polygon.h"
#include "game/BitmapScaler.h"
#include "game/PieceSprite.h"
#include "game/Side.h"
#include "window/AlphaBalanceGuard.h"
#include "window/Color.h"
#include "window/FancyHelper.h"
#include "window/Graphics.h"
#include "window/Image.h"

#include <algorithm>
#include <cstring>

namespace jigsaw {

namespace {

// Copies the top-left w x h pixels of one image into another (both with pixels and at least
// that large).
void copyPart(window::Image& from, window::Image& to, int w, int h) {
    uint32_t const* src = from.getImageBuffer();
    uint32_t* dst = to.getImageBuffer();
    size_t const srcStride = size_t(from.getImageBufferWidth() / 4);
    size_t const dstStride = size_t(to.getImageBufferWidth() / 4);
    for (int r = 0; r < h; ++r)
        std::memcpy(dst + size_t(r) * dstStride, src + size_t(r) * srcStride, size_t(w) * 4);
}

lang::Ref<window::Image> newImage(int w, int h, unsigned char systemObj, int clear = 1) {
    auto image = lang::adoptRef(new window::Image(w, h, clear, systemObj));
    if (!image->valid())
        return nullptr;
    return image;
}

} // namespace

lang::Ref<window::Image> PieceImageMaker::buildUnrotated(window::Image& picture,
                                                         int smoothness) const {
    int const w = piece.getWidth(), h = piece.getHeight(), lobe = PieceSprite::gMaxLobe;
    int const row = piece.getRow(), column = piece.getColumn();
    // The band beyond W x H stays cleared: the sprite shows only its W x H part.
    auto cut = newImage(w + 3, h + 3, 1);
    auto bevel = newImage(w, h, 0);
    auto outline = drawOutline(smoothness);
    if (!cut || !bevel || !outline)
        return nullptr;
    Masks const masks = outlineMasks(*outline);
    auto g = lang::adoptRef(cut->getGraphics());
    g->clipRect(0, 0, w, h);
    g->drawImage(picture, lobe - (column - 1) * PieceSprite::gWidth,
                 lobe - (row - 1) * PieceSprite::gHeight);

    // Light along the top and left, dark along the bottom and right.
    window::FancyHelper* fancy = g->getFancyHelper();
    struct Rim {
        uint32_t colour;
        std::vector<uint8_t> const& alpha;
    };
    for (Rim rim : {Rim{0xFFFFFFu, masks.light}, Rim{0x000000u, masks.dark}}) {
        if (!fancy)
            break;
        uint32_t* pixels = bevel->getImageBuffer();
        for (size_t i = 0; i < rim.alpha.size(); ++i)
            pixels[i] = uint32_t(rim.alpha[i]) << 24 | rim.colour;
        bevel->setHasAlpha(1);
        window::AlphaBalanceGuard balance(fancy, PieceSprite::kBevelBalance);
        g->drawImage(*bevel, 0, 0);
    }
    g->dispose();
    // The piece's alpha is the outline's: the band keeps its alpha of 0.
    uint32_t* pixels = cut->getImageBuffer();
    size_t const stride = size_t(cut->getImageBufferWidth() / 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t& p = pixels[size_t(y) * stride + size_t(x)];
            p = (p & 0x00FFFFFFu) | uint32_t(masks.outline[size_t(y) * size_t(w) + size_t(x)])
                                        << 24;
        }
    cut->setHasAlpha(1);
    return cut;
}

lang::Ref<window::Image> PieceImageMaker::drawOutline(int smoothness) const {
    auto scratch =
        newImage(3 * piece.getWidth(), 3 * piece.getHeight(), 1, 0); // a host surface starts white
    if (!scratch)
        return nullptr;
    util::Polygon outline;
    // The anchors of the four sides in the cell, the cell at (gMaxLobe, gMaxLobe).
    struct Anchor {
        Side const* side;
        int x;
        int y;
    };
    Side const& right = piece.getRightSide();
    Side const& bottom = piece.getBottomSide();
    int const lobe = PieceSprite::gMaxLobe;
    for (Anchor a : {Anchor{&piece.getTopSide(), 0, 0}, Anchor{&right, right.getWidth(), 0},
                     Anchor{&bottom, 0, bottom.getHeight()}, Anchor{&piece.getLeftSide(), 0, 0}})
        window::Graphics::bezierPoints(a.side->getBezierPoints(), a.side->getBezierCount(),
                                       a.x + lobe, a.y + lobe, 3, smoothness, outline);
    auto g = lang::adoptRef(scratch->getGraphics());
    g->setColor(window::Color::black);
    g->fillPolygon(&outline);
    g->dispose();
    return scratch;
}

PieceImageMaker::Masks PieceImageMaker::outlineMasks(window::Image& outline) const {
    int const w = piece.getWidth(), h = piece.getHeight(), sw = outline.getWidth(),
              sh = outline.getHeight();
    uint32_t const* in = outline.getImageBuffer();
    // Black (blue 0) is inside; a rim is the outline less its copy moved by 2 pixels (6 in
    // the 3x drawing), which a move by whole pixels gives exactly.
    auto inside = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < sw && y < sh &&
               (in[size_t(y) * size_t(sw) + size_t(x)] & 0xFFu) == 0;
    };
    // The area average of a 3 x 3 block of 0 (inside) and 255 (outside) blue values, as
    // alpha: 255 - (255 x outside) / 9, as BitmapScaler's area average gives it.
    auto alphaOf = [](int insideCount) { return uint8_t(255 - (255 * (9 - insideCount)) / 9); };
    Masks m;
    size_t const n = size_t(w) * size_t(h);
    m.outline.resize(n);
    m.light.resize(n);
    m.dark.resize(n);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int all = 0, light = 0, dark = 0;
            for (int sy = 3 * y; sy < 3 * y + 3; ++sy)
                for (int sx = 3 * x; sx < 3 * x + 3; ++sx) {
                    if (!inside(sx, sy))
                        continue;
                    ++all;
                    light += !inside(sx - 6, sy - 6);
                    dark += !inside(sx + 6, sy + 6);
                }
            size_t const i = size_t(y) * size_t(w) + size_t(x);
            m.outline[i] = alphaOf(all);
            m.light[i] = alphaOf(light);
            m.dark[i] = alphaOf(dark);
        }
    return m;
}

lang::Ref<window::Image> PieceImageMaker::turned(window::Image& unrotated) const {
    int const w = piece.getWidth(), h = piece.getHeight();
    // Only the W x H part turns, so the content stays in the sprite's box.
    auto part = newImage(w, h, 0);
    auto result = newImage(w + 3, h + 3, 0);
    if (!part || !result)
        return nullptr;
    copyPart(unrotated, *part, w, h);
    BitmapScaler scaler(*part);
    if (!scaler.rotate(piece.getRotation() * lang::Math::PI / 180, nullptr, 0, 1.0))
        return nullptr;
    auto rotated = lang::Ref<window::Image>::adopt(scaler.detach());
    copyPart(*rotated, *result, std::min(w, rotated->getWidth()),
             std::min(h, rotated->getHeight()));
    result->setHasAlpha(1);
    return result;
}

} // namespace jigsaw
