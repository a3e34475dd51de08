#pragma once

#include "core/ClassDecl.h"
#include "core/ClassOf.h"
#include "core/Ref.h"
#include "core/String.h"
#include "sprite/AnimateSprite.h"
#include "window/Color.h"

#include <cstdint>
#include <vector>

namespace window {
class Event;
}

namespace sprite {

// A text drawn with a bitmap font: a glyph image and a metrics image whose pixel words, read as
// signed integers, give six values per glyph for the bytes from 32 up: source x, source y,
// width, height, bearing and advance. Glyph 0 (the space) also gives the line height (its
// height) and the caret's offset (its bearing); glyph 63 is the underscore.
//
// The sprite offers kerning, leading, alignment per line, wrapping and truncating to a width,
// editing at a caret, a typewriter reveal, a marquee through the sprite's width, and colour
// balances and styles per character. A byte whose glyph entry lies beyond the metrics image
// draws and advances nothing.
//
// Ownership: one reference to the metrics image and to each of the six style images; the
// per-character arrays are the sprite's own.
// Threads: changed by the holder of the canvas lock (render, input or main thread); nextFrame
// and its notifications run on the render thread. Marks go through the dirty lock (see
// Sprite). No operation here takes the canvas or region lock.
class NewFontSprite : public AnimateSprite {
public:
    TESS_CLASS(NewFontSprite, AnimateSprite);

    // The option "nonAscentDescent" as the options store read it at start-up. Nothing in the
    // sprite reads it: a sprite spaces its lines by its own leading.
    static inline int g_nonAscentDescent = 2;

    // One glyph's entry in a metrics image.
    struct Glyph {
        int sourceX = 0;
        int sourceY = 0;
        int width = 0;
        int height = 0;
        int bearing = 0;
        int advance = 0;
    };

    enum CharStyle { kUnderline = 4, kStrikeThrough = 8 };
    static constexpr int kEllipsis = 133; // in the Windows Latin-1 set
    static constexpr int kUnderscoreGlyph = 63;

    NewFontSprite();
    ~NewFontSprite() override;

    // The glyph and metrics images, position, then optionally alignment, packed colour balance,
    // leading, wrap width and kerning.
    bool init(window::ImageArray& images, lang::IntArray& ints) override;
    void drawSprite(window::Graphics& g) override;
    bool nextFrame(int tick, util::RectangleNM& rect, util::Region& region) override;
    util::RectangleNM* getBounding() override;
    Sprite* copy() override;
    void setColorBalance(int alpha, int red, int green, int blue) override;
    void unloadImage() override;
    void reloadImage() override;

    // Edits the text at the caret by the event's key: backspace, delete, the arrows, or a
    // character of the codes 32 to 255 other than 127.
    virtual void handleEditKey(window::Event* event, int maxLength, unsigned char highScoreOnly);
    // Ends the text with an ellipsis, shortened until it fits.
    virtual void truncateToWidth(int max);
    // Turns the last space before each overflow into a line feed.
    virtual void wrapToWidth(int max);

    void drawSprite(window::Graphics& g, lang::String const& s);
    void setText(char const* s);
    lang::String const& getText() const { return text; }
    void setKerning(int k);
    void setLeading(int l);
    void setAlignment(int a);
    void setWrapWidth(int w) { wrapWidth = w; }
    void setAlignEachLine(unsigned char on) { alignEachLine = on; }
    void getColorBalanceAt(int i, int& alpha, int& red, int& green, int& blue);
    window::Image* metricsAt(int i);
    window::Image* pixelsAt(int i);
    void calculateSize();
    int measureLine(int start);
    void updateSpriteSize(int w, int h) { setSize(w, h); }
    bool isScrolling() const { return marqueeTicksPerStep != 0 && marqueeStep != 0; }
    void resetScrollingParams();
    int getFirstScrollCharWidth();
    void copy(NewFontSprite& target);
    int getOverhang() const { return overhang; }
    int getCaret() const { return caret; }

    // The switches that nothing else sets. A caret kept as the underscore glyph after the text
    // cannot be moved with the arrow keys.
    void showCaret(unsigned char on, unsigned char underscore, int width);
    void setCaret(int position);
    // Ticks per 10 characters; 0 or less reveals the whole text at the next tick.
    void startTypewriter(int speed);
    void setTypewriterPaused(unsigned char on) { typewriterPaused = on; }
    // A step of 0 or less moves the text left. The wrap width, when positive, is the width.
    void setMarquee(unsigned ticksPerStep, int step, unsigned char repeat);
    int getFirstVisible() const { return firstVisible; }
    int getFirstOffset() const { return firstOffset; }
    int getPasses() const { return marqueePasses; }
    void setCharacterBalances(std::vector<uint32_t> balances);
    void setCharacterStyles(std::vector<int> styles);
    // Style 1 to 3: its glyph and metrics images (null for the base font's).
    void setStyleFont(int style, window::Image* glyphs, window::Image* metrics);

private:
    struct Walk;
    // Character i's glyph (a line feed counted as a space when asked); false for bytes below 32
    // and entries beyond the metrics image.
    bool glyphAt(int i, bool feedAsSpace, Glyph& out);
    static bool readGlyph(window::Image* metrics, int byte, Glyph& out);
    int lineStart(int x0, int index);
    void drawCaret(window::Graphics& g, Walk const& walk);
    void replaceText(lang::String const& s);
    void stepMarquee();
    void stepLeft();
    void stepRight();

    lang::String text;
    int alignment = 0;
    lang::Ref<window::Image> metricsImage;
    int overhang = 0;
    int kerning = 0;
    int leading = 0;
    int wrapWidth = 0;
    window::Color textColour{255, 255, 255};
    unsigned char blinkPhase = 0;
    unsigned char textGiven = 0;
    unsigned char caretShown = 0;
    unsigned char underscoreCaret = 0;
    int caret = 0;
    int caretWidth = 1;
    unsigned char alignEachLine = 1;
    int revealed = -1;
    int typewriterCounter = -1;
    int typewriterSpeed = 0;
    unsigned char typewriterPaused = 0;
    unsigned marqueeCounter = 0;
    unsigned marqueeTicksPerStep = 0;
    int marqueeStep = 0;
    unsigned char marqueeRepeat = 0;
    int marqueePasses = 0;
    int firstVisible = 0;
    int firstOffset = 0;
    lang::Ref<window::Image> styleGlyphs[3];
    lang::Ref<window::Image> styleMetrics[3];
    std::vector<uint32_t> charBalances;
    std::vector<int> charStyles;
    uint32_t packedBalance = 0x80808080u;
};

// The class object: makes NewFontSprite().
extern lang::ClassOf<NewFontSprite> s_NewFontSpriteCLASS;

} // namespace sprite
