/*
 * Builds, loads and reshapes the ARGB pixels of an Image. Loading by name goes load, then
 * createImage(name), then the resource store or the disk, then createImage(bytes), which picks a
 * decoder from the leading bytes. A "colour|mask" name decodes the colour part, then a second
 * Image for the mask whose blue bytes become the alpha through setAlphaInternal. flush drops the
 * pixels but keeps m_name, so reload can run load again until m_loadFailed is set.
 */
#include "window/Image.h"

#include "core/Exception.h"
#include "core/FileInputStream.h"
#include "core/PlatformIndependent.h"
#include "core/ResourceFile.h"
#include "core/ResourceItem.h"
#include "core/TRelease.h"
#include "host/BlockingCheck.h"
#include "sprite/DataLoader.h"
#include "window/CDC.h"
#include "window/GifReader.h"
#include "window/GraphicsI.h"
#include "window/JPEGReader.h"
#include "window/PNGReader.h"
#include "window/PixelBuffer.h"

#include <climits>
#include <cstring>
#include <memory>
#include <new>

namespace window {

namespace {

// Host surfaces start white; plain buffers and cleared images transparent black.
constexpr uint32_t kNewSurface = 0xFFFFFFFFu;

// The first read buffer for a file; it doubles each time it fills, e.g. 8192, then 16384, then
// 32768.
constexpr int kFirstReadCapacity = 8192;

} // namespace

Image::Image(int width, int height, int clear, unsigned char systemObj)
    : m_systemObj(systemObj != 0), m_height(height > 0 ? height : 0),
      m_width(width > 0 ? width : 0) {
    // Only clear == 1 forces transparent black: clone passes 2, so a copy of a host-surface image
    // starts white until its pixels are copied in.
    uint32_t fill = (clear != 1 && m_systemObj) ? kNewSurface : 0;
    m_pixels = newPixels(m_width, m_height, fill);
}

Image::Image(unsigned char const* data, int length) {
    createImage(data, length);
}

Image::Image(lang::String const& name) : m_name(name) {
    load(true);
}

Image::~Image() {
    flush();
}

uint32_t* Image::getImageBuffer() {
    if (!m_pixels)
        reload();
    return m_pixels;
}

bool Image::validAfterReload() {
    reload();
    return valid();
}

void Image::setHasAlpha(unsigned char on) {
    if (m_pixels)
        m_hasAlpha = on;
}

Image* Image::clone() {
    // getImageBuffer below may reload this image, so the size is read before it only to create the
    // copy.
    Image* copy = new Image(m_width, m_height, 2, m_systemObj ? 1 : 0);
    uint32_t const* source = getImageBuffer();
    if (source && copy->m_pixels) {
        std::memcpy(copy->m_pixels, source,
                    static_cast<size_t>(m_height) * static_cast<size_t>(getImageBufferWidth()));
        // After the reload above, so that a flushed picture's alpha flag comes back too.
        copy->setHasAlpha(m_hasAlpha);
    } else {
        // flush also clears the copy's host-surface flag, so a clone without pixels never keeps
        // one.
        copy->flush();
    }
    copy->m_name = m_name;
    return copy;
}

void Image::clear(int x, int y, int w, int h) {
    if (!m_pixels)
        return;
    int left = x > 0 ? x : 0, top = y > 0 ? y : 0;
    // The far edges are computed in long so that x + w cannot overflow; for example x = -5, w = 10
    // on an 8-wide image gives columns 0 to 4.
    long right = static_cast<long>(x) + w, bottom = static_cast<long>(y) + h;
    if (right > m_width)
        right = m_width;
    if (bottom > m_height)
        bottom = m_height;
    for (long row = top; row < bottom; ++row) {
        for (long col = left; col < right; ++col)
            m_pixels[static_cast<size_t>(row) * m_width + col] = 0;
    }
}

void Image::setAlpha(Image const& mask) {
    if (mask.m_name.length() > 0) {
        // Any earlier mask part is cut off first, so "a|old" with mask "m" becomes "a|m" and not
        // "a|old|m".
        int bar = m_name.indexOf('|');
        if (bar >= 0)
            m_name.truncate(bar);
        m_name += "|";
        m_name += mask.m_name;
    }
    setAlphaInternal(mask);
}

void Image::setAlphaInternal(Image const& mask) {
    if (!m_pixels) {
        setHasAlpha(1);
        return;
    }
    if (!mask.m_pixels || mask.m_width <= 0 || mask.m_height <= 0)
        return;
    // Tiles step by the mask's size; a 10x10 image with a 4x4 mask gets tiles at 0, 4 and 8, and
    // setAlphaAt trims the last ones to 2 pixels.
    for (int y = 0; y < m_height; y += mask.m_height) {
        for (int x = 0; x < m_width; x += mask.m_width)
            setAlphaAt(mask, x, y);
    }
}

void Image::setAlphaAt(Image const& mask, int x, int y) {
    if (!m_pixels || !mask.m_pixels || x < 0 || y < 0)
        return;
    int w = m_width - x < mask.m_width ? m_width - x : mask.m_width;
    int h = m_height - y < mask.m_height ? m_height - y : mask.m_height;
    for (int row = 0; row < h; ++row) {
        uint32_t* d = m_pixels + static_cast<size_t>(y + row) * m_width + x;
        uint32_t const* m = mask.m_pixels + static_cast<size_t>(row) * mask.m_width;
        for (int col = 0; col < w; ++col)
            d[col] = (d[col] & 0x00FFFFFFu) | (255u - (m[col] & 255u)) << 24;
    }
    setHasAlpha(1);
}

void Image::makeSystemObj() {
    if (m_systemObj)
        return;
    m_systemObj = true;
    if (!m_pixels)
        m_pixels = newPixels(m_width, m_height, kNewSurface);
}

Graphics* Image::getGraphics() {
    return new GraphicsI(*this, nullptr);
}

CDC* Image::getWriteDC() {
    makeSystemObj();
    // adoptRef takes over the new record's reference; flush drops it by resetting m_writeDC.
    if (!m_writeDC)
        m_writeDC = lang::adoptRef(new CDC(nullptr));
    return m_writeDC;
}

uint32_t const* Image::bitMapForCopyBits() {
    makeSystemObj();
    return m_pixels;
}

void Image::flush() {
    m_hasAlpha = 0;
    m_writeDC = nullptr;
    m_systemObj = false;
    freePixels(m_pixels);
    m_pixels = nullptr;
}

void Image::reload() {
    if (m_pixels || m_name.length() == 0 || m_loadFailed)
        return;
    load(false);
}

void Image::load(bool askPolicy) {
    int bar = m_name.indexOf('|');
    if (bar < 0) {
        createImage(m_name);
        return;
    }
    createImage(m_name.substring(0, bar));
    // Only the mask is gated by the policy; the colour part above is always decoded.
    if (askPolicy && !sprite::DataLoader::okToLoadImage())
        return;
    // The mask's own constructor loads its name, and TRelease releases it once its alpha is
    // applied.
    lang::TRelease<Image> mask(new Image(m_name.substring(bar + 1)));
    setAlphaInternal(*mask);
}

void Image::createImage(lang::String const& name) {
    if (name.startsWith("+"))
        createImageFromStore(name.substring(1));
    else
        createImageFromFile(name);
}

void Image::createImageFromStore(lang::String const& name) {
    lang::ResourceFile* store = lang::getResourceFile();
    lang::ResourceItem* item = store ? store->getResource(name, 0) : nullptr;
    if (!item) {
        m_loadFailed = 1;
        return;
    }
    // Held until the decoder has finished with the item's bytes.
    lang::TRelease<lang::ResourceItem> hold(item);
    createImage(item->getData(), item->getSize());
}

// Reads the whole file into one buffer that doubles when it is full, then decodes it. Only a
// regular file of at most PictureBudget::kMaxFileBytes is read (FileInputStream refuses
// pipes and devices and stops at the size at open).
void Image::createImageFromFile(lang::String const& path) {
    TESS_ASSERT_BLOCKING_ALLOWED();
    if (!platform_independent::FileExists(path)) {
        m_loadFailed = 1;
        return;
    }
    std::unique_ptr<unsigned char[]> buffer;
    int filled = 0;
    try {
        lang::TRelease<io::FileInputStream> stream(new io::FileInputStream(path));
        // The size is checked before any buffer is allocated.
        if (stream->size() > static_cast<long long>(PictureBudget::kMaxFileBytes)) {
            m_loadFailed = 1;
            return;
        }
        int capacity = kFirstReadCapacity;
        buffer.reset(new (std::nothrow) unsigned char[capacity]);
        for (;;) {
            if (!buffer) {
                m_loadFailed = 1;
                return;
            }
            int n = stream->read(buffer.get(), filled, capacity - filled);
            if (n <= 0)
                break;
            filled += n;
            if (filled < capacity)
                continue;
            // Doubling past INT_MAX would overflow capacity.
            if (capacity > INT_MAX / 2) {
                m_loadFailed = 1;
                return;
            }
            std::unique_ptr<unsigned char[]> bigger(new (std::nothrow) unsigned char[capacity * 2]);
            if (bigger)
                std::memcpy(bigger.get(), buffer.get(), static_cast<size_t>(capacity));
            // If the larger buffer could not be allocated, buffer becomes null and the next pass
            // through the loop fails the load.
            buffer = std::move(bigger);
            capacity *= 2;
        }
        stream->close();
    } catch (lang::Exception* e) {
        // Exceptions arrive as pointers that the catcher must release.
        e->release();
        m_loadFailed = 1;
        return;
    }
    createImage(buffer.get(), filled);
}

void Image::createImage(unsigned char const* data, int length) {
    // All state is reset first, so a failed decode leaves an image without pixels or alpha.
    freePixels(m_pixels);
    m_pixels = nullptr;
    m_systemObj = false;
    m_width = m_height = 0;
    m_hasAlpha = 0;
    m_loadFailed = 0;
    if (!data || length < 7) {
        m_loadFailed = 1; // no decoder takes so few bytes; a reload would only fail again
        return;
    }

    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    unsigned char alpha = 0;
    char const* bytes = reinterpret_cast<char const*>(data);
    // Each format is recognised by its leading bytes; anything that is neither GIF nor PNG goes to
    // the JPEG decoder.
    if (std::memcmp(data, "GIF89a", 6) == 0 || std::memcmp(data, "GIF87a", 6) == 0)
        ReadGIF(bytes, length, width, height, pixels, alpha);
    else if (CheckPNG(data))
        ReadPNG(bytes, length, pixels, width, height, alpha);
    else
        ReadJPEG(bytes, length, pixels, width, height);
    m_pixels = pixels;
    m_width = width;
    m_height = height;
    // Set after m_pixels, since setHasAlpha is ignored while there are no pixels.
    setHasAlpha(alpha);
    // When the policy refuses decoding, a decoder may report only the size (ReadJPEG does) and no
    // pixels; that is not counted as a failure, so a later reload can still decode the picture.
    if (!m_pixels && sprite::DataLoader::okToLoadImage())
        m_loadFailed = 1;
}

} // namespace window
