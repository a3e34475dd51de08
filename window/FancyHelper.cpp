#include "window/FancyHelper.h"

#include "window/Image.h"

#include <algorithm>

namespace window {

unsigned char FancyHelper::s_bInited = 0;

namespace {

int min255(int v) {
    return v > 255 ? 255 : v;
}

int channel(unsigned p, int shift) {
    return int((p >> shift) & 0xFF);
}

// Each colour channel moved toward the source's by w / 256; alpha 255.
unsigned blendWith(unsigned d, unsigned s, int w) {
    unsigned out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        int dc = channel(d, shift), sc = channel(s, shift);
        out |= unsigned(dc + ((w * (sc - dc)) >> 8)) << shift;
    }
    return out;
}

// The source over a translucent destination, both alphas counted.
unsigned composite(unsigned d, unsigned s) {
    int const sA = int(s >> 24), dA = int(d >> 24);
    int const outA = sA + ((255 - sA) * dA) / 255;
    int const j = outA == 0 ? 0 : sA * 255 / outA, k = 255 - j;
    unsigned out = unsigned(outA) << 24;
    for (int shift = 0; shift < 24; shift += 8)
        out |= unsigned((j * channel(s, shift) + k * channel(d, shift)) / 255) << shift;
    return out;
}

// Each colour channel plus w / 256 of the source's, at most 255; alpha 255.
unsigned addWith(unsigned d, unsigned s, int w) {
    unsigned out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        out |= unsigned(min255(channel(d, shift) + ((channel(s, shift) * w) >> 8))) << shift;
    return out;
}

} // namespace

FancyHelper::FancyHelper() = default;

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
    m_shadow = on;
    return true;
}

void FancyHelper::setParameters(FancyHelper& other) {
    m_redBalance = other.m_redBalance;
    m_greenBalance = other.m_greenBalance;
    m_blueBalance = other.m_blueBalance;
    m_alphaBalance = other.m_alphaBalance;
    m_shadow = other.m_shadow;
    m_shadowDx = other.m_shadowDx;
    m_shadowDy = other.m_shadowDy;
}

void FancyHelper::resetParameters() {
    m_redBalance = m_greenBalance = m_blueBalance = m_alphaBalance = 128;
    m_shadow = 0;
    m_shadowDx = m_shadowDy = 0;
}

bool FancyHelper::setImage(Image& image) {
    int const width = image.getWidth(), height = image.getHeight();
    if (width == -1 || height == -1)
        return false;
    m_sourceWidth = width;
    m_sourceHeight = height;
    m_sourceRowLength = int(unsigned(image.getImageBufferWidth()) / 4);
    m_source = reinterpret_cast<int const*>(image.getImageBuffer());
    createBlendTable();
    return true;
}

bool FancyHelper::place(int dstRowLength, int dstHeight, int x, int y,
                        util::RectangleNM const& clip, util::RectangleNM const* srcRect,
                        Placement& p) const {
    if (m_alphaBalance == 0 || m_source == nullptr)
        return false;
    int const cx0 = std::max(clip.x, 0), cy0 = std::max(clip.y, 0);
    int const cx1 = std::min(clip.x + clip.width, dstRowLength);
    int const cy1 = std::min(clip.y + clip.height, dstHeight);
    int sx = 0, sy = 0, sw = m_sourceWidth, sh = m_sourceHeight;
    if (srcRect) {
        sx = std::max(srcRect->x, 0);
        sy = std::max(srcRect->y, 0);
        sw = sx + srcRect->width > m_sourceWidth ? m_sourceWidth - sx : srcRect->width;
        sh = sy + srcRect->height > m_sourceHeight ? m_sourceHeight - sy : srcRect->height;
    }
    if (y >= cy1 || x >= cx1 || x + sw < cx0 || y + sh < cy0)
        return false;
    p.x1 = std::min(cx1, x + sw);
    p.y1 = std::min(cy1, y + sh);
    p.source = m_source + sx + sy * m_sourceRowLength;
    if (y < cy0) {
        p.source += (cy0 - y) * m_sourceRowLength;
        y = cy0;
    }
    if (x < cx0) {
        p.source += cx0 - x;
        x = cx0;
    }
    p.x0 = x;
    p.y0 = y;
    return p.x0 < p.x1 && p.y0 < p.y1;
}

// The pixel rules of draw. Only neutral colour balances so far: the balanced rules belong here.
void FancyHelper::blendRow(unsigned* d, unsigned const* s, int n, bool dstHasAlpha) const {
    int const ab = m_alphaBalance;
    for (int i = 0; i < n; ++i) {
        int const sA = int(s[i] >> 24), t = (sA * ab) >> 7;
        if (t >= 255) {
            d[i] = s[i];
            continue;
        }
        if (t == 0)
            continue;
        int const dA = int(d[i] >> 24);
        if (!dstHasAlpha)
            d[i] = blendWith(d[i], s[i], t);
        else if (dA == 0)
            d[i] = s[i];
        else if (ab == 128 && dA != 255)
            d[i] = composite(d[i], s[i]);
        else
            d[i] = blendWith(d[i], s[i], t);
    }
}

// The pixel rules of drawAdd. Only neutral colour balances so far: the balanced rules belong
// here.
void FancyHelper::addRow(unsigned* d, unsigned const* s, int n, bool dstHasAlpha) const {
    int const ab = m_alphaBalance;
    for (int i = 0; i < n; ++i) {
        if (dstHasAlpha && (d[i] >> 24) == 0) {
            d[i] = s[i];
            continue;
        }
        int const t = (int(s[i] >> 24) * ab) >> 7;
        if (t >= 255)
            d[i] = addWith(d[i], s[i], 256);
        else if (t != 0)
            d[i] = addWith(d[i], s[i], t);
    }
}

void FancyHelper::draw(int* dst, int dstRowBytes, int dstWidth, int dstHeight, int x, int y,
                       util::RectangleNM& clip, util::RectangleNM* srcRect,
                       unsigned char dstHasAlpha) {
    if (m_alphaBalance == 0)
        return;
    int const rowLength = int(unsigned(dstRowBytes) / 4);
    if (m_shadow)
        drawShadow(dst, rowLength, dstHeight, x + m_shadowDx, y + m_shadowDy, clip, srcRect);
    Placement p;
    if (!place(dstWidth, dstHeight, x, y, clip, srcRect, p))
        return;
    for (int row = p.y0; row < p.y1; ++row)
        blendRow(reinterpret_cast<unsigned*>(dst + row * rowLength + p.x0),
                 reinterpret_cast<unsigned const*>(p.source + (row - p.y0) * m_sourceRowLength),
                 p.x1 - p.x0, dstHasAlpha != 0);
}

void FancyHelper::drawAdd(int* dst, int dstRowBytes, int dstWidth, int dstHeight, int x, int y,
                          util::RectangleNM& clip, util::RectangleNM* srcRect,
                          unsigned char dstHasAlpha) {
    if (m_alphaBalance == 0)
        return;
    int const rowLength = int(unsigned(dstRowBytes) / 4);
    if (m_shadow)
        drawShadow(dst, rowLength, dstHeight, x + m_shadowDx, y + m_shadowDy, clip, srcRect);
    Placement p;
    if (!place(dstWidth, dstHeight, x, y, clip, srcRect, p))
        return;
    for (int row = p.y0; row < p.y1; ++row)
        addRow(reinterpret_cast<unsigned*>(dst + row * rowLength + p.x0),
               reinterpret_cast<unsigned const*>(p.source + (row - p.y0) * m_sourceRowLength),
               p.x1 - p.x0, dstHasAlpha != 0);
}

void FancyHelper::drawShadow(int* dst, int dstRowLength, int dstHeight, int x, int y,
                             util::RectangleNM& clip, util::RectangleNM* srcRect) {
    Placement p;
    if (!place(dstRowLength, dstHeight, x, y, clip, srcRect, p))
        return;
    for (int row = p.y0; row < p.y1; ++row) {
        auto* d = reinterpret_cast<unsigned*>(dst + row * dstRowLength + p.x0);
        auto const* s =
            reinterpret_cast<unsigned const*>(p.source + (row - p.y0) * m_sourceRowLength);
        for (int i = 0; i < p.x1 - p.x0; ++i) {
            int const u = (int(s[i] >> 24) * m_alphaBalance) >> 8;
            if (u <= 0)
                continue;
            unsigned out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                int dc = channel(d[i], shift);
                out |= unsigned(dc + ((-dc * u) >> 8)) << shift;
            }
            d[i] = out;
        }
    }
}

void FancyHelper::fillRect(int* dst, int rowLength, int height, int value,
                           util::RectangleNM& rect) {
    int const x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
    int const x1 = std::min(rect.x + rect.width, rowLength);
    int const y1 = std::min(rect.y + rect.height, height);
    for (int y = y0; y < y1; ++y)
        std::fill(dst + y * rowLength + x0, dst + y * rowLength + std::max(x0, x1), value);
}

void FancyHelper::fillRectAlpha(int* dst, int rowLength, int height, int argb,
                                util::RectangleNM& rect) {
    int const a = int(unsigned(argb) >> 24);
    if (a == 0)
        return;
    int const x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
    int const x1 = std::min(rect.x + rect.width, rowLength);
    int const y1 = std::min(rect.y + rect.height, height);
    for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<unsigned*>(dst + y * rowLength);
        for (int x = x0; x < x1; ++x)
            row[x] = blendWith(row[x], unsigned(argb), a);
    }
}

int FancyHelper::getPixelValue(int red, int green, int blue) {
    unsigned const r = unsigned(min255((red * m_redBalance) >> 7));
    unsigned const g = unsigned(min255((green * m_greenBalance) >> 7));
    unsigned const b = unsigned(min255((blue * m_blueBalance) >> 7));
    return int(0xFF000000u | r << 16 | g << 8 | b);
}

} // namespace window
