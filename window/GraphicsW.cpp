/*
 * Rasterises drawing in software onto a window's shadow buffer, and serves as the base that
 * GraphicsI redirects to image pixels. Every operation calls the createDC hook first and moves its
 * coordinates by the offset, using additions that saturate at the 32-bit limits. Shapes, lines and
 * curves become a host::ShapeMask and text becomes a host::TextMask, both computed only inside the
 * clip's bounds within the target. paintCoverage then blends that coverage into the pixels of each
 * clip-region box, and changed reports the box that was touched. Rectangles and image copies are
 * written opaque through the same clip boxes.
 */
#include "window/GraphicsW.h"

#include "core/Lock.h"
#include "core/Polygon.h"
#include "core/TRelease.h"
#include "host/FontFace.h"
#include "host/ShapeMask.h"
#include "window/CDC.h"
#include "window/DrawInPort.h"
#include "window/Font.h"
#include "window/FontMetrics.h"
#include "window/Image.h"
#include "window/ShadowBuffer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace window {

namespace {

// The surface that this thread draws into, between beginDrawing and endDrawing.
thread_local lang::Object* tCurrentPort = nullptr;

// Text without a font: the box starts this far above the baseline, and the text is set in the
// default face.
constexpr int kAscentWithoutFont = 9;
constexpr char const* kDefaultFamily = "Helvetica";
// Text is laid out in a box this wide and tall, right and down from its top-left corner.
constexpr int kTextBoxSide = 1000;
// The ellipsis is a single byte, so shortened text stays one byte per character.
constexpr char kEllipsis = '\x85';

host::FontFace const& faceOf(Font* font) {
    // Without a font, text is laid out in the default family.
    return font ? font->face() : host::FontFace::find(kDefaultFamily, 0, 0);
}

// Colour rgb at coverage c over d. An opaque target keeps alpha 255; otherwise the colour is
// composited over d's non-premultiplied alpha, so that a fully covered pixel becomes exactly
// the colour and one over a transparent pixel keeps the colour with alpha c.
uint32_t blend(uint32_t d, uint32_t rgb, uint32_t c, bool opaque) {
    if (c >= 255)
        return 0xFF000000u | rgb;
    uint32_t const da = opaque ? 255 : d >> 24;
    if (da == 0)
        return (c << 24) | rgb;
    // The source weighs c*255 and the target da*(255 - c). At c = 128 over da = 255 the alpha
    // comes to 255. At c = 128 over da = 128 the total is 48896 and the alpha comes to 192.
    uint32_t const ws = c * 255, wd = da * (255 - c), total = ws + wd;
    uint32_t out = ((total + 127) / 255) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t s = (rgb >> shift) & 0xFF, t = (d >> shift) & 0xFF;
        out |= ((s * ws + t * wd + total / 2) / total) << shift;
    }
    return out;
}

// a + b, held within 32 bits.
int sum(int a, int b) {
    return int(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX));
}

// Half-open: right and bottom are excluded. meet can produce an inverted box, which counts as
// empty.
struct Box {
    int left, top, right, bottom;
    bool empty() const { return left >= right || top >= bottom; }
};

Box meet(Box a, Box const& b) {
    return Box{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
}

// A negative width or height gives an empty box, and the far edge saturates instead of wrapping.
Box boxOf(int left, int top, int width, int height) {
    return Box{left, top, sum(left, std::max(width, 0)), sum(top, std::max(height, 0))};
}

} // namespace

// Saturates: INT32_MAX plus 1 stays INT32_MAX, so a large offset cannot wrap coordinates onto the
// other side.
int GraphicsW::shifted(int a, int b) {
    return sum(a, b);
}

GraphicsW::GraphicsW() = default;

GraphicsW::GraphicsW(CDC* dc) : m_dc(lang::retainRef(dc)) {
    if (m_dc)
        m_port = m_dc->getWindow();
    // Without a device context or window, the clip stays empty and every drawing operation returns
    // early.
    if (ShadowBuffer* window = m_dc ? m_dc->getWindow() : nullptr)
        m_clip.addRect(0, 0, window->getWidth(), window->getHeight());
}

GraphicsW::GraphicsW(ShadowBuffer* window) : m_dc(lang::adoptRef(new CDC(window))), m_port(window) {
    if (window)
        m_clip.addRect(0, 0, window->getWidth(), window->getHeight());
}

GraphicsW::GraphicsW(GraphicsW const& other)
    : Graphics(), m_dc(other.m_dc), m_port(other.m_port), m_penWidth(other.m_penWidth) {
    // The offset is not copied here; create adds it through setOffset.
    m_clip.addRegion(const_cast<util::Region&>(other.m_clip));
}

GraphicsW::~GraphicsW() {
    // Released here rather than as members, so that it happens under the lock.
    lang::Lock lock(gMutex);
    m_dc = nullptr;
    m_font = nullptr;
}

GraphicsW::Target GraphicsW::target() {
    Target t;
    ShadowBuffer* window = m_dc ? m_dc->getWindow() : nullptr;
    // A buffer without pixels answers an empty target, so shapes, text and copies are skipped.
    if (window && window->getPixels()) {
        t.pixels = window->getPixels();
        t.width = window->getWidth();
        t.height = window->getHeight();
        t.rowWords = window->getRowWords();
        t.opaque = true;
    }
    return t;
}

void GraphicsW::changed(int left, int top, int right, int bottom) {
    // Turns the half-open edges into a width and height for the window.
    if (ShadowBuffer* window = m_dc ? m_dc->getWindow() : nullptr)
        window->invalidate(left, top, right - left, bottom - top);
}

// A window context is bound from its constructor, so nothing is done here.
void GraphicsW::createDC() {}

// ---- clip and offset ----

void GraphicsW::clipRect(int x, int y, int w, int h) {
    // Without a device context the clip is left unchanged.
    if (m_dc)
        m_clip.intersectRect(shifted(x, m_offsetX), shifted(y, m_offsetY), w, h);
}

void GraphicsW::clipExclude(int x, int y, int w, int h) {
    createDC();
    if (host::PixmanRegion* handle = m_clip.getHandle())
        handle->subtractRect(shifted(x, m_offsetX), shifted(y, m_offsetY), w, h);
}

void GraphicsW::clipRgn(util::Region& region) {
    createDC();
    // Without this check, the reset would empty the region before it is copied into itself.
    if (&region == &m_clip)
        return;
    m_clip.reset();
    m_clip.addRegion(region);
}

util::Region* GraphicsW::getClipRgn() {
    createDC();
    auto* copy = new util::Region;
    copy->addRegion(m_clip);
    return copy;
}

util::RectangleNM GraphicsW::getClipBounds() {
    createDC();
    if (m_clip.isEmpty())
        return util::RectangleNM();
    host::PixmanRegion::Box b = m_clip.getHandle()->extents();
    return util::RectangleNM(b.left, b.top, b.right - b.left, b.bottom - b.top);
}

void GraphicsW::getOffset(int& x, int& y) {
    x = m_offsetX;
    y = m_offsetY;
}

// Adds to the current offset, so calls accumulate. For example, (3, 0) twice gives (6, 0).
void GraphicsW::setOffset(int dx, int dy) {
    m_offsetX = shifted(m_offsetX, dx);
    m_offsetY = shifted(m_offsetY, dy);
}

int GraphicsW::setDrawMode(int mode) {
    // Any value is stored. GraphicsI::drawImage treats 1 as additive.
    int previous = m_drawMode;
    m_drawMode = mode;
    return previous;
}

// ---- contexts and ports ----

Graphics* GraphicsW::create() {
    createDC();
    auto* g = new GraphicsW(*this);
    g->setOffset(m_offsetX, m_offsetY);
    return g;
}

void GraphicsW::dispose() {
    lang::Lock lock(gMutex);
    // Afterwards target has no pixels, so all drawing stops while the clip and offset stay.
    m_dc = nullptr;
}

void GraphicsW::beginDrawing() {
    createDC();
    // Nested brackets on one context keep the port that was current before the outermost.
    if (m_drawDepth++ == 0)
        m_savedPort = tCurrentPort;
    tCurrentPort = m_port;
}

void GraphicsW::endDrawing() {
    // Surplus endDrawing calls are ignored, and the saved port comes back only when the outermost
    // bracket closes.
    if (m_drawDepth > 0 && --m_drawDepth == 0)
        tCurrentPort = m_savedPort;
}

lang::Object* GraphicsW::getMacPort() {
    createDC();
    return m_port;
}

void GraphicsW::setColor(Color const& color) {
    m_color = color;
}

void GraphicsW::setFont(Font* font) {
    createDC();
    DrawInPort port(this);
    // A null font clears it, and text then uses the default face with kAscentWithoutFont.
    if (font)
        font->apply();
    m_font = lang::retainRef(font);
}

// ---- pixels ----

bool GraphicsW::drawImage(Image& image, int x, int y) {
    if (!image.validAfterReload())
        return false;
    createDC();
    DrawInPort port(this);
    // A plain copy: the picture's alpha is not used.
    uint32_t const* bits = image.bitMapForCopyBits();
    // A null bitmap is caught in copyPixels, but the call still answers true.
    copyPixels(bits, int(unsigned(image.getImageBufferWidth()) / 4), image.getWidth(),
               image.getHeight(), shifted(x, m_offsetX), shifted(y, m_offsetY));
    return true;
}

// A window context cannot darken under an image, and answers false.
bool GraphicsW::drawImageShadow(Image&, int, int) {
    return false;
}

// A window context neither sets nor reads single pixels; getPixel answers 0.
void GraphicsW::setPixel(int, int, unsigned int) {}

void GraphicsW::setPixel(int x, int y) {
    setPixel(x, y, m_color.getRGB());
}

unsigned int GraphicsW::getPixel(int, int) {
    return 0;
}

void GraphicsW::paintCoverage(int left, int top, int width, int height, uint8_t const* coverage,
                              int rowBytes) {
    Target t = target();
    if (!t.pixels || m_clip.isEmpty() || width <= 0 || height <= 0)
        return;
    uint32_t const rgb = m_color.getRGB() & 0xFFFFFFu;
    // Coverage rows start at (left, top) and are rowBytes apart. The area is cut to the target
    // first and then to each clip box.
    Box const area = meet(boxOf(left, top, width, height), Box{0, 0, t.width, t.height});
    Box touched{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (host::PixmanRegion::Box const& c : m_clip.getHandle()->boxes()) {
        Box b = meet(area, Box{c.left, c.top, c.right, c.bottom});
        if (b.empty())
            continue;
        for (int y = b.top; y < b.bottom; ++y) {
            uint8_t const* cover = coverage + size_t(y - top) * size_t(rowBytes) + (b.left - left);
            uint32_t* row = t.pixels + size_t(y) * size_t(t.rowWords) + b.left;
            for (int i = 0; i < b.right - b.left; ++i)
                if (cover[i] != 0)
                    row[i] = blend(row[i], rgb, cover[i], t.opaque);
        }
        // The union of every painted box is reported once, after the loop.
        touched = Box{std::min(touched.left, b.left), std::min(touched.top, b.top),
                      std::max(touched.right, b.right), std::max(touched.bottom, b.bottom)};
    }
    if (!touched.empty())
        changed(touched.left, touched.top, touched.right, touched.bottom);
}

void GraphicsW::paintShape(host::ShapeMask const& mask) {
    if (!mask.empty())
        paintCoverage(mask.left(), mask.top(), mask.width(), mask.height(), mask.row(0),
                      mask.width());
}

void GraphicsW::paintRect(int left, int top, int width, int height, uint32_t rgb) {
    Target t = target();
    if (!t.pixels || m_clip.isEmpty())
        return;
    Box const area = meet(boxOf(left, top, width, height), Box{0, 0, t.width, t.height});
    // Always opaque; the colour's alpha is dropped by the caller.
    uint32_t const value = 0xFF000000u | rgb;
    for (host::PixmanRegion::Box const& c : m_clip.getHandle()->boxes()) {
        Box b = meet(area, Box{c.left, c.top, c.right, c.bottom});
        if (b.empty())
            continue;
        for (int y = b.top; y < b.bottom; ++y)
            std::fill(t.pixels + size_t(y) * size_t(t.rowWords) + b.left,
                      t.pixels + size_t(y) * size_t(t.rowWords) + b.right, value);
        changed(b.left, b.top, b.right, b.bottom);
    }
}

void GraphicsW::copyPixels(uint32_t const* source, int sourceRowWords, int width, int height,
                           int left, int top) {
    Target t = target();
    if (!t.pixels || !source || m_clip.isEmpty())
        return;
    Box const area = meet(boxOf(left, top, width, height), Box{0, 0, t.width, t.height});
    for (host::PixmanRegion::Box const& c : m_clip.getHandle()->boxes()) {
        Box b = meet(area, Box{c.left, c.top, c.right, c.bottom});
        if (b.empty())
            continue;
        for (int y = b.top; y < b.bottom; ++y)
            std::copy_n(source + size_t(y - top) * size_t(sourceRowWords) + (b.left - left),
                        b.right - b.left, t.pixels + size_t(y) * size_t(t.rowWords) + b.left);
        changed(b.left, b.top, b.right, b.bottom);
    }
}

// ---- shapes ----

namespace {

std::vector<host::ShapeMask::Point> pointsOf(tagPOINT const* points, int count, int dx, int dy) {
    std::vector<host::ShapeMask::Point> moved;
    // A negative count gives no points.
    moved.reserve(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        moved.push_back(host::ShapeMask::Point{sum(points[i].x, dx), sum(points[i].y, dy)});
    return moved;
}

// Where drawing may change pixels: the clip's bounds within the target. Answers false when
// that is nothing.
bool drawingWindow(util::Region& clip, int width, int height, host::ShapeMask::Window& window) {
    if (clip.isEmpty())
        return false;
    host::PixmanRegion::Box b = clip.getHandle()->extents();
    window = host::ShapeMask::Window{std::max(b.left, 0), std::max(b.top, 0),
                                     std::min(b.right, width), std::min(b.bottom, height)};
    return window.left < window.right && window.top < window.bottom;
}

} // namespace

void GraphicsW::fillOval(int x, int y, int w, int h) {
    createDC();
    DrawInPort port(this);
    Target t = target();
    host::ShapeMask::Window window;
    if (t.pixels && drawingWindow(m_clip, t.width, t.height, window))
        paintShape(
            host::ShapeMask::oval(shifted(x, m_offsetX), shifted(y, m_offsetY), w, h, window));
}

void GraphicsW::fillRect(int x, int y, int w, int h) {
    createDC();
    DrawInPort port(this);
    paintRect(shifted(x, m_offsetX), shifted(y, m_offsetY), w, h, m_color.getRGB() & 0xFFFFFFu);
}

void GraphicsW::fillRectAlpha(int x, int y, int w, int h, int argb) {
    createDC();
    DrawInPort port(this);
    // A window has no alpha to blend with: the colour is painted opaque.
    paintRect(shifted(x, m_offsetX), shifted(y, m_offsetY), w, h, uint32_t(argb) & 0xFFFFFFu);
}

void GraphicsW::drawLine(int x1, int y1, int x2, int y2, int width) {
    createDC();
    DrawInPort port(this);
    // The width is stored even when nothing is drawn, and drawPolygon and drawBezier use it later.
    m_penWidth = width;
    tagPOINT ends[2] = {{x1, y1}, {x2, y2}};
    Target t = target();
    host::ShapeMask::Window window;
    if (t.pixels && drawingWindow(m_clip, t.width, t.height, window))
        paintShape(
            host::ShapeMask::pen(pointsOf(ends, 2, m_offsetX, m_offsetY), false, width, window));
}

void GraphicsW::drawPath(util::Polygon* polygon, int width) {
    createDC();
    DrawInPort port(this);
    // The pen width is recorded before the checks, so a path of fewer than two points still sets
    // it.
    m_penWidth = width;
    Target t = target();
    host::ShapeMask::Window window;
    if (polygon && polygon->getCount() >= 2 && t.pixels &&
        drawingWindow(m_clip, t.width, t.height, window))
        paintShape(host::ShapeMask::pen(
            pointsOf(polygon->getPoints(), polygon->getCount(), m_offsetX, m_offsetY), false, width,
            window));
}

void GraphicsW::drawPolygon(util::Polygon* polygon) {
    createDC();
    DrawInPort port(this);
    Target t = target();
    host::ShapeMask::Window window;
    if (polygon && polygon->getCount() >= 2 && t.pixels &&
        drawingWindow(m_clip, t.width, t.height, window))
        paintShape(host::ShapeMask::pen(
            pointsOf(polygon->getPoints(), polygon->getCount(), m_offsetX, m_offsetY), true,
            m_penWidth, window));
}

void GraphicsW::fillPolygon(util::Polygon* polygon) {
    createDC();
    DrawInPort port(this);
    Target t = target();
    host::ShapeMask::Window window;
    // A fill needs at least three points, while outlines need two.
    if (polygon && polygon->getCount() >= 3 && t.pixels &&
        drawingWindow(m_clip, t.width, t.height, window))
        paintShape(host::ShapeMask::polygon(
            pointsOf(polygon->getPoints(), polygon->getCount(), m_offsetX, m_offsetY), window));
}

void GraphicsW::drawBezier(tagPOINT const* points, int count, int x, int y, int scale) {
    createDC();
    DrawInPort port(this);
    util::Polygon path;
    // The path is built without the offset. pointsOf adds it once, as the points become mask
    // points.
    bezierPoints(points, count, x, y, scale, path);
    Target t = target();
    host::ShapeMask::Window window;
    if (path.getCount() > 0 && t.pixels && drawingWindow(m_clip, t.width, t.height, window))
        paintShape(
            host::ShapeMask::pen(pointsOf(path.getPoints(), path.getCount(), m_offsetX, m_offsetY),
                                 false, m_penWidth, window));
}

void GraphicsW::fillBezier(tagPOINT const* points, int count, int scale) {
    createDC();
    DrawInPort port(this);
    util::Polygon path;
    // No move here; fillPolygon applies the offset and makes its own port bracket.
    bezierPoints(points, count, 0, 0, scale, path);
    fillPolygon(&path);
}

// ---- text ----

void GraphicsW::paintText(char const* bytes, int length, int penX, int penY,
                          util::RectangleNM box) {
    Target t = target();
    host::ShapeMask::Window window;
    if (length <= 0 || !t.pixels || !drawingWindow(m_clip, t.width, t.height, window))
        return;
    // The text box is cut to the clip's drawing window, so glyphs outside it are never rasterised.
    Box area = meet(boxOf(box.x, box.y, box.width, box.height),
                    Box{window.left, window.top, window.right, window.bottom});
    if (area.empty())
        return;
    host::TextMask mask = faceOf(m_font).rasterise(
        bytes, size_t(length),
        host::TextRect{int(int64_t(area.left) - penX), int(int64_t(area.top) - penY),
                       area.right - area.left, area.bottom - area.top});
    if (!mask.empty())
        paintCoverage(penX + mask.bounds.left, penY + mask.bounds.top, mask.bounds.width,
                      mask.bounds.height, mask.coverage.data(), mask.bounds.width);
}

void GraphicsW::drawString(lang::String const& s, int x, int y) {
    drawBytes(reinterpret_cast<unsigned char const*>(static_cast<char const*>(s)), 0, s.length(), x,
              y);
}

void GraphicsW::drawBytes(unsigned char const* data, int offset, int length, int x, int y) {
    createDC();
    DrawInPort port(this);
    if (!data || offset < 0 || length <= 0)
        return;
    int ascent = kAscentWithoutFont;
    if (m_font) {
        // The font's metrics decide how far the box hangs above y.
        lang::TRelease<FontMetrics> metrics(m_font->getFontMetrics());
        ascent = metrics->getAscent();
    }
    // The text box hangs from `ascent` above the baseline; the face sets its first line one
    // face ascent below the box's top.
    int const left = shifted(x, m_offsetX);
    // For example, y = 20 with ascent 12 puts the box top at 8. A face ascent of 10 then puts the
    // face's baseline at 18.
    int const top = shifted(shifted(y, m_offsetY), -ascent);
    int const baseline = shifted(top, faceOf(m_font).info().ascent);
    paintText(reinterpret_cast<char const*>(data) + offset, length, left, baseline,
              util::RectangleNM(left, top, kTextBoxSide, kTextBoxSide));
}

lang::String GraphicsW::truncateMiddle(lang::String const& s, int width, Font* font) {
    host::FontFace const& face = faceOf(font);
    char const* bytes = s;
    // Bytes after the first NUL are ignored.
    int const n = int(strnlen(bytes, size_t(s.length())));
    auto fits = [&](std::string const& text) {
        return face.layoutBox(text.data(), text.size()).width <= width;
    };
    auto shortened = [&](int kept) {
        // An odd count keeps the extra byte at the head: kept = 5 gives 3 before the ellipsis and
        // 2 after.
        int head = (kept + 1) / 2, tail = kept / 2;
        std::string text(bytes, size_t(head));
        text += kEllipsis;
        text.append(bytes + n - tail, size_t(tail));
        return text;
    };
    std::string whole(bytes, size_t(n));
    if (fits(whole))
        return lang::String(whole.c_str());
    // When even the ellipsis alone is too wide, the answer is an empty string.
    if (!fits(shortened(0)))
        return lang::String();
    // The most bytes kept around the ellipsis that still fit; wider for more bytes.
    int low = 0, high = n - 1;
    while (low < high) {
        int mid = (low + high + 1) / 2;
        if (fits(shortened(mid)))
            low = mid;
        else
            high = mid - 1;
    }
    return lang::String(shortened(low).c_str());
}

void GraphicsW::drawTruncated(lang::String const& s, util::RectangleNM const& rect) {
    createDC();
    DrawInPort port(this);
    util::RectangleNM box(shifted(rect.x, m_offsetX), shifted(rect.y, m_offsetY), rect.width,
                          rect.height);
    // The text is shortened to the rectangle's width. The box clips it vertically, and the
    // baseline is one face ascent below the box's top.
    lang::String text = truncateMiddle(s, rect.width, m_font);
    paintText(text, text.length(), box.x, shifted(box.y, faceOf(m_font).info().ascent), box);
}

} // namespace window
