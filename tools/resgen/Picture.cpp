/*
 * Owns a Cairo ARGB32 surface and its drawing context and converts its pixels for saving. Cairo
 * holds premultiplied native-endian words with alpha in the top byte, so setPixel premultiplies on
 * the way in and straightRgba divides alpha out on the way out. drawSheet builds frame sheets by
 * running one drawing callback per cell in its own translated and clipped context.
 */
#include "tools/resgen/Picture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

namespace resgen {

namespace {

std::uint8_t channel(double v) {
    // Clamps to [0, 1] and rounds to nearest: 0.5 gives 127.5, which lround makes 128.
    return std::uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

} // namespace

Picture::Picture(int width, int height) : m_width(width), m_height(height) {
    // Zero and negative sizes are rejected before Cairo sees them.
    if (width < 1 || height < 1)
        throw std::invalid_argument("picture size " + std::to_string(width) + " x " +
                                    std::to_string(height));
    m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // On failure Cairo hands back a surface in an error state rather than null, so that surface is
    // destroyed before throwing.
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(m_surface);
        throw std::runtime_error("cannot make a picture of " + std::to_string(width) + " x " +
                                 std::to_string(height));
    }
    m_cr = cairo_create(m_surface);
}

// The source is left holding null pointers, so its destructor frees nothing that now belongs here.
Picture::Picture(Picture&& other) noexcept
    : m_width(other.m_width), m_height(other.m_height),
      m_surface(std::exchange(other.m_surface, nullptr)), m_cr(std::exchange(other.m_cr, nullptr)) {
}

Picture& Picture::operator=(Picture&& other) noexcept {
    // Guards self-move, which would otherwise destroy the surface that is about to be kept.
    if (this != &other) {
        reset();
        m_width = other.m_width;
        m_height = other.m_height;
        m_surface = std::exchange(other.m_surface, nullptr);
        m_cr = std::exchange(other.m_cr, nullptr);
    }
    return *this;
}

Picture::~Picture() {
    reset();
}

void Picture::reset() {
    // The null checks let moved-from pictures be destroyed and reset twice.
    if (m_cr)
        cairo_destroy(m_cr);
    if (m_surface)
        cairo_surface_destroy(m_surface);
    m_cr = nullptr;
    m_surface = nullptr;
}

void Picture::setPixel(int x, int y, Rgba const& c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    // Flush before writing memory directly so Cairo's pending drawing lands first; the dirty mark
    // afterwards tells Cairo the pixel changed.
    cairo_surface_flush(m_surface);
    unsigned char* row =
        cairo_image_surface_get_data(m_surface) + y * cairo_image_surface_get_stride(m_surface);
    double a = std::clamp(c.a, 0.0, 1.0);
    // Premultiplied: red 1.0 at alpha 0.5 stores red 128 and alpha 128.
    std::uint32_t pixel = std::uint32_t(channel(a)) << 24 | std::uint32_t(channel(c.r * a)) << 16 |
                          std::uint32_t(channel(c.g * a)) << 8 | std::uint32_t(channel(c.b * a));
    reinterpret_cast<std::uint32_t*>(row)[x] = pixel;
    cairo_surface_mark_dirty_rectangle(m_surface, x, y, 1, 1);
}

std::vector<std::uint8_t> Picture::straightRgba() const {
    cairo_surface_flush(m_surface);
    unsigned char const* data = cairo_image_surface_get_data(m_surface);
    int stride = cairo_image_surface_get_stride(m_surface);
    std::vector<std::uint8_t> out(std::size_t(m_width) * std::size_t(m_height) * 4);
    std::uint8_t* o = out.data();
    for (int y = 0; y < m_height; ++y) {
        auto const* row = reinterpret_cast<std::uint32_t const*>(data + y * stride);
        for (int x = 0; x < m_width; ++x, o += 4) {
            std::uint32_t p = row[x];
            unsigned a = p >> 24;
            // Fully clear pixels become all zero, which also keeps the division below from seeing
            // 0.
            if (a == 0) {
                o[0] = o[1] = o[2] = o[3] = 0;
                continue;
            }
            // Undo the premultiplication, rounding to nearest.
            auto unpremultiply = [a](unsigned v) {
                // Rounded division: v = 64 with a = 128 gives (16320 + 64) / 128 = 128; the min
                // caps any v above a at 255.
                return std::uint8_t(std::min(255u, (v * 255u + a / 2) / a));
            };
            o[0] = unpremultiply((p >> 16) & 0xFF);
            o[1] = unpremultiply((p >> 8) & 0xFF);
            o[2] = unpremultiply(p & 0xFF);
            o[3] = std::uint8_t(a);
        }
    }
    return out;
}

Picture drawSheet(int cellWidth, int cellHeight, int cols, int rows,
                  std::function<void(cairo_t*, int)> const& draw) {
    Picture sheet(cellWidth * cols, cellHeight * rows);
    cairo_t* cr = sheet.cr();
    for (int cell = 0; cell < cols * rows; ++cell) {
        cairo_save(cr);
        // Cells go left to right, then down: cell 5 with 3 columns sits at column 2, row 1, so at
        // (2 * cellWidth, cellHeight).
        cairo_translate(cr, (cell % cols) * cellWidth, (cell / cols) * cellHeight);
        cairo_rectangle(cr, 0, 0, cellWidth, cellHeight);
        cairo_clip(cr);
        // Clears the rectangle left in the path by the clip, so draw starts with an empty path.
        cairo_new_path(cr);
        draw(cr, cell);
        cairo_restore(cr);
    }
    return sheet;
}

} // namespace resgen
