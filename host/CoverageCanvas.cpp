/*
 * Owns a Cairo A8 surface and its context for drawing coverage, and copies the drawn pixels out as
 * tightly packed rows.
 */
#include "host/CoverageCanvas.h"

#include <cstring>

namespace host {

CoverageCanvas::CoverageCanvas(int width, int height) {
    // Width and height stay 0 on every early return, so a canvas that is not ready reports an
    // empty size.
    if (width <= 0 || height <= 0)
        return;
    m_surface = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS)
        return;
    m_cr = cairo_create(m_surface);
    if (cairo_status(m_cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(m_cr);
        m_cr = nullptr;
        return;
    }
    cairo_set_source_rgba(m_cr, 0, 0, 0, 1);
    m_width = width;
    m_height = height;
}

CoverageCanvas::~CoverageCanvas() {
    if (m_cr)
        cairo_destroy(m_cr);
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

std::vector<uint8_t> CoverageCanvas::coverage() const {
    std::vector<uint8_t> bytes;
    if (!ready())
        return bytes;
    // Flushes so that drawing done through the context is in the surface's memory before it is
    // read.
    cairo_surface_flush(m_surface);
    bytes.resize(size_t(m_width) * size_t(m_height));
    unsigned char const* data = cairo_image_surface_get_data(m_surface);
    // Cairo may pad each row out to its stride, so rows are copied one by one into width-byte
    // rows.
    size_t stride = size_t(cairo_image_surface_get_stride(m_surface));
    for (int y = 0; y < m_height; ++y)
        std::memcpy(&bytes[size_t(y) * size_t(m_width)], data + size_t(y) * stride,
                    size_t(m_width));
    return bytes;
}

} // namespace host
