/*
 * Implements a one-line text sprite that sizes itself from its font metrics and keeps its anchor
 * fixed while the text or alignment changes. setText and setAlignment both go through
 * updateSpriteSize, which measures the new box and moves the sprite so the anchor stays put.
 * setPosition, forcePosition and getY convert between the anchor and the top-left corner. Drawing
 * paints the outline or box in the second colour, then the text in the first.
 */
#include "sprite/TextSprite.h"

#include "core/IntArray.h"
#include "window/Font.h"
#include "window/FontMetrics.h"
#include "window/Graphics.h"

namespace sprite {

lang::ClassOf<TextSprite> s_TextSpriteCLASS([] {
    return new TextSprite(nullptr, window::Color::black, window::Color::white, 0, 0);
});

TextSprite::TextSprite(window::Font* f, window::Color const& textC, window::Color const& outlineC,
                       unsigned char o, unsigned char b)
    : font(lang::retainRef(f)), textColour(textC), outlineColour(outlineC), outline(o), box(b) {
    if (font)
        metrics = lang::adoptRef(font->getFontMetrics());
    width = height = 0;
}

TextSprite::~TextSprite() = default;

bool TextSprite::hasRenderableText() const {
    return metrics && text.length() > 0;
}

void TextSprite::setText(char const* s) {
    text = s ? s : "";
    updateSpriteSize(align);
    addToBounding();
}

void TextSprite::setAlignment(int a) {
    if (a == align)
        return;
    int const old = align;
    align = a;
    updateSpriteSize(old);
}

// Keeps the anchor where it was: x by the alignments' offsets, y by the bottom line.
void TextSprite::updateSpriteSize(int oldAlign) {
    int w = 0, h = 0;
    if (hasRenderableText()) {
        // The extra pixels give room for the one- and two-pixel drawing offsets that drawSprite
        // uses.
        w = metrics->stringWidth(text) + 4;
        h = metrics->getHeight() + 2;
    }
    // Example: centred (align 1) with the width growing from 40 to 60 gives dx = 20 - 30 = -10, so
    // the left edge moves 10 left and the centre stays put.
    int const dx = anchorOffset(getWidth(), oldAlign) - anchorOffset(w, align);
    // getY depends on the height. Reading it before and after setSize and moving by the difference
    // keeps the bottom line where it was.
    int const y0 = getY();
    setSize(w, h);
    int const y1 = getY();
    movePosition(dx, y0 - y1);
}

int TextSprite::getY() const {
    // The anchor line lies two pixels above the bottom edge. With no height, the anchor is the top
    // itself.
    return height > 0 ? y + height - 2 : y;
}

void TextSprite::setPosition(int px, int py) {
    // The inverse of getY and the anchor offset: the corner's y is the anchor's y minus (height -
    // 2).
    px -= anchorOffset(getWidth(), align);
    if (getHeight() > 0)
        py += 2 - getHeight();
    Sprite::setPosition(px, py);
}

void TextSprite::forcePosition(int px, int py) {
    px -= anchorOffset(getWidth(), align);
    if (getHeight() > 0)
        py += 2 - getHeight();
    Sprite::forcePosition(px, py);
}

void TextSprite::drawSprite(window::Graphics& g) {
    drawSprite(g, text);
}

void TextSprite::drawSprite(window::Graphics& g, lang::String& s) {
    if (!shownNow || !metrics)
        return;
    int const left = getX();
    int const base = getY() - metrics->getDescent();
    g.setFont(font);
    if (s.length() == 0)
        return;
    g.setColor(outlineColour);
    // The outline is the text drawn four times, at offsets 0 and 2 around the text's own offset of
    // 1, so it shows one pixel on each side.
    if (outline) {
        g.drawString(s, left + 2, base + 2);
        g.drawString(s, left, base + 2);
        g.drawString(s, left + 2, base);
        g.drawString(s, left, base);
    } else if (box) {
        util::RectangleNM const b = *getBounding();
        if (b.width > 0 && b.height > 0)
            g.fillRect(b.x, b.y, b.width, b.height);
    }
    g.setColor(textColour);
    g.drawString(s, left + 1, base + 1);
}

bool TextSprite::init(window::ImageArray&, lang::IntArray& ints) {
    // With fewer than two integers there is no anchor, and the sprite is left as it was.
    if (ints.length() < 2)
        return false;
    setPosition(ints[0], ints[1]);
    if (ints.length() >= 3)
        setAlignment(ints[2]);
    return true;
}

} // namespace sprite
