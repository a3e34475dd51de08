#pragma once

#include "core/ClassDecl.h"
#include "core/ClassOf.h"
#include "core/Hashtable.h"
#include "core/Ref.h"
#include "core/String.h"
#include "core/Vector.h"
#include "sprite/Sprite.h"
#include "window/Color.h"

namespace lang {
class IntArray;
}
namespace window {
class Font;
class FontMetrics;
} // namespace window

namespace sprite {

// A small text console: lines of character cells, each with its own colour and bold or italic
// style. Text written into it wraps at the sprite's width, moves a word that does not fit down
// to the next line, and scrolls. appendText reads back-tick markup for colour, style and line
// control.
//
// A cell is one 32-bit value: the character byte in bits 0 to 7, bold in bit 16, italic in
// bit 17, and the top 4 bits of blue, green and red in bits 18 to 21, 22 to 25 and 26 to 29.
// 0 is an empty cell: it ends the text of a line. Every scan of a line also stops at the
// line's end, so a line filled to the last cell needs no terminator.
//
// Ownership: the four fonts, the metrics, the background copy, the lines and the colour cache
// are the sprite's own.
// Threads: changed by the holder of the canvas lock (render, input or main thread); marks go
// through the dirty lock (see Sprite). No operation here takes the canvas or region lock.
class RichTTYSprite : public Sprite {
public:
    TESS_CLASS(RichTTYSprite, Sprite);

    enum Style { kBold = 1 << 16, kItalic = 1 << 17 };
    static constexpr int kMaxCells = 1024;
    static constexpr int kMaxScrollLines = 251;

    // Usable only after create or init: until then it holds no lines and draws nothing.
    RichTTYSprite() = default;
    RichTTYSprite(int w, int h, int fontSize, window::Color* textColour, window::Color* background,
                  unsigned char scroll);
    ~RichTTYSprite() override;

    // x, y, width, height, font size, text colour (RGB), and optionally a background (RGB).
    bool init(window::ImageArray& images, lang::IntArray& ints) override;
    void drawSprite(window::Graphics& g) override;
    util::RectangleNM* getBounding() override;
    // Clears the text.
    void setSize(int w, int h) override;

    // fontSize is the wanted line height: the font is the largest size from there down (to 1)
    // whose height fits.
    void create(int w, int h, int fontSize, window::Color* textColour, window::Color* background,
                unsigned char scroll);
    void appendText(lang::String const& s);
    void clearText();
    void out(int ch);
    // The height that would show every line held.
    int getYDesired() const;
    void setColor(int r, int g, int b);
    void setBold(unsigned char on);
    void setItalic(unsigned char on);
    void setNormal();

    // A cell from its parts; the colours are 4-bit values.
    static int merge(char c, int r, int g, int b, unsigned char bold, unsigned char italic);
    window::Font* getFont(int cell) const;
    window::Color getColor(int cell);
    static int hex2int(char c);

    lang::IntArray* newBlankLine() const;
    void endLine(int r);
    // Row r of the visible rows (the last visibleLines lines); null when there is none.
    lang::IntArray* getLine(int r);
    void setChar(int c, int r, int ch);
    char getChar(int c, int r);
    void setInt(int c, int r, int v);
    int getInt(int c, int r);

    int getLineHeight() const { return lineHeight; }
    int getVisibleLines() const { return visibleLines; }
    int getLineCount() const { return lines.size(); }
    // Line i of all lines held, oldest first; null when there is none.
    lang::IntArray* lineAt(int i);

private:
    static int colourBits(int r, int g, int b);
    void chooseFont(int fontSize);
    void resetLines();
    // Reads one marker starting after the back-tick at i; answers the index after it.
    int readMarker(char const* s, int n, int i);
    void moveBrokenWord();
    void drawLine(window::Graphics& g, lang::IntArray& line, int baselineY);

    lang::Ref<window::Font> fontNormal;
    lang::Ref<window::Font> fontBold;
    lang::Ref<window::Font> fontItalic;
    lang::Ref<window::Font> fontBoldItalic;
    lang::Ref<window::FontMetrics> metrics;
    lang::Ref<window::Color> background;
    lang::String lineText;
    int lineHeight = 1;
    int visibleLines = 1;
    int maxCells = kMaxCells;
    int col = 0;
    int row = 0;
    int baseline = 0;
    int textWidth = 0;
    int defaultColour = 0;
    int curColour = 0;
    int curStyle = 0;
    unsigned char wrapPending = 0;
    unsigned char scroll = 0;
    util::Vector lines;
    util::Hashtable colourCache;
};

// The class object: makes RichTTYSprite().
extern lang::ClassOf<RichTTYSprite> s_RichTTYSpriteCLASS;

} // namespace sprite
