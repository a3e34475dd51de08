#pragma once

#include "core/ClassDecl.h"
#include "core/Ref.h"
#include "core/Region.h"
#include "window/Graphics.h"

#include <cstdint>

namespace host {
class ShapeMask;
}

namespace window {

class CDC;
class ShadowBuffer;

// A drawing context on a window's shadow buffer, and the base of the image context. Shapes are
// filled without anti-aliasing and text is anti-aliased; both blend the current colour (its
// alpha dropped) into the target. Every drawing operation moves its coordinates by the offset
// and draws only inside the clip, a region in target pixels.
//
// Ownership: holds one reference to its device-context record and one to its font.
// Threads: a window context is used on the main thread only; an image context by one thread at
// a time. The record and the font are released under window::gMutex.
class GraphicsW : public Graphics {
public:
    TESS_CLASS(GraphicsW, Graphics);

    // No record and an empty clip: the base of image contexts, which bind later.
    GraphicsW();
    // Draws into the record's window (a reference to the record is taken); the clip is the
    // whole window.
    explicit GraphicsW(CDC* dc);
    // Draws into the window through a new record of its own; the clip is the whole window.
    explicit GraphicsW(ShadowBuffer* window);
    // The same target and record, a copy of the clip; colour, font, offset and draw mode start
    // afresh.
    GraphicsW(GraphicsW const& other);
    ~GraphicsW() override;

    bool drawImage(Image& image, int x, int y) override;
    bool drawImageShadow(Image& image, int x, int y) override;
    void setPixel(int x, int y, unsigned int argb) override;
    void setPixel(int x, int y) override;
    unsigned int getPixel(int x, int y) override;
    int setDrawMode(int mode) override;
    void clipRect(int x, int y, int w, int h) override;
    void clipExclude(int x, int y, int w, int h) override;
    void clipRgn(util::Region& region) override;
    util::Region* getClipRgn() override;
    util::RectangleNM getClipBounds() override;
    Graphics* create() override;
    void dispose() override;
    void fillOval(int x, int y, int w, int h) override;
    void fillRect(int x, int y, int w, int h) override;
    void fillRectAlpha(int x, int y, int w, int h, int argb) override;
    void setColor(Color const& color) override;
    void drawString(lang::String const& s, int x, int y) override;
    void drawBytes(unsigned char const* data, int offset, int length, int x, int y) override;
    void drawLine(int x1, int y1, int x2, int y2, int width) override;
    void drawPath(util::Polygon* polygon, int width) override;
    void drawPolygon(util::Polygon* polygon) override;
    void fillPolygon(util::Polygon* polygon) override;
    void drawTruncated(lang::String const& s, util::RectangleNM const& rect) override;
    void setFont(Font* font) override;
    void drawBezier(tagPOINT const* points, int count, int x, int y, int scale) override;
    void fillBezier(tagPOINT const* points, int count, int scale) override;
    void getOffset(int& x, int& y) override;
    void setOffset(int dx, int dy) override;
    FancyHelper* getFancyHelper() override { return nullptr; }
    void beginDrawing() override;
    void endDrawing() override;
    lang::Object* getMacPort() override;

    // Binds the context to its target before drawing; a window context is always bound.
    virtual void createDC();

    // The text that drawTruncated draws for `width` pixels in the font (null: the default
    // face): the whole text when it fits, else as many bytes from its start and its end as fit
    // around an ellipsis (byte 0x85), the start keeping the odd one; the ellipsis alone when no
    // byte fits with it, and nothing when even that is too wide.
    static lang::String truncateMiddle(lang::String const& s, int width, Font* font);

protected:
    // The pixels that drawing changes: rows of rowWords words. Opaque targets (windows) are
    // blended as if every pixel had alpha 255; the others keep non-premultiplied alpha.
    struct Target {
        uint32_t* pixels = nullptr;
        int width = 0;
        int height = 0;
        int rowWords = 0;
        bool opaque = true;
    };
    // The window's pixels; none without a record or after dispose.
    virtual Target target();
    // Called after drawing changed the rectangle of the target; a window records it for the
    // next copy to the screen.
    virtual void changed(int left, int top, int right, int bottom);

    // a + b, held within 32 bits: coordinates moved by the offset.
    static int shifted(int a, int b);

    // Blends coverage (0 to 255, `rowBytes` a row, first byte at (left, top) of the target) in
    // the current colour into the target, inside the clip.
    void paintCoverage(int left, int top, int width, int height, uint8_t const* coverage,
                       int rowBytes);
    void paintShape(host::ShapeMask const& mask);
    // Fills the rectangle (target pixels) inside the clip with the opaque colour rgb.
    void paintRect(int left, int top, int width, int height, uint32_t rgb);
    // Copies `width` x `height` words to (left, top) of the target inside the clip.
    void copyPixels(uint32_t const* source, int sourceRowWords, int width, int height, int left,
                    int top);

    lang::Ref<CDC> m_dc;
    lang::Ref<Font> m_font;
    int m_offsetX = 0;
    int m_offsetY = 0;
    int m_drawMode = 0;
    lang::Object* m_port = nullptr;      // the surface drawn into
    lang::Object* m_savedPort = nullptr; // this thread's current surface before beginDrawing
    util::Region m_clip;                 // target pixels
    int m_penWidth = 1;                  // left by the last drawLine or drawPath
    int m_drawDepth = 0;                 // beginDrawing calls not yet ended

private:
    // Draws text with its first baseline at (penX, penY), only inside the box (target pixels).
    void paintText(char const* bytes, int length, int penX, int penY, util::RectangleNM box);
};

} // namespace window
