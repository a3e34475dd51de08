/*
 * Keeps the region as one host region, made on first use, into which one host region per added
 * rectangle is united; a null handle means empty, so each edit and query checks it first.
 */
#include "core/Region.h"

namespace util {

Region::~Region() {
    delete m_handle;
}

// The first part becomes the handle itself; any later part is united in and then freed, so the
// region owns every part it is given.
void Region::unite(host::PixmanRegion* part) {
    if (!m_handle) {
        m_handle = part;
        return;
    }
    m_handle->unite(*part);
    delete part;
}

void Region::addRect(RectangleNM const* r) {
    if (r)
        addRect(r->x, r->y, r->width, r->height);
}

void Region::addRect(int x, int y, int w, int h) {
    auto* part = new host::PixmanRegion;
    part->setRect(x, y, w, h);
    unite(part);
}

void Region::addRegion(Region& other) {
    if (!other.m_handle || &other == this)
        return;
    if (!m_handle)
        m_handle = new host::PixmanRegion;
    m_handle->unite(*other.m_handle);
}

void Region::intersectRect(int x, int y, int w, int h) {
    if (!m_handle)
        return;
    if (w <= 0 || h <= 0)
        reset();
    else
        m_handle->intersectRect(x, y, w, h);
}

void Region::move(int dx, int dy) {
    if (m_handle)
        m_handle->translate(dx, dy);
}

void Region::reset() {
    delete m_handle;
    m_handle = nullptr;
}

bool Region::isEmpty() const {
    return !m_handle || m_handle->isEmpty();
}

bool Region::inRegion(RectangleNM const& r) const {
    if (r.isEmpty() || !m_handle)
        return false;
    return m_handle->meetsRect(r.x, r.y, r.width, r.height);
}

} // namespace util
