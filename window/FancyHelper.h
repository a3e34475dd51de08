#pragma once

#include "core/ClassDecl.h"
#include "core/Object.h"
#include "core/RectangleNM.h"

#include <atomic>
#include <cstdint>

namespace window {

class Image;

// The software blitter: draws the ARGB pixels of a source image (setImage) into a pixel
// buffer with alpha, a colour balance and an alpha balance (draw), additively (drawAdd), as a
// darkening drop shadow (drawShadow), and fills rectangles opaquely or translucently.
//
// Pixels are ARGB words; the buffers are int arrays, as the drawing contexts hand them over.
//
// Balances are fixed point, 128 = 1.0: a channel c under balance b becomes (c x b) >> 7. The
// colour balance is neutral when red, green and blue are all 128; an alpha balance of 0 draws
// nothing. Balances are kept as set; the arithmetic uses each one limited to 0..255, so no
// channel ever leaves 0..255.
//
// A drawing context on an image owns one helper and calls it for every image it draws and
// every rectangle it fills; a sprite keeps one only as a parameter set that it copies into the
// context's helper (setParameters) before drawing and clears (resetParameters) afterwards.
//
// The source pixels are not owned: they are the image's buffer as it was at setImage, which
// must stay alive and unflushed while the helper draws from it.
//
// Threads: no lock. A helper belongs to one context or sprite, and the thread that draws with
// it owns it for the call.
class FancyHelper : public lang::Object {
public:
    TESS_CLASS(FancyHelper, Object);

    FancyHelper();
    FancyHelper(FancyHelper const&) = delete;
    FancyHelper& operator=(FancyHelper const&) = delete;

    // Calls createBlendTable. Answers false, changing nothing, when the four equal the current
    // balances; otherwise stores them and answers true. The alpha balance comes first.
    bool setColorBalance(int alpha, int red, int green, int blue);
    void setAlphaBalance(int alpha) { m_alphaBalance = alpha; }
    int getAlphaBalance() const { return m_alphaBalance; }
    // Answers true.
    bool setShadowOffset(int dx, int dy, unsigned char on);
    // Copies the four balances, the shadow flag and the offset (not the source).
    void setParameters(FancyHelper const& other);
    // Neutral balances, no shadow.
    void resetParameters();

    // Takes the image's size, row length and pixels (reloading a flushed image). Answers false
    // and keeps the old source for an image of negative size. An image without pixels leaves
    // a source that draws nothing.
    bool setImage(Image& image);

    // Blends the source, or its part srcRect (null: all), into dst with the source's top-left
    // corner at (x, y), inside clip. A source rectangle is cut to the source image; its pixels
    // that lie in the image keep their places. dstHasAlpha: the destination's alpha bytes are
    // meaningful. With the shadow on, the shadow is drawn first.
    void draw(int* dst, int dstRowBytes, int dstWidth, int dstHeight, int x, int y,
              util::RectangleNM const& clip, util::RectangleNM const* srcRect,
              unsigned char dstHasAlpha);
    // As draw, adding the source to the destination instead of blending it.
    void drawAdd(int* dst, int dstRowBytes, int dstWidth, int dstHeight, int x, int y,
                 util::RectangleNM const& clip, util::RectangleNM const* srcRect,
                 unsigned char dstHasAlpha);
    // Darkens the destination under the source's alpha, the source placed at (x, y). The row
    // length is in pixels here, and the shadow is clipped against it rather than a width.
    void drawShadow(int* dst, int dstRowLength, int dstHeight, int x, int y,
                    util::RectangleNM const& clip, util::RectangleNM const* srcRect);

    // Stores value in every pixel of rect, clipped to the buffer.
    static void fillRect(int* dst, int rowLength, int height, int value,
                         util::RectangleNM const& rect);
    // Blends the colour into rect with its alpha byte a (0: nothing), every pixel becoming
    // opaque; a = 255 takes a channel from 0 to 254, not 255.
    static void fillRectAlpha(int* dst, int rowLength, int height, int argb,
                              util::RectangleNM const& rect);
    // The opaque ARGB value of a colour under the colour balance, for fillRect.
    int getPixelValue(int red, int green, int blue) const;

    // There is no table: every pixel is computed. Only marks that the blitter has been set up.
    static void createBlendTable();
    // Set by createBlendTable, always to 1, by whichever thread calls it.
    static std::atomic<unsigned char> s_bInited;

private:
    struct Placement;
    enum class Mode { Blend, Add };

    void drawWith(Mode mode, uint32_t* dst, int dstRowBytes, int dstWidth, int dstHeight, int x,
                  int y, util::RectangleNM const& clip, util::RectangleNM const* srcRect,
                  bool dstHasAlpha);
    void shadowAt(uint32_t* dst, int dstRowLength, int dstHeight, int64_t x, int64_t y,
                  util::RectangleNM const& clip, util::RectangleNM const* srcRect);
    // Where the source lands in dst after clipping; false when nothing is to be drawn.
    bool place(uint32_t* dst, int64_t dstRowLength, int64_t dstWidth, int64_t dstHeight, int64_t x,
               int64_t y, util::RectangleNM const& clip, util::RectangleNM const* srcRect,
               Placement& out) const;

    int m_redBalance = 128;
    int m_greenBalance = 128;
    int m_blueBalance = 128;
    int m_alphaBalance = 128;
    unsigned char m_shadowOn = 0;
    int m_shadowDx = 0;
    int m_shadowDy = 0;
    uint32_t const* m_srcPixels = nullptr; // not owned
    int m_srcWidth = 0;
    int m_srcHeight = 0;
    int m_srcRowLength = 0;
};

} // namespace window
