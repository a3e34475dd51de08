/*
 * Draws a source image of ARGB words into a destination buffer, with each channel scaled by a
 * colour balance where 128 leaves it as it is, weighted by the alpha balance, and optionally
 * preceded by a shadow at an offset. setImage must supply the source before any draw. Each draw
 * clips through place, which yields a Placement of start pointers, strides and extent, and
 * drawWith then picks a PixelBlend row routine from the mode, the destination's alpha and the
 * balances. The fill helpers and getPixelValue work without an image.
 */
#include "window/FancyHelper.h"

#include "window/Image.h"
#include "window/PixelBlend.h"

#include <algorithm>
#include <atomic>

namespace window {

namespace {

// The balance that leaves a channel unchanged: getPixelValue computes c * 128 >> 7, which is c.
constexpr int kNeutral = 128;

// Balances are stored as given and clamped only here, at use, so 300 acts as 255 and -5 as 0.
int limit255(int balance) {
    return std::clamp(balance, 0, 255);
}

// The pixels of rect that lie in a buffer of rowLength x height.
struct Span {
    int64_t x0, y0, x1, y1;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// For rect x -10, width 30 in a 16-word row: x0 is 0 and x1 is min(20, 16) = 16.
Span clipToBuffer(util::RectangleNM const& rect, int64_t rowLength, int64_t height) {
    return {std::max<int64_t>(rect.x, 0), std::max<int64_t>(rect.y, 0),
            std::min<int64_t>(int64_t(rect.x) + rect.width, rowLength),
            std::min<int64_t>(int64_t(rect.y) + rect.height, height)};
}

// The buffers hold ARGB words as int; the arithmetic reads them as the unsigned words they are
// (an int may be accessed as its unsigned counterpart).
uint32_t* words(int* pixels) {
    return reinterpret_cast<uint32_t*>(pixels);
}

} // namespace

// Set to 1 by createBlendTable and shared by every helper.
std::atomic<unsigned char> FancyHelper::s_bInited{0};

// What place yields: the first destination and source word of the drawn area, both row strides in
// words, and the row and column counts.
struct FancyHelper::Placement {
    uint32_t* dst;
    uint32_t const* src;
    int64_t dstRowLength;
    int64_t srcRowLength;
    int rows;
    int columns;
};

FancyHelper::FancyHelper() = default;

// Returns whether any balance changed; the blend table step runs even when nothing did.
bool FancyHelper::setColorBalance(int alpha, int red, int green, int blue) {
    createBlendTable();
    if (alpha == m_alphaBalance && red == m_redBalance && green == m_greenBalance &&
        blue == m_blueBalance)
        return false;
    m_alphaBalance = alpha;
    m_redBalance = red;
    m_greenBalance = green;
    m_blueBalance = blue;
    return true;
}

bool FancyHelper::setShadowOffset(int dx, int dy, unsigned char on) {
    m_shadowDx = dx;
    m_shadowDy = dy;
    m_shadowOn = on;
    return true;
}

// Copies balances and shadow settings only; the source image stays as it was.
void FancyHelper::setParameters(FancyHelper const& other) {
    m_redBalance = other.m_redBalance;
    m_greenBalance = other.m_greenBalance;
    m_blueBalance = other.m_blueBalance;
    m_alphaBalance = other.m_alphaBalance;
    m_shadowOn = other.m_shadowOn;
    m_shadowDx = other.m_shadowDx;
    m_shadowDy = other.m_shadowDy;
}

void FancyHelper::resetParameters() {
    m_redBalance = m_greenBalance = m_blueBalance = m_alphaBalance = kNeutral;
    m_shadowOn = 0;
    m_shadowDx = m_shadowDy = 0;
}

// A negative size is refused and the previous image kept. The buffer width divided by 4 is the
// source stride in words; only the buffer pointer is kept, and each draw reads through it.
bool FancyHelper::setImage(Image& image) {
    if (image.getWidth() < 0 || image.getHeight() < 0)
        return false;
    m_srcWidth = image.getWidth();
    m_srcHeight = image.getHeight();
    m_srcRowLength = image.getImageBufferWidth() / 4;
    m_srcPixels = image.getImageBuffer();
    createBlendTable();
    return true;
}

void FancyHelper::draw(int* dst, int dstRowBytes, int dstWidth, int dstHeight, int x, int y,
                       util::RectangleNM const& clip, util::RectangleNM const* srcRect,
                       unsigned char dstHasAlpha) {
    drawWith(Mode::Blend, words(dst), dstRowBytes, dstWidth, dstHeight, x, y, clip, srcRect,
             dstHasAlpha != 0);
}

void FancyHelper::drawAdd(int* dst, int dstRowBytes, int dstWidth, int dstHeight, int x, int y,
                          util::RectangleNM const& clip, util::RectangleNM const* srcRect,
                          unsigned char dstHasAlpha) {
    drawWith(Mode::Add, words(dst), dstRowBytes, dstWidth, dstHeight, x, y, clip, srcRect,
             dstHasAlpha != 0);
}

void FancyHelper::drawWith(Mode mode, uint32_t* dst, int dstRowBytes, int dstWidth, int dstHeight,
                           int x, int y, util::RectangleNM const& clip,
                           util::RectangleNM const* srcRect, bool dstHasAlpha) {
    int const alpha = limit255(m_alphaBalance);
    if (alpha == 0)
        return; // not even the shadow
    // Bytes per row, read as unsigned, divided into words: 1024 gives 256.
    int64_t const rowLength = static_cast<uint32_t>(dstRowBytes) / 4;
    // The shadow goes first so that the image lands over it; it uses the row length as its width,
    // cut to int range.
    if (m_shadowOn)
        shadowAt(dst, int(std::min<int64_t>(rowLength, INT32_MAX)), dstHeight,
                 int64_t(x) + m_shadowDx, int64_t(y) + m_shadowDy, clip, srcRect);
    Placement p;
    // The width is capped at the row length so that a row cannot spill into the next.
    if (!place(dst, rowLength, std::min<int64_t>(dstWidth, rowLength), dstHeight, x, y, clip,
               srcRect, p))
        return;

    PixelBlend::Balance const balance{limit255(m_redBalance), limit255(m_greenBalance),
                                      limit255(m_blueBalance)};
    bool const neutral =
        balance.red == kNeutral && balance.green == kNeutral && balance.blue == kNeutral;
    if (mode == Mode::Blend && !dstHasAlpha && neutral) {
        PixelBlend::overOpaqueRows(p.dst, p.dstRowLength, p.src, p.srcRowLength, p.columns, p.rows,
                                   alpha);
        return;
    }
    // Otherwise one routine per row: Add mode always adds; any destination takes the balanced
    // blend unless all balances are neutral, and then an alpha balance of exactly 128 draws
    // unweighted while any other weights the source.
    for (int row = 0; row < p.rows; ++row) {
        uint32_t* d = p.dst + row * p.dstRowLength;
        uint32_t const* s = p.src + row * p.srcRowLength;
        if (mode == Mode::Add)
            PixelBlend::add(d, s, p.columns, alpha, balance, dstHasAlpha);
        else if (!dstHasAlpha)
            PixelBlend::balancedOverOpaque(d, s, p.columns, alpha, balance);
        else if (!neutral)
            PixelBlend::balancedOverTranslucent(d, s, p.columns, alpha, balance);
        else if (alpha == kNeutral)
            PixelBlend::overTranslucent(d, s, p.columns);
        else
            PixelBlend::weightedOverTranslucent(d, s, p.columns, alpha);
    }
}

// The stride here is given in words, not bytes, and also serves as the destination width.
void FancyHelper::drawShadow(int* dst, int dstRowLength, int dstHeight, int x, int y,
                             util::RectangleNM const& clip, util::RectangleNM const* srcRect) {
    shadowAt(words(dst), dstRowLength, dstHeight, x, y, clip, srcRect);
}

void FancyHelper::shadowAt(uint32_t* dst, int dstRowLength, int dstHeight, int64_t x, int64_t y,
                           util::RectangleNM const& clip, util::RectangleNM const* srcRect) {
    int const alpha = limit255(m_alphaBalance);
    Placement p;
    if (alpha == 0 || !place(dst, dstRowLength, dstRowLength, dstHeight, x, y, clip, srcRect, p))
        return;
    PixelBlend::shadowRows(p.dst, p.dstRowLength, p.src, p.srcRowLength, p.columns, p.rows, alpha);
}

bool FancyHelper::place(uint32_t* dst, int64_t dstRowLength, int64_t dstWidth, int64_t dstHeight,
                        int64_t x, int64_t y, util::RectangleNM const& clip,
                        util::RectangleNM const* srcRect, Placement& out) const {
    // Without a destination or an image nothing is placed.
    if (!dst || !m_srcPixels)
        return false;
    Span const window = clipToBuffer(clip, dstWidth, dstHeight);

    // The source extent, cut to the source image. A rectangle that starts left of or above
    // the image moves its drawing position along, so that the pixels it does hold land where
    // they would have.
    int64_t sx = 0, sy = 0, sw = m_srcWidth, sh = m_srcHeight;
    if (srcRect) {
        sx = srcRect->x;
        sy = srcRect->y;
        sw = srcRect->width;
        sh = srcRect->height;
        // For srcRect x -3, width 10 drawn at x 20: drawing starts at 23 with 7 columns from
        // source column 0.
        if (sx < 0) {
            x -= sx;
            sw += sx;
            sx = 0;
        }
        if (sy < 0) {
            y -= sy;
            sh += sy;
            sy = 0;
        }
        // A srcRect at x 5, width 100, on a 40-wide image keeps 35 columns.
        sw = std::min<int64_t>(sw, m_srcWidth - sx);
        sh = std::min<int64_t>(sh, m_srcHeight - sy);
    }
    if (sw <= 0 || sh <= 0)
        return false;
    // Rejects areas wholly outside the clipped window; one that ends exactly at the window's start
    // gets through here and is refused below.
    if (y >= window.y1 || x >= window.x1 || x + sw < window.x0 || y + sh < window.y0)
        return false;

    int64_t const right = std::min(window.x1, x + sw);
    int64_t const bottom = std::min(window.y1, y + sh);
    // Cutting the top or left moves the source start by the same amount, so the pixels stay
    // aligned.
    if (y < window.y0) {
        sy += window.y0 - y;
        y = window.y0;
    }
    if (x < window.x0) {
        sx += window.x0 - x;
        x = window.x0;
    }
    if (right <= x || bottom <= y)
        return false;

    out.dst = dst + y * dstRowLength + x;
    out.src = m_srcPixels + sy * m_srcRowLength + sx;
    out.dstRowLength = dstRowLength;
    out.srcRowLength = m_srcRowLength;
    out.rows = int(bottom - y);
    out.columns = int(right - x);
    return true;
}

// Sets every word of rect, cut to the buffer, to value; rowLength counts words.
void FancyHelper::fillRect(int* dst, int rowLength, int height, int value,
                           util::RectangleNM const& rect) {
    Span const span = clipToBuffer(rect, rowLength, height);
    if (!dst || span.empty())
        return;
    for (int64_t row = span.y0; row < span.y1; ++row)
        std::fill(dst + row * rowLength + span.x0, dst + row * rowLength + span.x1, value);
}

void FancyHelper::fillRectAlpha(int* dst, int rowLength, int height, int argb,
                                util::RectangleNM const& rect) {
    // The alpha is the top byte of the word: unsigned, 0 to 255.
    uint32_t const colour = uint32_t(argb);
    Span const span = clipToBuffer(rect, rowLength, height);
    // A colour with alpha 0 would change nothing, so it is skipped.
    if (!dst || span.empty() || (colour >> 24) == 0)
        return;
    for (int64_t row = span.y0; row < span.y1; ++row)
        PixelBlend::fillAlpha(words(dst) + row * rowLength + span.x0, int(span.x1 - span.x0),
                              colour);
}

// An opaque word with each channel times balance / 128, clamped: red 200 at balance 192 gives 300,
// so 255; green 100 at 64 gives 50.
int FancyHelper::getPixelValue(int red, int green, int blue) const {
    auto balanced = [](int c, int balance) {
        return uint32_t(std::clamp((c * limit255(balance)) >> 7, 0, 255));
    };
    return int(0xFF000000u | balanced(red, m_redBalance) << 16 |
               balanced(green, m_greenBalance) << 8 | balanced(blue, m_blueBalance));
}

void FancyHelper::createBlendTable() {
    s_bInited.store(1, std::memory_order_relaxed);
}

} // namespace window
