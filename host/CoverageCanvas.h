#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

namespace host {

// A Cairo A8 surface of width x height pixels and its drawing context, for rasterising coverage
// (shapes, text), with the source set to full coverage. Both are freed with the holder,
// whatever happens between; an empty size or a surface that Cairo cannot make leaves the
// canvas not ready.
//
// Threads: a canvas belongs to the thread that made it.
class CoverageCanvas {
public:
    CoverageCanvas(int width, int height);
    ~CoverageCanvas();
    CoverageCanvas(CoverageCanvas const&) = delete;
    CoverageCanvas& operator=(CoverageCanvas const&) = delete;

    bool ready() const { return m_cr != nullptr; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    // The drawing context; null when the canvas is not ready.
    cairo_t* context() const { return m_cr; }

    // What has been drawn: one byte per pixel, `width` bytes per row, top row first.
    std::vector<uint8_t> coverage() const;

private:
    int m_width = 0;
    int m_height = 0;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
};

} // namespace host
