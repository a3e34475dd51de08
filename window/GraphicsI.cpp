/*
 * Draws on an image in memory, for GraphicsI. Rectangles, images and shadows go through the
 * blitter in software, and single pixels are written straight into the image buffer. Shapes, lines
 * and text are left to GraphicsW, which reaches the image's pixels through the target and changed
 * overrides. Until createDC succeeds, only m_clipRect limits the software operations. Any call
 * that needs the clip region binds the context first, by calling createDC directly or through
 * getClipRgn. Binding rebuilds the region from m_clipRect, so clips set before binding are not
 * lost.
 */
#include "window/GraphicsI.h"

#include "core/Region.h"
#include "core/TRelease.h"
#include "window/CDC.h"
#include "window/DrawInPort.h"
#include "window/FancyHelper.h"
#include "window/Image.h"

#include <algorithm>
#include <optional>

namespace window {

// The clip rectangle is in image pixels, with the offset already applied. It starts as the whole
// image, and clipRect only ever narrows it.
GraphicsI::GraphicsI(Image& image, FancyHelper* blitter)
    : m_blitter(lang::retainRef(blitter)), m_image(lang::retainRef(&image)),
      m_clipRect(0, 0, image.getWidth(), image.getHeight()) {}

GraphicsI::~GraphicsI() = default;

void GraphicsI::createDC() {
    // Binding happens once. Later calls keep the region as it stands, with every clipRect,
    // clipExclude and clipRgn applied since.
    if (m_dc)
        return;
    CDC* dc = m_image->getWriteDC();
    // Without a write device context the context stays unbound, and the next operation that needs
    // the region tries again.
    if (!dc)
        return;
    // m_dc must be set before the GraphicsW::clipRect call below, because that call does nothing
    // while m_dc is null.
    m_dc = lang::retainRef(dc);
    m_port = m_image;
    m_clip.reset();
    // Subtracting the offset undoes the one GraphicsW::clipRect adds. For example, clipRect(10,
    // 10, ...) under offset (5, 5) stored (15, 15) in m_clipRect, and (10, 10) is passed on, which
    // becomes (15, 15) again.
    m_clip.addRect(0, 0, m_image->getWidth(), m_image->getHeight());
    // The region starts as the clip rectangle; the window context's clipRect adds the offset.
    GraphicsW::clipRect(m_clipRect.x - m_offsetX, m_clipRect.y - m_offsetY, m_clipRect.width,
                        m_clipRect.height);
}

GraphicsW::Target GraphicsI::target() {
    Target t;
    t.pixels = reinterpret_cast<uint32_t*>(m_image->getImageBuffer());
    if (t.pixels) {
        t.width = m_image->getWidth();
        t.height = m_image->getHeight();
        t.rowWords = int(unsigned(m_image->getImageBufferWidth()) / 4);
        // Not opaque, so GraphicsW's blend composites shapes and text over each pixel's own alpha.
        // An image without a buffer leaves the target without pixels, and GraphicsW then draws
        // nothing.
        t.opaque = false;
    }
    return t;
}

// Images have nothing to invalidate, so GraphicsW's reports of changed areas are dropped.
void GraphicsI::changed(int, int, int, int) {}

FancyHelper* GraphicsI::getFancyHelper() {
    if (!m_blitter)
        m_blitter = lang::adoptRef(new FancyHelper);
    return m_blitter;
}

void GraphicsI::beginDrawing() {
    createDC();
    GraphicsW::beginDrawing();
}

void GraphicsI::endDrawing() {
    createDC();
    GraphicsW::endDrawing();
}

void GraphicsI::clipRect(int x, int y, int w, int h) {
    // The offset in force now is applied once, here. The region is narrowed too only when bound;
    // otherwise createDC copies this rectangle into it later.
    m_clipRect.intersect(util::RectangleNM(shifted(x, m_offsetX), shifted(y, m_offsetY), w, h));
    if (m_dc)
        GraphicsW::clipRect(x, y, w, h);
}

Graphics* GraphicsI::create() {
    // The new context shares the blitter. Its colour, font and draw mode are not carried over.
    auto* g = new GraphicsI(*m_image, m_blitter);
    if (m_dc) {
        g->m_dc = m_dc;
        g->m_port = m_port;
        // A bound context passes on its device context and a copy of its region. An unbound one
        // passes on only the rectangle, and the copy binds itself when needed.
        g->m_clip.addRegion(m_clip);
    }
    g->m_offsetX = m_offsetX;
    g->m_offsetY = m_offsetY;
    g->m_clipRect = m_clipRect;
    g->m_penWidth = m_penWidth;
    return g;
}

// ---- single pixels ----

uint32_t* GraphicsI::pixelAt(int x, int y) {
    int const px = shifted(x, m_offsetX), py = shifted(y, m_offsetY);
    // Bounds are checked against the image, not the clip, so single pixels ignore both the clip
    // rectangle and the clip region.
    if (px < 0 || py < 0 || px >= m_image->getWidth() || py >= m_image->getHeight())
        return nullptr;
    auto* pixels = reinterpret_cast<uint32_t*>(m_image->getImageBuffer());
    if (!pixels)
        return nullptr;
    // Rows are getImageBufferWidth bytes apart, which is read as a count of 32-bit words after
    // dividing by 4.
    return pixels + size_t(py) * (unsigned(m_image->getImageBufferWidth()) / 4) + size_t(px);
}

void GraphicsI::setPixel(int x, int y, unsigned int argb) {
    uint32_t* p = pixelAt(x, y);
    if (!p)
        return;
    // Only an alpha of 0xFF is above this bound, so opaque colours are stored as they are.
    if (argb > 0xFEFFFFFFu) {
        *p = argb;
        return;
    }
    // Over what is there, as if it were opaque; the pixel becomes opaque.
    uint32_t const a = argb >> 24, d = *p;
    uint32_t out = 0xFF000000u;
    // Each channel is (s*a + d*(256 - a)) >> 8. At a = 128, s = 255 over d = 0 gives 127. At a = 0
    // the channel is unchanged, but the pixel still becomes opaque.
    for (int shift = 0; shift < 24; shift += 8)
        out |= ((((argb >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * (256 - a)) >> 8) << shift;
    *p = out;
}

void GraphicsI::setPixel(int x, int y) {
    // The colour is stored without blending.
    if (uint32_t* p = pixelAt(x, y))
        *p = m_color.getRGB();
}

unsigned int GraphicsI::getPixel(int x, int y) {
    uint32_t* p = pixelAt(x, y);
    return p ? *p : 0;
}

// ---- rectangles and images through the blitter ----

void GraphicsI::fillRect(int x, int y, int w, int h) {
    // Only the clip rectangle limits this fill. Regions from clipExclude or clipRgn do not.
    util::RectangleNM r = m_clipRect.intersection(
        util::RectangleNM(shifted(x, m_offsetX), shifted(y, m_offsetY), w, h));
    FancyHelper* blitter = getFancyHelper();
    int const value =
        blitter->getPixelValue(m_color.getRed(), m_color.getGreen(), m_color.getBlue());
    if (int* pixels = reinterpret_cast<int*>(m_image->getImageBuffer()))
        blitter->fillRect(pixels, int(unsigned(m_image->getImageBufferWidth()) / 4),
                          m_image->getHeight(), value, r);
}

void GraphicsI::fillRectAlpha(int x, int y, int w, int h, int argb) {
    FancyHelper* blitter = getFancyHelper();
    std::optional<DrawInPort> port;
    // The port bracket is set up only for images that have a system object.
    if (m_image->hasSystemObj())
        port.emplace(this);
    // getClipRgn binds the context. The copy it returns is released when `region` goes out of
    // scope.
    lang::TRelease<util::Region> region(getClipRgn());
    region->intersectRect(shifted(x, m_offsetX), shifted(y, m_offsetY), w, h);
    int* pixels = reinterpret_cast<int*>(m_image->getImageBuffer());
    if (!pixels || region->isEmpty())
        return;
    int const rowLength = int(unsigned(m_image->getImageBufferWidth()) / 4);
    for (host::PixmanRegion::Box const& b : region->getHandle()->boxes()) {
        util::RectangleNM r(b.left, b.top, b.right - b.left, b.bottom - b.top);
        blitter->fillRectAlpha(pixels, rowLength, m_image->getHeight(), argb, r);
    }
}

bool GraphicsI::drawImage(Image& source, int x, int y) {
    if (!source.validAfterReload())
        return false;
    // Opaque pictures between two images with surfaces are copied as they are.
    if (!source.hasAlpha() && source.hasSystemObj() && m_image->hasSystemObj() && m_drawMode != 1)
        return GraphicsW::drawImage(source, x, y);

    FancyHelper* blitter = getFancyHelper();
    blitter->setImage(source);
    std::optional<DrawInPort> port;
    if (m_image->hasSystemObj())
        port.emplace(this);
    lang::TRelease<util::Region> region(getClipRgn());
    int* pixels = reinterpret_cast<int*>(m_image->getImageBuffer());
    // An empty clip or missing pixels still answers true. Only a source that is not valid after
    // reload answers false.
    if (!pixels || region->isEmpty())
        return true;
    // draw and drawAdd are given the row length in bytes, while fillRect, fillRectAlpha and
    // drawShadow are given it in words.
    int const rowBytes = m_image->getImageBufferWidth();
    int const px = shifted(x, m_offsetX), py = shifted(y, m_offsetY);
    // This flag comes from the target image, not from the source.
    unsigned char const hasAlpha = m_image->hasAlpha() ? 1 : 0;
    for (host::PixmanRegion::Box const& b : region->getHandle()->boxes()) {
        util::RectangleNM r(b.left, b.top, b.right - b.left, b.bottom - b.top);
        if (m_drawMode == 1)
            blitter->drawAdd(pixels, rowBytes, m_image->getWidth(), m_image->getHeight(), px, py, r,
                             nullptr, hasAlpha);
        else
            blitter->draw(pixels, rowBytes, m_image->getWidth(), m_image->getHeight(), px, py, r,
                          nullptr, hasAlpha);
    }
    return true;
}

bool GraphicsI::drawImageShadow(Image& source, int x, int y) {
    DrawInPort port(this);
    FancyHelper* blitter = getFancyHelper();
    blitter->setImage(source);
    // Box by box through the clip region, as drawImage does: darkening the clip's bounding
    // box would touch pixels outside the region, and a second pass darkens them again.
    lang::TRelease<util::Region> region(getClipRgn());
    int* pixels = reinterpret_cast<int*>(m_image->getImageBuffer());
    if (!pixels || region->isEmpty())
        return true;
    int const rowLength = int(unsigned(m_image->getImageBufferWidth()) / 4);
    int const px = shifted(x, m_offsetX), py = shifted(y, m_offsetY);
    for (host::PixmanRegion::Box const& b : region->getHandle()->boxes()) {
        util::RectangleNM r(b.left, b.top, b.right - b.left, b.bottom - b.top);
        blitter->drawShadow(pixels, rowLength, m_image->getHeight(), px, py, r, nullptr);
    }
    // This always answers true, even when nothing was darkened.
    return true;
}

} // namespace window
