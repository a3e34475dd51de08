#pragma once

#include "core/Object.h"
#include "core/RectangleNM.h"

namespace window {

class Image;

// The software blitter of image contexts: draws one ARGB pixel buffer into another and fills
// rectangles, with a colour balance, an alpha balance (128 = unchanged for each) and a drop
// shadow. Each image context owns one; a sprite keeps one of its own as a parameter set, which
// it copies into the context's before drawing and resets afterwards.
//
// What is here so far: the parameters, the placement and clipping that draw, drawAdd and
// drawShadow share, the fills, getPixelValue, drawShadow, and the pixel rules of draw and
// drawAdd for neutral colour balances (any alpha balance). With red, green or blue balances
// other than 128, draw and drawAdd still apply the neutral rules: the balanced rules are still
// to come, in blendRow and addRow below.
//
// Threads: none of its own; the thread that draws with it owns it for the call.
class FancyHelper : public lang::Object {
public:
    FancyHelper();
    FancyHelper(FancyHelper const&) = delete;
    FancyHelper& operator=(FancyHelper const&) = delete;

    // Alpha first. False when all four equal the current values.
    bool setColorBalance(int alpha, int red, int green, int blue);
    void setAlphaBalance(int alpha) { m_alphaBalance = alpha; }
    int getAlphaBalance() const { return m_alphaBalance; }
    bool setShadowOffset(int dx, int dy, unsigned char on);
    // The other's balances, shadow flag and offset (not its source).
    void setParameters(FancyHelper& other);
    // Balances 128, shadow off, offset 0.
    void resetParameters();

    // The image to draw from; false, keeping the old source, when its size is -1.
    bool setImage(Image& image);

    // Blends the source (or its part srcRect; null: all) with its top-left corner at (x, y)
    // into the destination, inside clip. dstHasAlpha: the destination's alpha bytes count.
    void draw(int* dst, int dstRowBytes, int dstWidth, int dstHeight, int x, int y,
              util::RectangleNM& clip, util::RectangleNM* srcRect, unsigned char dstHasAlpha);
    // The same placement, adding instead of blending.
    void drawAdd(int* dst, int dstRowBytes, int dstWidth, int dstHeight, int x, int y,
                 util::RectangleNM& clip, util::RectangleNM* srcRect, unsigned char dstHasAlpha);
    // Darkens the destination under the source's alpha; the row length is in pixels here.
    void drawShadow(int* dst, int dstRowLength, int dstHeight, int x, int y,
                    util::RectangleNM& clip, util::RectangleNM* srcRect);
    // Stores value in every pixel of rect (cut to the buffer).
    void fillRect(int* dst, int rowLength, int height, int value, util::RectangleNM& rect);
    // Blends the colour by its alpha over rect; alpha 0 changes nothing.
    void fillRectAlpha(int* dst, int rowLength, int height, int argb, util::RectangleNM& rect);
    // The opaque ARGB value of a colour under the colour balance.
    int getPixelValue(int red, int green, int blue);

    static void createBlendTable() { s_bInited = 1; }
    static unsigned char s_bInited;

    bool typeof(char const* name) const override {
        return isName(name, "FancyHelper") || Object::typeof(name);
    }
    char const* classname() const override { return "FancyHelper"; }

private:
    // The part of the source that lands inside the clip: destination columns x0 to x1 - 1 and
    // rows y0 to y1 - 1, the first source pixel at `source`.
    struct Placement {
        int x0, y0, x1, y1;
        int const* source;
    };
    bool place(int dstRowLength, int dstHeight, int x, int y, util::RectangleNM const& clip,
               util::RectangleNM const* srcRect, Placement& p) const;
    void blendRow(unsigned* d, unsigned const* s, int n, bool dstHasAlpha) const;
    void addRow(unsigned* d, unsigned const* s, int n, bool dstHasAlpha) const;

    int m_redBalance = 128;
    int m_greenBalance = 128;
    int m_blueBalance = 128;
    int m_alphaBalance = 128;
    unsigned char m_shadow = 0;
    int m_shadowDx = 0;
    int m_shadowDy = 0;
    int const* m_source = nullptr; // not owned
    int m_sourceWidth = 0;
    int m_sourceHeight = 0;
    int m_sourceRowLength = 0; // pixels
};

} // namespace window
