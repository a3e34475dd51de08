#pragma once

#include "tools/resgen/Colour.h"

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace resgen {

// A picture that Cairo draws into. Cairo keeps premultiplied pixels; straightRgba() hands out
// straight-alpha RGBA bytes, which is what the game's PNG files hold. Move-only: the surface and
// its drawing context belong to the picture.
class Picture {
public:
    Picture(int width, int height);
    Picture(Picture&& other) noexcept;
    Picture& operator=(Picture&& other) noexcept;
    Picture(Picture const&) = delete;
    Picture& operator=(Picture const&) = delete;
    ~Picture();

    int width() const { return m_width; }
    int height() const { return m_height; }
    cairo_t* cr() const { return m_cr; }
    cairo_surface_t* surface() const { return m_surface; }

    // Replaces one pixel (no blending); coordinates outside the picture are ignored.
    void setPixel(int x, int y, Rgba const& colour);
    // Straight-alpha RGBA, row by row; colour under alpha 0 is black.
    std::vector<std::uint8_t> straightRgba() const;

private:
    void reset();

    int m_width = 0;
    int m_height = 0;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
};

// Draws a frame sheet of cols x rows cells of cellWidth x cellHeight. For each cell (numbered
// row by row, so a one-column sheet numbers its rows) the context is saved, moved to the cell's
// corner and clipped to it, draw(cr, cell) runs, and the context is restored.
Picture drawSheet(int cellWidth, int cellHeight, int cols, int rows,
                  std::function<void(cairo_t*, int)> const& draw);

} // namespace resgen
