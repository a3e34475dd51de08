#pragma once

#include "core/ClassDecl.h"
#include "core/Object.h"
#include "core/Region.h"

#include <cstdint>
#include <vector>

namespace window {

// A window's pixels as the program draws them: width x height ARGB words, rows top to bottom,
// and the region changed since the window last copied them to the screen. It knows nothing of
// the display, so that drawing into a window can be tested without one. Drawing treats its
// pixels as opaque; their alpha bytes carry no meaning.
//
// Threads: drawn into and copied out on the main thread only.
class ShadowBuffer : public lang::Object {
public:
    TESS_CLASS(ShadowBuffer, Object);

    // Sides are limited to 0 to kMaxSide.
    static constexpr int kMaxSide = 16384;

    // Opaque black, all of it changed.
    ShadowBuffer(int width, int height);
    ShadowBuffer(ShadowBuffer const&) = delete;
    ShadowBuffer& operator=(ShadowBuffer const&) = delete;

    // Keeps the pixels that both sizes share, makes the new ones opaque black and marks the
    // whole buffer changed.
    void resize(int width, int height);

    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    // Words per row.
    int getRowWords() const { return m_width; }
    uint32_t* getPixels() { return m_pixels.empty() ? nullptr : m_pixels.data(); }

    // Adds the rectangle, cut to the buffer, to the changed region.
    void invalidate(int x, int y, int w, int h);
    bool isDirty() const { return !m_dirty.isEmpty(); }
    // Adds the changed region to `into` and starts a new, empty one.
    void takeDirty(util::Region& into);

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint32_t> m_pixels;
    util::Region m_dirty;
};

} // namespace window
