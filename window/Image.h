#pragma once

#include "core/ClassDecl.h"
#include "core/Ref.h"
#include "core/String.h"

#include <cstdint>

namespace window {

class CDC;
class Graphics;

// The program's one picture type: a rectangle of ARGB words (alpha in bits 24 to 31, then
// red, green and blue; not premultiplied), rows top to bottom with a stride of width x 4
// bytes. An image is made blank, decoded from GIF, PNG or JPEG bytes, or loaded by name: a
// file, an item of the resource store ("+name") or a colour picture and a mask picture whose
// blue channel gives the alpha ("colour|mask"). An image loaded by name can drop its pixels
// (flush) and decode them again on demand (reload).
//
// Loading never throws and never reports: a failure leaves the image without pixels and sets
// its load-failed flag. Callers test valid() or validAfterReload().
//
// Host surface: makeSystemObj records that the image counts as having a host surface (the
// drawing fast path depends on it); the pixels stay in the image's own buffer.
//
// Threads: no operation takes a lock. An image is built and drawn on whichever thread needs
// it, by one thread at a time.
class Image : public lang::Object {
public:
    TESS_CLASS(Image, Object);

    // A blank image. clear == 1 fills it with transparent black; otherwise an image made with
    // a host surface starts opaque white and a plain one transparent black.
    Image(int width, int height, int clear, unsigned char systemObj);
    // Decodes the bytes; the image has no name, so once flushed it stays without pixels.
    Image(unsigned char const* data, int length);
    // Keeps the name and loads it. A name that is a path is read from the disk, which is never
    // done with the canvas lock held (asserted through host::BlockingCheck).
    explicit Image(lang::String const& name);
    ~Image() override;
    Image(Image const&) = delete;
    Image& operator=(Image const&) = delete;

    // The size in pixels, kept across flush.
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    // A new drawing context on this image, without a blitter yet; the caller owns its one
    // reference.
    virtual Graphics* getGraphics();
    // Bytes per row.
    virtual int getImageBufferWidth() const { return m_width * 4; }
    // The pixels, reloading a flushed image first; null when there are none.
    virtual uint32_t* getImageBuffer();
    // The name the image was loaded from ("" for blank images and images made from bytes).
    virtual lang::String const& getImageSource() const { return m_name; }
    // A new image with the same size, pixels, alpha flag, host surface and name; the caller
    // owns its one reference. Without pixels (even after a reload) the clone has none either.
    virtual Image* clone();

    bool valid() const { return m_pixels != nullptr; }
    bool validAfterReload();
    bool hasAlpha() const { return m_hasAlpha != 0; }
    // Ignored while the image holds no pixels.
    void setHasAlpha(unsigned char on);
    bool hasSystemObj() const { return m_systemObj; }
    // Loading by name or from bytes failed; reload no longer tries.
    bool loadFailed() const { return m_loadFailed != 0; }
    // Called by code that changed the pixels directly; nothing to do here.
    void dirty() {}

    // Sets the rectangle to 0, clipped to the image; nothing without pixels.
    void clear(int x, int y, int w, int h);
    // Alpha from a mask tiled over the image: 255 minus the mask's blue byte. A named mask
    // is remembered in the image's name ("colour|mask", replacing an earlier mask), so that
    // reload applies it again.
    void setAlpha(Image const& mask);
    void setAlphaInternal(Image const& mask);
    // One tile of the mask with its top-left corner at (x, y).
    void setAlphaAt(Image const& mask, int x, int y);

    // From now on the image counts as having a host surface. An image without pixels gets an
    // opaque white buffer, as a new host surface is.
    void makeSystemObj();
    // The device-context record that drawing contexts bind to, made once together with the
    // host surface; later calls answer the same record. No extra reference for the caller.
    CDC* getWriteDC();
    // The pixels to copy onto a window (getImageBufferWidth bytes a row), after making the host
    // surface.
    uint32_t const* bitMapForCopyBits();
    // Drops the pixels, the host surface, the write record and the alpha flag; size and name
    // stay.
    void flush();
    // Loads the name again when the image holds no pixels and has not failed.
    void reload();

private:
    // Loads m_name; the mask part of a pair is loaded only when askPolicy is false or the
    // image-load policy allows decoding.
    void load(bool askPolicy);
    void createImage(lang::String const& name);
    void createImage(unsigned char const* data, int length);
    void createImageFromStore(lang::String const& name);
    void createImageFromFile(lang::String const& path);

    bool m_systemObj = false;
    lang::Ref<CDC> m_writeDC;     // made by getWriteDC, released by flush
    uint32_t* m_pixels = nullptr; // owned (new[])
    int m_height = 0;
    int m_width = 0;
    unsigned char m_hasAlpha = 0;
    unsigned char m_loadFailed = 0;
    lang::String m_name;
};

} // namespace window
