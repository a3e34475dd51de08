#pragma once

#include "core/ClassDecl.h"
#include "core/ClassOf.h"
#include "core/Ref.h"
#include "core/String.h"
#include "sprite/Sprite.h"
#include "window/Color.h"

namespace window {
class Font;
class FontMetrics;
} // namespace window

namespace sprite {

// One line of text in a host font, in a text colour, with a one-pixel outline or on a filled
// box of a second colour. The sprite sizes itself to its text and keeps its anchor in place:
// left, centre or right on x, and the bottom of the font's line box on y.
//
// Ownership: one reference to the font and one to its metrics.
// Threads: changed by the holder of the canvas lock (render, input or main thread); marks go
// through the dirty lock (see Sprite). No operation here takes the canvas or region lock.
class TextSprite : public Sprite {
public:
    TESS_CLASS(TextSprite, Sprite);

    // A null font gives a sprite that stays 0 x 0 and draws nothing.
    TextSprite(window::Font* font, window::Color const& textColour,
               window::Color const& outlineColour, unsigned char outline, unsigned char box);
    ~TextSprite() override;

    // Reads the anchor and, with a third integer, the alignment.
    bool init(window::ImageArray& images, lang::IntArray& ints) override;
    void drawSprite(window::Graphics& g) override;
    // x and y are the anchor.
    void setPosition(int x, int y) override;
    void forcePosition(int x, int y) override;
    // The anchor's y: the bottom of the font's line box.
    int getY() const override;

    // s drawn at this sprite's place and in its colours (the clip is not applied to the text).
    virtual void drawSprite(window::Graphics& g, lang::String& s);

    void setText(char const* s);
    lang::String const& getText() const { return text; }
    // 0 left, 1 centre, 2 right.
    void setAlignment(int a);
    void updateSpriteSize(int oldAlign);
    bool hasRenderableText() const;

private:
    // Where the anchor x lies from the left edge for a width under an alignment.
    static int anchorOffset(int w, int a) { return a == 1 ? w >> 1 : a == 2 ? w : 0; }

    lang::String text;
    lang::Ref<window::Font> font;
    lang::Ref<window::FontMetrics> metrics;
    window::Color textColour;
    window::Color outlineColour;
    unsigned char outline = 0;
    unsigned char box = 0;
    int align = 0;
};

// The class object: makes TextSprite(null, black, white, 0, 0).
extern lang::ClassOf<TextSprite> s_TextSpriteCLASS;

} // namespace sprite
