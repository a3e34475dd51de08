#pragma once

#include "core/ClassDecl.h"
#include "core/Object.h"
#include "core/RectangleNM.h"
#include "core/String.h"
#include "core/tagPOINT.h"
#include "window/Color.h"

#include <atomic>

namespace util {
class Polygon;
class Region;
} // namespace util

namespace window {

class FancyHelper;
class Font;
class Image;

// The drawing interface of every sprite: on the window (GraphicsW) or on an image (GraphicsI).
// Coordinates are pixels, x to the right and y downwards; every drawing operation moves them by
// the context's offset and draws only inside its clip.
//
// Ownership: contexts are made with one reference by `create`, `window::Image::getGraphics` or
// the window's panes, and released by their user.
// Threads: a context is used by one thread at a time. The Bezier smoothness is shared by all
// contexts and threads and read at every step of a curve.
class Graphics : public lang::Object {
public:
    TESS_CLASS(Graphics, lang::Object);

    Graphics() = default;
    Graphics(Graphics const&) = delete;
    Graphics& operator=(Graphics const&) = delete;

    // The whole image with its top-left corner at (x, y); false when the image has no pixels.
    virtual bool drawImage(Image& image, int x, int y) = 0;
    // Darkens the target under the image's opaque parts; whether anything was drawn.
    virtual bool drawImageShadow(Image& image, int x, int y) = 0;
    // Sets or blends one ARGB pixel.
    virtual void setPixel(int x, int y, unsigned int argb) = 0;
    // Sets one pixel to the current colour.
    virtual void setPixel(int x, int y) = 0;
    virtual unsigned int getPixel(int x, int y) = 0;
    // 0 normal, 1 additive image drawing; answers the previous mode.
    virtual int setDrawMode(int mode) = 0;
    // Intersects the clip with the rectangle (moved by the offset).
    virtual void clipRect(int x, int y, int w, int h) = 0;
    // Removes the rectangle (moved by the offset) from the clip.
    virtual void clipExclude(int x, int y, int w, int h) = 0;
    // Replaces the clip by a copy of the region, taken as it is (not moved by the offset).
    virtual void clipRgn(util::Region& region) = 0;
    // A new region holding a copy of the clip; the caller owns its one reference.
    virtual util::Region* getClipRgn() = 0;
    // The clip's bounding box, offset included.
    virtual util::RectangleNM getClipBounds() = 0;
    // A new context of the same kind on the same target, with this one's clip and offset;
    // the caller owns its one reference.
    virtual Graphics* create() = 0;
    // Gives up the target; drawing afterwards changes nothing.
    virtual void dispose() = 0;
    // The oval inscribed in the rectangle, in the current colour.
    virtual void fillOval(int x, int y, int w, int h) = 0;
    virtual void fillRect(int x, int y, int w, int h) = 0;
    // Fills with an ARGB colour, blending by its alpha where the target can.
    virtual void fillRectAlpha(int x, int y, int w, int h, int argb) = 0;
    virtual void setColor(Color const& color) = 0;
    // The string's bytes (Windows-1252) with the baseline at y.
    virtual void drawString(lang::String const& s, int x, int y) = 0;
    // `length` bytes from `offset` of `data`, baseline at y.
    virtual void drawBytes(unsigned char const* data, int offset, int length, int x, int y) = 0;
    // A line drawn with a width x width square pen whose top-left corner goes from (x1, y1) to
    // (x2, y2).
    virtual void drawLine(int x1, int y1, int x2, int y2, int width) = 0;
    // An open polyline through the polygon's points with a pen of the given width.
    virtual void drawPath(util::Polygon* polygon, int width) = 0;
    // The closed outline of the polygon, with the pen that the last drawLine or drawPath used.
    virtual void drawPolygon(util::Polygon* polygon) = 0;
    virtual void fillPolygon(util::Polygon* polygon) = 0;
    // The string in the rectangle (moved by the offset), shortened in the middle to fit its
    // width.
    virtual void drawTruncated(lang::String const& s, util::RectangleNM const& rect) = 0;
    // The font for text; the context keeps a reference.
    virtual void setFont(Font* font) = 0;
    // The Bezier curve of `count` control points, moved by (x, y) and scaled (see
    // bezierPoints), drawn with the current pen.
    virtual void drawBezier(tagPOINT const* points, int count, int x, int y, int scale) = 0;
    // The area inside the scaled curve, closed from its end back to its start.
    virtual void fillBezier(tagPOINT const* points, int count, int scale) = 0;
    virtual void getOffset(int& x, int& y) = 0;
    // Adds (dx, dy) to the offset.
    virtual void setOffset(int dx, int dy) = 0;
    // The context's pixel blitter, or null.
    virtual FancyHelper* getFancyHelper() = 0;
    // Makes the context's target the current one of this thread, until endDrawing.
    virtual void beginDrawing() = 0;
    virtual void endDrawing() = 0;
    // The surface drawn into: the window's shadow buffer or the image; null when there is none.
    virtual lang::Object* getMacPort() = 0;

    // Steps per Bezier curve, shared by all contexts; 50 at start.
    static void setBezierSmoothness(int steps) { gBezierSmoothness.store(steps); }
    static int getBezierSmoothness() { return gBezierSmoothness.load(); }
    // One point of the Bezier curve of the given degree over degree + 1 control points at
    // t (0 <= t < 1), in the single-precision Bernstein form, times scale, each coordinate
    // truncated toward zero.
    static tagPOINT calcBezier(tagPOINT const* points, int degree, double t, int scale);
    // The points that drawBezier joins, offset not included: the first control point, the curve
    // at t = 0, 1/s, 2/s ... while t < 1 (s the smoothness at each step, taken as 1 when it is
    // lower), then the last control point; the control points are moved by (x, y) and every
    // coordinate is scaled. Appended to `path`; nothing for fewer than one point.
    static void bezierPoints(tagPOINT const* points, int count, int x, int y, int scale,
                             util::Polygon& path);
    // The same with the smoothness given, for callers that must not see the shared value
    // change while they build (below 1 counts as 1).
    static void bezierPoints(tagPOINT const* points, int count, int x, int y, int scale,
                             int smoothness, util::Polygon& path);

protected:
    Color m_color; // the current colour; transparent black at construction

private:
    static std::atomic<int> gBezierSmoothness;
};

// Held while any context releases its device context and its font, so that records shared by
// contexts on several threads are released one at a time. Made right after the named colours.
extern lang::Object gMutex;

} // namespace window
