#pragma once

// What the piece sprite tests share: a guard that also restores the puzzle picture and its
// sizes, one-colour and patterned pictures, pixel access and a grid built with images.

#include "core/Ref.h"
#include "game/PieceSprite.h"
#include "tests/game/CutTesting.h"
#include "window/Graphics.h"
#include "window/Image.h"

#include <cstdint>
#include <vector>

namespace piece_testing {

using jigsaw::PieceSprite;

// Restores the cut statics (CutStaticsGuard), the puzzle picture, its sizes and the shared
// curve smoothness.
class PieceStaticsGuard {
public:
    PieceStaticsGuard()
        : m_image(PieceSprite::gImage), m_sizes{PieceSprite::gOrigWidth, PieceSprite::gOrigHeight,
                                                PieceSprite::gScaledWidth,
                                                PieceSprite::gScaledHeight},
          m_smoothness(window::Graphics::getBezierSmoothness()) {}
    ~PieceStaticsGuard() {
        PieceSprite::setPuzzleSize(0, 0);
        PieceSprite::gImage = m_image;
        PieceSprite::gOrigWidth = m_sizes[0];
        PieceSprite::gOrigHeight = m_sizes[1];
        PieceSprite::gScaledWidth = m_sizes[2];
        PieceSprite::gScaledHeight = m_sizes[3];
        window::Graphics::setBezierSmoothness(m_smoothness);
    }
    PieceStaticsGuard(PieceStaticsGuard const&) = delete;
    PieceStaticsGuard& operator=(PieceStaticsGuard const&) = delete;

private:
    cut_testing::CutStaticsGuard m_cut;
    lang::Ref<window::Image> m_image;
    int32_t m_sizes[4];
    int m_smoothness;
};

inline uint32_t pixelAt(window::Image& image, int x, int y) {
    return image.getImageBuffer()[size_t(y) * size_t(image.getImageBufferWidth() / 4) + size_t(x)];
}

// An opaque picture whose every pixel is f(x, y) (alpha forced to 255).
template <class F>
lang::Ref<window::Image> picture(int width, int height, F f) {
    auto image = lang::adoptRef(new window::Image(width, height, 1, 1));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->getImageBuffer()[size_t(y) * size_t(width) + size_t(x)] =
                0xFF000000u | uint32_t(f(x, y));
    return image;
}

inline lang::Ref<window::Image> gradientPicture(int width, int height) {
    return picture(width, height, [](int x, int y) {
        return uint32_t((x * 7) & 255) << 16 | uint32_t((y * 5) & 255) << 8 |
               (uint32_t(x ^ y) & 255);
    });
}

// Cuts a grid as a new puzzle does, images included, over the given picture.
inline void buildPuzzle(cut_testing::CutCase const& c, window::Image& image, bool rotation) {
    PieceSprite::setPuzzleImage(&image);
    cut_testing::applySettings(c);
    PieceSprite::setRotationAllowed(rotation);
    util::Random random(c.seed);
    for (int r = 1; r <= PieceSprite::getRows(); ++r)
        for (int col = 1; col <= PieceSprite::getCols(); ++col)
            auto piece = lang::adoptRef(new PieceSprite(r, col, true));
}

} // namespace piece_testing
