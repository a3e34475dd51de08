#include "game/BitmapScaler.h"

#include "core/Math.h"
#include "window/Image.h"
#include "window/PixelBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

constexpr int64_t kOne = 65536; // 1.0 in 16.16

// The weight of a pixel cut on two sides: the product of two partial lengths, each halved first
// so that the product fits the old 32-bit arithmetic; the rounding it brings is part of the
// results (a quarter pixel of 255 averages to 252).
int64_t corner(int64_t a, int64_t b) {
    return ((a >> 1) * (b >> 1)) >> 14;
}

// Calls visit(column, row, weight) for every source pixel that the box [x0, x1) x [y0, y1)
// (16.16, x0 and y0 rounded down to a pixel by >> 16) covers, with the area it covers as
// weight (65536 for a whole pixel). The first and last rows and columns may be partial.
template <class Visit>
void sumFootprint(int64_t x0, int64_t x1, int64_t y0, int64_t y1, Visit&& visit) {
    int64_t const wl = std::min(x1 - x0, kOne - (x0 & 0xFFFF));
    int64_t const wt = std::min(y1 - y0, kOne - (y0 & 0xFFFF));
    // One row; a partial row has its own weight in every pixel and cut corners at the ends.
    auto row = [&](int64_t sourceRow, int64_t height, bool partial) {
        visit(x0 >> 16, sourceRow, partial ? corner(height, wl) : wl);
        int64_t x = x0 + wl;
        for (; x + kOne < x1; x += kOne)
            visit(x >> 16, sourceRow, partial ? height : kOne);
        int64_t const wr = x1 - x;
        if (wr > 0)
            visit(x >> 16, sourceRow, partial ? corner(wr, height) : wr);
    };
    row(y0 >> 16, wt, true);
    int64_t y = y0 + wt;
    for (; y + kOne < y1; y += kOne)
        row(y >> 16, kOne, false);
    int64_t const wb = y1 - y;
    if (wb > 0)
        row(y >> 16, wb, true);
}

uint32_t channel(uint32_t p, int shift) {
    return p >> shift & 255;
}

uint32_t pack(int64_t a, int64_t r, int64_t g, int64_t b) {
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// trunc(65536 x v) when it fits a 32-bit matrix entry.
bool toFixed(double v, int32_t& out) {
    double scaled = std::trunc(65536.0 * v);
    if (!(std::fabs(scaled) <= double(std::numeric_limits<int32_t>::max())))
        return false;
    out = int32_t(scaled);
    return true;
}

} // namespace

BitmapScaler::BitmapScaler(window::Image& source) {
    changeSourceImage(source);
}

BitmapScaler::~BitmapScaler() = default;

void BitmapScaler::changeSourceImage(window::Image& image) {
    m_source = lang::retainRef(&image);
    readSource();
}

bool BitmapScaler::readSource() {
    // Read again at every operation: the source may have been flushed and reloaded meanwhile.
    m_sourcePixels = m_source->getImageBuffer();
    int const stride = m_source->getImageBufferWidth() / 4;
    m_sourceSize = util::Dimension(stride, m_source->getHeight());
    m_sourceRowExcess = stride - m_source->getWidth();
    return m_sourcePixels != nullptr && m_sourceRowExcess >= 0;
}

bool BitmapScaler::chooseRectangle(util::RectangleNM const* rect) {
    util::RectangleNM const whole(0, 0, sourceWidth(), m_sourceSize.height);
    util::RectangleNM const& r = rect ? *rect : whole;
    // Reading outside the source would read outside its buffer.
    if (r.x < 0 || r.y < 0 || r.width < 1 || r.height < 1 || int64_t(r.x) + r.width > whole.width ||
        int64_t(r.y) + r.height > whole.height)
        return false;
    m_sourceRect = r;
    return true;
}

bool BitmapScaler::makeTarget(int width, int height) {
    auto target = lang::adoptRef(getImage(width, height));
    if (!target->valid())
        return false;
    m_target = std::move(target);
    m_targetSize = util::Dimension(width, height);
    return true;
}

uint32_t BitmapScaler::sourcePixel(int64_t x, int64_t y) const {
    return m_sourcePixels[y * m_sourceSize.width + x];
}

window::Image* BitmapScaler::scale(int width, int height, util::RectangleNM const* rect, int mode) {
    if (width < 1 || height < 1 || !readSource() || !chooseRectangle(rect) ||
        !makeTarget(width, height))
        return nullptr;
    if (mode == 0)
        quickScale();
    else if (mode == 1)
        smoothScale();
    return m_target;
}

void BitmapScaler::quickScale() {
    int const tw = m_targetSize.width, th = m_targetSize.height;
    util::RectangleNM const& r = m_sourceRect;
    int64_t const stepX = int64_t(r.width) * kOne / tw;
    int64_t const stepY = int64_t(r.height) * kOne / th;
    // The source column of each target column is the same in every row.
    std::vector<int64_t> columns(static_cast<size_t>(tw));
    for (int tx = 0; tx < tw; ++tx)
        columns[size_t(tx)] = r.x + ((tx * stepX) >> 16);
    uint32_t* out = m_target->getImageBuffer();
    for (int ty = 0; ty < th; ++ty) {
        uint32_t const* row =
            m_sourcePixels + ((r.y * kOne + ty * stepY) >> 16) * m_sourceSize.width;
        uint32_t* target = out + int64_t(ty) * tw;
        for (int tx = 0; tx < tw; ++tx)
            target[tx] = row[columns[size_t(tx)]];
    }
}

void BitmapScaler::smoothScale() {
    int const tw = m_targetSize.width, th = m_targetSize.height;
    util::RectangleNM const& r = m_sourceRect;
    int64_t const stepX = int64_t(r.width) * kOne / tw;
    int64_t const stepY = int64_t(r.height) * kOne / th;
    uint32_t* out = m_target->getImageBuffer();
    for (int ty = 0; ty < th; ++ty) {
        int64_t const y0 = r.y * kOne + ty * stepY;
        for (int tx = 0; tx < tw; ++tx) {
            int64_t const x0 = tx * stepX;
            // 64-bit sums: a footprint of any number of source pixels stays exact.
            int64_t a = 0, red = 0, green = 0, blue = 0, total = 0;
            sumFootprint(x0, x0 + stepX, y0, y0 + stepY, [&](int64_t col, int64_t row, int64_t w) {
                uint32_t p = sourcePixel(r.x + col, row);
                total += w;
                a += (channel(p, 24) * w) >> 16;
                red += (channel(p, 16) * w) >> 16;
                green += (channel(p, 8) * w) >> 16;
                blue += (channel(p, 0) * w) >> 16;
            });
            uint32_t& target = out[int64_t(ty) * tw + tx];
            if (total == 0) // a footprint within one pixel, too small to weigh
                target = sourcePixel(r.x + (x0 >> 16), y0 >> 16);
            else
                target = pack(a * kOne / total, red * kOne / total, green * kOne / total,
                              blue * kOne / total);
        }
    }
}

window::Image* BitmapScaler::rotate(double angle, util::RectangleNM const* rect, int mode,
                                    double scale) {
    if (!std::isfinite(angle) || !std::isfinite(scale) || scale == 0 || !readSource())
        return nullptr;
    // Exact quarter turns turn the whole image, whatever the rectangle.
    if (scale == 1.0) {
        double const degrees = std::round(180 * angle / lang::Math::PI);
        if (degrees == 90 || degrees == -270)
            return quarterTurn(90);
        if (degrees == 180 || degrees == -180)
            return quarterTurn(180);
        if (degrees == 270 || degrees == -90)
            return quarterTurn(270);
    }

    if (!chooseRectangle(rect))
        return nullptr;
    double const c = std::cos(angle), s = std::sin(angle);
    if (!toFixed(c * scale, m_m11) || !toFixed(s * scale, m_m21) || !toFixed(-s * scale, m_m12))
        return nullptr;
    m_m22 = m_m11;
    int64_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    util::RectangleNM const& r = m_sourceRect;
    int64_t const corners[4][2] = {{0, 0}, {0, r.height}, {r.width, 0}, {r.width, r.height}};
    for (auto const& p : corners) {
        int64_t x, y;
        xformpoint(p[0], p[1], x, y);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    int64_t const tw = (maxX >> 16) - (minX >> 16) + 1;
    int64_t const th = (maxY >> 16) - (minY >> 16) + 1;
    if (tw > window::kMaxImageSide || th > window::kMaxImageSide)
        return nullptr;

    // Sampling runs from the target back to the source.
    if (!toFixed(c / scale, m_m11) || !toFixed(-s / scale, m_m21) || !toFixed(s / scale, m_m12) ||
        !makeTarget(int(tw), int(th)))
        return nullptr;
    m_m22 = m_m11;
    if (mode == 0)
        quickRotate();
    else if (mode == 1)
        smoothRotate();
    return m_target;
}

window::Image* BitmapScaler::quarterTurn(int degrees) {
    int const w = sourceWidth(), h = m_sourceSize.height;
    bool const across = degrees != 180;
    if (!makeTarget(across ? h : w, across ? w : h))
        return nullptr;
    m_sourceRect = util::RectangleNM(0, 0, w, h);
    uint32_t* out = m_target->getImageBuffer();
    int const tw = m_targetSize.width;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t const p = sourcePixel(x, y);
            if (degrees == 90)
                out[int64_t(x) * tw + (h - 1 - y)] = p;
            else if (degrees == 180)
                out[int64_t(h - 1 - y) * tw + (w - 1 - x)] = p;
            else
                out[int64_t(w - 1 - x) * tw + y] = p;
        }
    return m_target;
}

void BitmapScaler::quickRotate() {
    int const tw = m_targetSize.width, th = m_targetSize.height;
    util::RectangleNM const& r = m_sourceRect;
    int64_t const cx = r.x + r.width / 2, cy = r.y + r.height / 2;
    uint32_t* out = m_target->getImageBuffer();
    for (int j = 0; j < th; ++j) {
        int64_t const v = -(th / 2) + j;
        for (int i = 0; i < tw; ++i) {
            int64_t b, c;
            xformpoint(-(tw / 2) + i, v, b, c);
            int64_t const x = cx + ((b + 32768) >> 16), y = cy + ((c + 32768) >> 16);
            bool const inside = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
            out[int64_t(j) * tw + i] = inside ? sourcePixel(x, y) : 0;
        }
    }
}

void BitmapScaler::smoothRotate() {
    int const tw = m_targetSize.width, th = m_targetSize.height;
    util::RectangleNM const& r = m_sourceRect;
    int64_t const cx = r.x + r.width / 2, cy = r.y + r.height / 2;
    // The box that bounds the image of one target pixel in the source.
    int64_t const xs[4] = {0, m_m11, m_m12, int64_t(m_m11) + m_m12};
    int64_t const ys[4] = {0, m_m21, m_m22, int64_t(m_m21) + m_m22};
    int64_t const left = *std::min_element(xs, xs + 4), top = *std::min_element(ys, ys + 4);
    int64_t const boxWidth = *std::max_element(xs, xs + 4) - left;
    int64_t const boxHeight = *std::max_element(ys, ys + 4) - top;
    auto inside = [&](int64_t x, int64_t y) {
        return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
    };
    uint32_t* out = m_target->getImageBuffer();
    for (int j = 0; j < th; ++j) {
        int64_t const v = -(th / 2) + j;
        for (int i = 0; i < tw; ++i) {
            int64_t b, c;
            xformpoint(-(tw / 2) + i, v, b, c);
            int64_t const x0 = cx * kOne + b + left, y0 = cy * kOne + c + top;
            // Pixels outside the rectangle count as transparent black; colour is averaged
            // over the pixels that have some alpha only.
            int64_t a = 0, total = 0, red = 0, green = 0, blue = 0, coloured = 0;
            sumFootprint(x0, x0 + boxWidth, y0, y0 + boxHeight,
                         [&](int64_t col, int64_t row, int64_t w) {
                             total += w;
                             if (!inside(col, row))
                                 return;
                             uint32_t const p = sourcePixel(col, row);
                             a += channel(p, 24) * w;
                             if (channel(p, 24) == 0)
                                 return;
                             red += channel(p, 16) * w;
                             green += channel(p, 8) * w;
                             blue += channel(p, 0) * w;
                             coloured += w;
                         });
            uint32_t& target = out[int64_t(j) * tw + i];
            if (total == 0) { // a box within one pixel, too small to weigh
                int64_t const x = x0 >> 16, y = y0 >> 16;
                target = inside(x, y) ? sourcePixel(x, y) : 0;
                continue;
            }
            auto average = [](int64_t sum, int64_t weight) {
                return weight == 0 ? 0 : std::min<int64_t>(255, sum / weight);
            };
            target = pack(average(a, total), average(red, coloured), average(green, coloured),
                          average(blue, coloured));
        }
    }
}

window::Image* BitmapScaler::detach() {
    return m_target.detach();
}

window::Image* BitmapScaler::getImage(int width, int height) {
    auto* image = new window::Image(width, height, 1, 0);
    image->setHasAlpha(1);
    return image;
}

void BitmapScaler::releaseImage(window::Image* image) {
    if (image)
        image->release();
}

void BitmapScaler::xformpoint(int64_t x, int64_t y, int64_t& outX, int64_t& outY) const {
    outX = x * m_m11 + y * m_m12;
    outY = x * m_m21 + y * m_m22;
}
