/*
 * A text sprite drawn from a bitmap font: a metrics image holds six 32-bit values for each byte
 * from 32 to 255, read by readGlyph, and a glyph image holds the pixels that the metrics point
 * into. The low two bits of a character's style pick one of three extra fonts, its other bits add
 * an underline or strike-through, and a character may carry its own colour balance. Each change of
 * text or metrics goes through calculateSize, which sets width, height and overhang; drawSprite
 * then walks a pen over the same glyph values. Most setters bracket their change with
 * addToBounding calls. nextFrame drives the caret blink, the typewriter and the marquee, and asks
 * MoreFrames for more frames while any of them runs.
 */
#include "sprite/NewFontSprite.h"

#include "core/IntArray.h"
#include "sprite/DataLoader.h"
#include "sprite/MoreFrames.h"
#include "window/Event.h"
#include "window/FancyHelper.h"
#include "window/Graphics.h"
#include "window/Image.h"
#include "window/ImageArray.h"

#include <algorithm>
#include <climits>

namespace sprite {

NewFontSprite::NewFontSpriteClass s_NewFontSpriteCLASS;

lang::Object* NewFontSprite::NewFontSpriteClass::newInstance() {
    return new NewFontSprite();
}

namespace {

constexpr int kValuesPerGlyph = 6;
// Metric values are kept within this, so that pen sums over any text stay far from overflow.
constexpr int kMetricLimit = 1 << 20;

// Saturates 64-bit pen sums, so 3,000,000,000 becomes INT_MAX rather than wrapping.
int clampToInt(int64_t v) {
    return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

// The positive part of how far a glyph reaches beyond its advance.
int overhangOf(NewFontSprite::Glyph const& g) {
    // For example, width 10, bearing 2 and advance 9 give 3; a glyph that stays inside its advance
    // gives 0.
    return std::max(0, g.width + g.bearing - g.advance);
}

} // namespace

NewFontSprite::NewFontSprite() = default;
NewFontSprite::~NewFontSprite() = default;

// ---- glyphs ----

bool NewFontSprite::readGlyph(window::Image* metrics, int byte, Glyph& out) {
    // Bytes below 32 or above 255 have no entry in the metrics.
    if (!metrics || byte < 32 || byte > 255)
        return false;
    uint32_t const* words = metrics->getImageBuffer();
    int64_t const available = int64_t(metrics->getWidth()) * metrics->getHeight();
    // A byte's six values start at word (byte - 32) * 6, so 'A' (65) reads words 198 to 203; the
    // bound is the image's pixel count, computed in 64 bits.
    int64_t const at = int64_t(byte - 32) * kValuesPerGlyph;
    if (!words || at + kValuesPerGlyph > available)
        return false;
    int v[kValuesPerGlyph];
    for (int k = 0; k < kValuesPerGlyph; ++k)
        v[k] = std::clamp(static_cast<int32_t>(words[at + k]), -kMetricLimit, kMetricLimit);
    out = Glyph{v[0], v[1], v[2], v[3], v[4], v[5]};
    return true;
}

bool NewFontSprite::glyphAt(int i, bool feedAsSpace, Glyph& out) {
    int byte = static_cast<unsigned char>(text.charAt(i));
    // In scrolling text a line feed takes the space's metrics.
    if (byte == 10 && feedAsSpace)
        byte = 32;
    return readGlyph(metricsAt(i), byte, out);
}

window::Image* NewFontSprite::metricsAt(int i) {
    window::Image* m = metricsImage;
    if (i >= 0 && size_t(i) < charStyles.size()) {
        // Style 0, or a style whose font is not set, falls back to the base metrics.
        int const style = charStyles[size_t(i)] & 3;
        if (style > 0 && styleMetrics[style - 1])
            m = styleMetrics[style - 1];
    }
    // Reloaded before use, since the metrics pixels may have been flushed.
    if (m)
        m->reload();
    return m;
}

window::Image* NewFontSprite::pixelsAt(int i) {
    if (i >= 0 && size_t(i) < charStyles.size()) {
        int const style = charStyles[size_t(i)] & 3;
        if (style > 0 && styleGlyphs[style - 1])
            return styleGlyphs[style - 1];
    }
    // Same choice as metricsAt but without a reload; any index outside charStyles, such as -1,
    // gives the base glyph image.
    return image;
}

// ---- measuring ----

void NewFontSprite::calculateSize() {
    overhang = 0;
    // Without valid metrics the sprite measures 0 by 0.
    if (!metricsImage || !metricsImage->validAfterReload()) {
        updateSpriteSize(0, 0);
        return;
    }
    Glyph space;
    // The line height is the space glyph's height; a font without a space glyph gives lines of
    // height 0.
    int const lineHeight = readGlyph(metricsImage, 32, space) ? space.height : 0;
    bool const scrolling = isScrolling();
    int64_t w = 0, widest = 0;
    int lines = 1;
    bool lastIsGlyph = false; // the line's last character is a glyph other than the space
    Glyph last;
    // Records the widest line so far, and the overhang of a line that ends in a visible glyph.
    auto endOfLine = [&] {
        if (lastIsGlyph)
            overhang = std::max(overhang, overhangOf(last));
        widest = std::max(widest, w);
    };
    for (int i = 0; i < text.length(); ++i) {
        int const byte = static_cast<unsigned char>(text.charAt(i));
        if (byte == 10 && !scrolling) {
            endOfLine();
            ++lines;
            w = 0;
            lastIsGlyph = false;
            continue;
        }
        Glyph g;
        if (!glyphAt(i, scrolling, g))
            continue;
        // While the running width is 0, normally at a line's first glyph, the bearing is
        // subtracted once, matching drawSprite, which places that glyph at the pen without its
        // bearing.
        if (w == 0)
            w -= g.bearing;
        // For example, "ab" with advances 8 and 7, a bearing of 1 on 'a' and kerning 1 gives -1 +
        // 7 + 6 = 12.
        w += g.advance - kerning;
        last = g;
        lastIsGlyph = byte != 32 && byte != 10;
    }
    endOfLine();
    int width = clampToInt(std::max(w, widest));
    // Scrolling text with a wrap width takes that width, unless it measured 0.
    if (scrolling && wrapWidth > 0 && width != 0)
        width = wrapWidth;
    // For example, 3 lines of height 12 with leading 2 give 36 + 4 = 40.
    int64_t const height = int64_t(lineHeight) * lines + int64_t(leading) * (lines - 1);
    updateSpriteSize(width, clampToInt(height));
}

int NewFontSprite::measureLine(int start) {
    // Measures from start up to the next line feed, the same way as calculateSize; lineStart uses
    // it to align each line.
    if (!metricsImage || !metricsImage->validAfterReload() || text.length() == 0)
        return 0;
    int64_t w = 0;
    for (int i = std::max(start, 0); i < text.length() && text.charAt(i) != 10; ++i) {
        Glyph g;
        if (!glyphAt(i, false, g))
            continue;
        if (w == 0)
            w -= g.bearing;
        w += g.advance - kerning;
    }
    return clampToInt(w);
}

// ---- changing the text ----

// The text replaced, the caret kept within it, the size measured again.
void NewFontSprite::replaceText(lang::String const& s) {
    text = s;
    caret = std::clamp(caret, 0, text.length());
    calculateSize();
}

void NewFontSprite::setText(char const* s) {
    textGiven = 1;
    addToBounding();
    if ((s && *s) || text.capacity() > 0)
        text = s ? s : ""; // an empty text leaves a string that never held bytes as it is
    caret = text.length();
    // -1 in revealed shows the whole text, and -1 in the counter stops the typewriter.
    revealed = -1;
    typewriterCounter = -1;
    calculateSize();
    // Wrapping follows the measure because wrapToWidth compares against the width just found.
    if (wrapWidth > 0)
        wrapToWidth(wrapWidth);
    resetScrollingParams();
    addToBounding();
}

void NewFontSprite::setKerning(int k) {
    if (k == kerning)
        return;
    addToBounding();
    kerning = k;
    calculateSize();
    addToBounding();
}

void NewFontSprite::setLeading(int l) {
    if (l == leading)
        return;
    addToBounding();
    leading = l;
    calculateSize();
    addToBounding();
}

// Alignment 1 centres the text on x, 2 ends it at x, and any other value starts it at x.
void NewFontSprite::setAlignment(int a) {
    if (a == alignment)
        return;
    alignment = a;
    addToBounding();
}

void NewFontSprite::truncateToWidth(int max) {
    // Appends an ellipsis, then drops the character before it, one at a time, until the text fits
    // or only the ellipsis is left: "Hello…" becomes "Hell…", then "Hel…".
    if (max >= width)
        return;
    addToBounding();
    lang::String s(text);
    s.append(static_cast<char>(kEllipsis));
    replaceText(s);
    while (width > max && text.length() > 1) {
        lang::String shorter = text.substring(0, text.length() - 2);
        shorter.append(static_cast<char>(kEllipsis));
        replaceText(shorter);
    }
    addToBounding();
}

void NewFontSprite::wrapToWidth(int max) {
    // Only text at least as wide as max is rewrapped.
    if (width < max)
        return;
    addToBounding();
    lang::String s(text);
    int64_t w = 0;
    int lastSpace = -1;
    bool previousIsGlyph = false;
    Glyph previous;
    // A line breaks only at a space it has passed, so a single word wider than max stays whole on
    // its line.
    auto overflowed = [&] { return w > max && lastSpace >= 0; };
    for (int i = 0; i < s.length(); ++i) {
        int const byte = static_cast<unsigned char>(s.charAt(i));
        if (byte == ' ' || byte == 10) {
            // Before a space or line feed, the previous glyph's ink beyond its advance is counted,
            // so the break test sees the full ink.
            if (previousIsGlyph)
                w += overhangOf(previous) - kerning;
            previousIsGlyph = false;
            if (overflowed()) {
                // The last space becomes a line feed, and scanning resumes just after it, so the
                // words that followed it are measured again on the new line.
                s.setCharAt(lastSpace, 10);
                i = lastSpace; // resume after it on a fresh line
                w = -kerning;
                lastSpace = -1;
                continue;
            }
            if (byte == 10) {
                w = -kerning;
                lastSpace = -1;
                continue;
            }
            Glyph g;
            // The space's own advance counts toward the line.
            if (readGlyph(metricsAt(i), 32, g))
                w += g.advance - kerning;
            lastSpace = i;
            continue;
        }
        Glyph g;
        if (!readGlyph(metricsAt(i), byte, g))
            continue;
        if (w == 0)
            w -= g.bearing;
        w += g.advance - kerning;
        previous = g;
        previousIsGlyph = true;
    }
    // The last line gets the same test after the loop.
    if (overflowed())
        s.setCharAt(lastSpace, 10);
    replaceText(s);
    addToBounding();
}

void NewFontSprite::handleEditKey(window::Event* event, int maxLength,
                                  unsigned char highScoreOnly) {
    if (!event)
        return;
    int const key = event->key;
    int const length = text.length();
    // The text without the character at `at`.
    auto without = [&](int at) {
        lang::String s = text.substring(0, at);
        s.append(text.substring(at + 1));
        return s;
    };
    auto edit = [&](lang::String const& s, int newCaret) {
        addToBounding();
        caret = newCaret;
        replaceText(s);
        addToBounding();
    };
    switch (key) {
    case window::Event::kKeyBackspace:
        if (length > 0 && caret >= 1)
            edit(without(caret - 1), caret - 1);
        return;
    case window::Event::kKeyLeftArrow:
        // With an underscore caret, which is drawn after the last character, the arrow keys do not
        // move the caret.
        if (caret >= 1 && !underscoreCaret) {
            addToBounding();
            --caret;
        }
        return;
    case window::Event::kKeyRightArrow:
        if (caret < length && !underscoreCaret) {
            addToBounding();
            ++caret;
        }
        return;
    case window::Event::kKeyDelete:
        if (caret < length)
            edit(without(caret), caret);
        return;
    default:
        break;
    }
    // Key values carry bytes 128 to 255 as -128 to -1.
    int const code = key >= -128 && key < 0 ? key & 0xFF : key;
    // Control bytes, DEL (127) and codes above 255 are never inserted.
    if (code < 32 || code > 255 || code == 127)
        return;
    // A maxLength of 0 sets no limit; in high-score mode each byte must also pass okForHighScore.
    if ((maxLength != 0 && length >= maxLength) ||
        (highScoreOnly && !lang::String::okForHighScore(code, 0)))
        return;
    lang::String s = text.substring(0, caret);
    s.append(static_cast<char>(code));
    s.append(text.substring(caret));
    edit(s, caret + 1);
}

// ---- the switches ----

void NewFontSprite::showCaret(unsigned char on, unsigned char underscore, int w) {
    addToBounding();
    caretShown = on;
    underscoreCaret = underscore;
    caretWidth = w;
    addToBounding();
}

void NewFontSprite::setCaret(int position) {
    addToBounding();
    // The position is clamped to 0..length.
    caret = std::clamp(position, 0, text.length());
}

void NewFontSprite::startTypewriter(int speed) {
    typewriterSpeed = speed;
    typewriterCounter = 0;
    // The typewriter starts with nothing revealed; nextFrame then raises the count.
    revealed = 0;
    addToBounding();
}

void NewFontSprite::setMarquee(unsigned ticksPerStep, int step, unsigned char repeat) {
    marqueeTicksPerStep = ticksPerStep;
    marqueeStep = step;
    marqueeRepeat = repeat;
    marqueeCounter = 0;
    // Measured again and the scroll start reset for the new settings.
    calculateSize();
    resetScrollingParams();
    addToBounding();
}

void NewFontSprite::setCharacterBalances(std::vector<uint32_t> balances) {
    // Each entry gives a character's red, green and blue as 0xRRGGBB in its low 24 bits;
    // characters without an entry use the sprite's balance.
    charBalances = std::move(balances);
    addToBounding();
}

void NewFontSprite::setCharacterStyles(std::vector<int> styles) {
    addToBounding();
    charStyles = std::move(styles);
    calculateSize();
    addToBounding();
}

void NewFontSprite::setStyleFont(int style, window::Image* glyphs, window::Image* metrics) {
    // Only styles 1 to 3 have a font of their own.
    if (style < 1 || style > 3)
        return;
    addToBounding();
    // The sprite keeps its own reference to each image it is given.
    styleGlyphs[style - 1] = lang::retainRef(glyphs);
    styleMetrics[style - 1] = lang::retainRef(metrics);
    calculateSize();
    addToBounding();
}

// ---- colour balance and images ----

void NewFontSprite::setColorBalance(int alpha, int red, int green, int blue) {
    AnimateSprite::setColorBalance(alpha, red, green, blue);
    // Packs the balance as 0xAARRGGBB, so that a character without its own entry reads the same
    // layout.
    packedBalance = uint32_t(alpha) << 24 | uint32_t(red & 255) << 16 | uint32_t(green & 255) << 8 |
                    uint32_t(blue & 255);
}

void NewFontSprite::getColorBalanceAt(int i, int& alpha, int& red, int& green, int& blue) {
    alpha = getAlpha();
    // Alpha always comes from the sprite; only red, green and blue can differ per character.
    uint32_t const packed =
        i >= 0 && size_t(i) < charBalances.size() ? charBalances[size_t(i)] : packedBalance;
    red = int(packed >> 16 & 255);
    green = int(packed >> 8 & 255);
    blue = int(packed & 255);
}

void NewFontSprite::unloadImage() {
    AnimateSprite::unloadImage();
    // The style fonts' glyph images are flushed and reloaded together with the base image.
    for (auto& glyphs : styleGlyphs)
        if (glyphs)
            glyphs->flush();
}

void NewFontSprite::reloadImage() {
    AnimateSprite::reloadImage();
    for (auto& glyphs : styleGlyphs)
        if (glyphs)
            glyphs->reload();
}

// ---- drawing ----

// The pen as the characters are drawn, and where the caret goes.
struct NewFontSprite::Walk {
    window::Graphics& g;
    int64_t pen = 0;
    int y = 0;
    // At a line start the glyph is placed at the pen itself; after that, at the pen plus its
    // bearing.
    bool atLineStart = true;
    int64_t caretX = 0; // after the character before the caret
    int caretY = 0;
    int64_t lastPen = 0; // after the last character drawn
};

int NewFontSprite::lineStart(int x0, int index) {
    // Per-line alignment applies only with alignEachLine and alignment 1 or 2. For example, with
    // width 100 and a line of 60, centring gives x0 + 20 and right alignment gives x0 + 40.
    if (!alignEachLine || (alignment != 1 && alignment != 2))
        return x0;
    int const w = measureLine(index);
    return alignment == 1 ? x0 + ((width - w) >> 1) : x0 + width - w;
}

void NewFontSprite::drawSprite(window::Graphics& g) {
    drawSprite(g, text);
}

void NewFontSprite::drawSprite(window::Graphics& g, lang::String const& s) {
    if (!shownNow || !metricsImage || !metricsImage->validAfterReload() || !image)
        return;
    lang::String const shown(s); // drawn as given; metrics follow this sprite's characters
    // x0 is the left edge: a width of 80 centred at x 200 gives 160.
    int const x0 = alignment == 1 ? x - (width >> 1) : alignment == 2 ? x - width : x;
    window::FancyHelper* blitter = g.getFancyHelper();
    if (fancy && blitter) {
        image->setHasAlpha(1);
        blitter->setParameters(*fancy);
    }
    bool const marquee = isScrolling();
    auto context = lang::adoptRef(g.create());
    if (clip)
        context->clipRect(clip->x, clip->y, clip->width, clip->height);
    // A marquee is clipped to the sprite's box, so characters outside it are cut off.
    if (marquee)
        context->clipRect(x0, y, width, height);
    Glyph space;
    int const lineHeight = readGlyph(metricsImage, 32, space) ? space.height : 0;
    Walk walk{*context};
    walk.y = y;
    // A marquee starts drawing at firstVisible, offset by firstOffset from the left edge.
    walk.pen = marquee ? int64_t(x0) + firstOffset : lineStart(x0, 0);
    walk.atLineStart = !marquee;
    walk.caretX = walk.lastPen = walk.pen;
    walk.caretY = y;
    int const length = shown.length();
    int i = marquee ? firstVisible : 0;
    int64_t penAtPassStart = walk.pen;
    // Legible fonts cross the visible width in far fewer steps; a font whose characters barely
    // advance would otherwise be walked for millions of steps.
    int64_t const marqueeSteps = 4 * (int64_t(context->getClipBounds().width) + length) + 64;
    // Nothing is drawn for empty text, a width of 0 or a revealed count of 0.
    for (int64_t steps = 0; length > 0 && width > 0 && revealed != 0; ++steps) {
        if (marquee) {
            if (walk.pen >= int64_t(x0) + width || steps > marqueeSteps)
                break;
            if (i >= length) {
                // Round again only while the text advances; zero advances would loop for ever.
                if (!marqueeRepeat || walk.pen <= penAtPassStart)
                    break;
                // Every pass moves the pen as far: passes that would end left of the sprite are
                // counted over, not walked.
                int64_t const passAdvance = walk.pen - penAtPassStart;
                int64_t const before = int64_t(x0) - walk.pen;
                // For example, with passAdvance 50 and the pen 1000 left of x0, the pen jumps 19
                // passes (950), so only the last pass before x0 is walked.
                if (before > passAdvance)
                    walk.pen += (before / passAdvance - 1) * passAdvance;
                penAtPassStart = walk.pen;
                i = 0;
            }
        } else if (i >= length) {
            break;
        }
        // A revealed count of n draws the first n - 1 characters: with 3, indices 0 and 1.
        if (revealed > 0 && i >= revealed - 1)
            break;
        if (blitter) {
            int a = 0, r = 0, gr = 0, b = 0;
            // The blitter takes each character's own colour balance before that character is
            // drawn.
            getColorBalanceAt(i, a, r, gr, b);
            blitter->setColorBalance(a, r, gr, b);
        }
        int const byte = static_cast<unsigned char>(shown.charAt(i));
        if (byte == 10 && !marquee) {
            // A line feed moves down by the leading plus the line height and places the pen at the
            // new line's aligned start.
            walk.y += leading + lineHeight;
            walk.pen = lineStart(x0, i + 1);
            walk.atLineStart = true;
        } else {
            Glyph gl;
            window::Image* pixels = pixelsAt(i);
            // In a marquee a line feed is drawn as a space.
            if (readGlyph(metricsAt(i), byte == 10 ? 32 : byte, gl) && pixels) {
                int64_t const gx = walk.atLineStart ? walk.pen : walk.pen + gl.bearing;
                // Spaces and line feeds are not drawn, and glyphs placed far outside the int range
                // are skipped, but the pen still advances past both.
                if (byte != 32 && byte != 10 && gx > INT_MIN / 2 && gx < INT_MAX / 2) {
                    auto child = lang::adoptRef(context->create());
                    // The child context is clipped to the glyph's cell, and the sheet is shifted
                    // by sourceX and sourceY, so only that cell shows.
                    child->clipRect(int(gx), walk.y, gl.width, gl.height);
                    child->drawImage(*pixels, int(gx) - gl.sourceX, walk.y - gl.sourceY);
                    child->dispose();
                }
                // The next pen is the glyph position plus its advance, less its bearing and the
                // kerning.
                int64_t const next = gx + gl.advance - gl.bearing - kerning;
                int const style = size_t(i) < charStyles.size() ? charStyles[size_t(i)] : 0;
                // The underline runs 2 pixels above the glyph's bottom and the strike-through at
                // half its height, both from the pen to the next pen.
                if (style & kUnderline)
                    context->drawLine(int(walk.pen), walk.y + gl.height - 2, int(next),
                                      walk.y + gl.height - 2, 1);
                if (style & kStrikeThrough)
                    context->drawLine(int(walk.pen), walk.y + gl.height / 2, int(next),
                                      walk.y + gl.height / 2, 1);
                walk.pen = next;
                walk.atLineStart = false;
            }
        }
        walk.lastPen = walk.pen;
        // The caret sits after character i when caret is i + 1; caret 0 keeps the pen where
        // drawing started.
        if (i + 1 == caret) {
            walk.caretX = walk.pen;
            walk.caretY = walk.y;
        }
        ++i;
    }
    drawCaret(*context, walk);
    context->dispose();
    if (blitter)
        blitter->resetParameters();
}

void NewFontSprite::drawCaret(window::Graphics& g, Walk const& walk) {
    // The caret shows only in blink phase 0.
    if (!caretShown || blinkPhase != 0)
        return;
    Glyph glyph;
    if (underscoreCaret) {
        window::Image* pixels = pixelsAt(-1);
        // The underscore caret uses the base font's glyph for byte 32 + kUnderscoreGlyph, placed
        // after the last character drawn.
        if (!readGlyph(metricsImage, 32 + kUnderscoreGlyph, glyph) || !pixels)
            return;
        int const gx = clampToInt(walk.lastPen + glyph.bearing - kerning);
        auto child = lang::adoptRef(g.create());
        child->clipRect(gx, walk.y, glyph.width, glyph.height);
        child->drawImage(*pixels, gx - glyph.sourceX, walk.y - glyph.sourceY);
        child->dispose();
        return;
    }
    if (!readGlyph(metricsImage, 32, glyph))
        return;
    // The bar caret is a filled rectangle, caretWidth wide and as tall as the space glyph.
    g.setColor(textColour);
    g.fillRect(clampToInt(walk.caretX + glyph.bearing - kerning), walk.caretY, caretWidth,
               glyph.height);
}

// ---- bounds ----

util::RectangleNM* NewFontSprite::getBounding() {
    if (!textGiven) {
        // A sprite that was never given a text takes the resource string of its name on its first
        // bounds request.
        lang::String const named = lang::String::getResourceString(name);
        setText(named);
    }
    // Text that is empty and has never held bytes gives zero-size bounds at the position.
    if (text.capacity() == 0 && text.length() == 0) {
        bounding.reshape(x, y, 0, 0);
        return &bounding;
    }
    int bx = x;
    // For example, width 100, kerning -3 and centring at x 200 give w = 102 + 6 = 108 and bx =
    // 146; the overhang and 2 pixels for a shown caret are then added on the right.
    int64_t w = int64_t(width) + 2;
    if (alignment == 1) {
        if (kerning < 0)
            w += -2 * int64_t(kerning);
        bx -= clampToInt(w >> 1);
    } else if (alignment == 2) {
        bx -= clampToInt(w);
    }
    w += overhang;
    if (caretShown)
        w += 2;
    bounding.reshape(bx, y, clampToInt(w), height);
    return &bounding;
}

// ---- ticks ----

int NewFontSprite::getFirstScrollCharWidth() {
    // Line feeds count as spaces; an index out of range gives 0.
    if (firstVisible < 0 || firstVisible >= text.length())
        return 0;
    Glyph g;
    return glyphAt(firstVisible, true, g) ? g.advance : 0;
}

void NewFontSprite::resetScrollingParams() {
    if (!isScrolling() || text.length() == 0)
        return;
    // Leftward text starts with its first character at offset width - 1, entering at the right
    // edge; rightward text starts with its last character ending at the left edge.
    if (marqueeStep <= 0) {
        firstVisible = 0;
        firstOffset = width - 1;
    } else {
        firstVisible = text.length() - 1;
        firstOffset = 1 - getFirstScrollCharWidth();
    }
    marqueePasses = 1;
}

// Leftwards: characters that have left the sprite make way for the next. A step stops after a
// pass over the text that brought the offset no closer to its end: characters that advance by
// 0 or less in total would otherwise loop for ever.
void NewFontSprite::stepLeft() {
    int const length = text.length();
    int64_t passStart = firstOffset;
    for (int moved = 1;; ++moved) {
        int const cw = getFirstScrollCharWidth();
        // Stops while the first visible character still shows partly inside the sprite.
        if (-int64_t(firstOffset) < cw)
            return;
        if (firstVisible == length - 1) {
            if (!marqueeRepeat) {
                // A firstVisible equal to the length marks the end; stepMarquee and nextFrame stop
                // stepping after that.
                firstVisible = length;
                sendNotification();
                return;
            }
            firstVisible = 0;
            ++marqueePasses;
        } else {
            ++firstVisible;
        }
        // The offset moves on by the departed character's width less the kerning.
        firstOffset = clampToInt(int64_t(firstOffset) + cw - kerning);
        if (moved % length == 0) {
            if (firstOffset <= passStart)
                return;
            passStart = firstOffset;
        }
    }
}

// Rightwards: characters enter from the left before the first visible one; the same guard.
void NewFontSprite::stepRight() {
    int const length = text.length();
    int64_t passStart = firstOffset;
    // While a gap of at least -kerning is open before the first visible character, the character
    // before it slides in.
    for (int moved = 1; int64_t(firstOffset) >= -int64_t(kerning); ++moved) {
        if (firstVisible == 0) {
            if (!marqueeRepeat) {
                // A rightward marquee without repeat ends only once the text has moved past the
                // right edge.
                if (firstOffset >= width) {
                    firstVisible = length;
                    sendNotification();
                }
                return;
            }
            firstVisible = length - 1;
            ++marqueePasses;
        } else {
            --firstVisible;
        }
        firstOffset = clampToInt(int64_t(firstOffset) - getFirstScrollCharWidth());
        if (moved % length == 0) {
            if (firstOffset >= passStart)
                return;
            passStart = firstOffset;
        }
    }
}

void NewFontSprite::stepMarquee() {
    ++marqueeCounter;
    // One step per marqueeTicksPerStep calls: with 3, it steps on every third call; steps stop
    // once the marquee has ended.
    while (marqueeCounter >= marqueeTicksPerStep && firstVisible < text.length()) {
        marqueeCounter -= marqueeTicksPerStep;
        firstOffset = clampToInt(int64_t(firstOffset) + marqueeStep);
        if (marqueeStep <= 0)
            stepLeft();
        else
            stepRight();
        addToBounding();
    }
}

bool NewFontSprite::nextFrame(int tick, util::RectangleNM& rect, util::Region& region) {
    // The caret toggles every 20 ticks.
    if (caretShown && tick % 20 == 0) {
        addToBounding();
        blinkPhase ^= 1;
        addToBounding();
    }
    if (typewriterCounter >= 0 && !typewriterPaused) {
        ++typewriterCounter;
        // The reveal count is counter * 10 / speed: speed 5 reveals 2 characters per tick and
        // speed 20 reveals 1 every second tick. A speed of 0 or less reveals the whole text at
        // once; once the count reaches the length the typewriter ends and notifies.
        int64_t const n = typewriterSpeed > 0 ? int64_t(typewriterCounter) * 10 / typewriterSpeed
                                              : int64_t(text.length());
        if (n != revealed) {
            if (n < text.length()) {
                revealed = int(n);
            } else {
                revealed = -1;
                typewriterCounter = -1;
                sendNotification();
            }
            addToBounding();
        }
    }
    // The marquee steps only while text, width and an unended pass remain.
    if (isScrolling() && text.length() > 0 && width > 0 && firstVisible < text.length())
        stepMarquee();
    // A blinking caret, a typewriter and a marquee go on by themselves.
    if (caretShown || typewriterCounter >= 0 || isScrolling())
        MoreFrames::ask();
    return AnimateSprite::nextFrame(tick, rect, region);
}

// ---- set-up and copying ----

bool NewFontSprite::init(window::ImageArray& images, lang::IntArray& ints) {
    int const count = ints.length();
    // The first image is the glyph sheet and the second the metrics; ints give x and y, then
    // optionally the alignment, a packed 0xAARRGGBB balance, the leading, the wrap width and the
    // kerning.
    if (images.length() < 2 || count < 2)
        return false;
    // textGiven is held at 1 while the settings are applied and cleared at the end, so the first
    // getBounding afterwards fetches the text by name.
    textGiven = 1;
    image = lang::retainRef(static_cast<window::Image*>(images[0]));
    metricsImage = lang::retainRef(static_cast<window::Image*>(images[1]));
    setPosition(ints[0], ints[1]);
    if (count > 2)
        setAlignment(ints[2]);
    textColour = window::Color(255, 255, 255);
    if (count > 3) {
        uint32_t const v = uint32_t(ints[3]);
        setColorBalance(int(v >> 24), int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255));
    }
    // The previous always-load setting is restored once the leading, kerning and size are set.
    unsigned char const oldAlwaysLoad = DataLoader::setAlwaysLoad(1);
    if (count > 4)
        setLeading(ints[4]);
    if (count > 5)
        wrapWidth = ints[5];
    if (count > 6)
        setKerning(ints[6]);
    calculateSize();
    DataLoader::setAlwaysLoad(oldAlwaysLoad);
    textGiven = 0;
    return true;
}

void NewFontSprite::copy(NewFontSprite& target) {
    AnimateSprite::copy(target);
    target.packedBalance = packedBalance;
    // The target shares the same metrics image; this method does not set style fonts, character
    // styles or balances, the caret position, the marquee or the typewriter.
    target.metricsImage = metricsImage;
    target.text = text;
    target.alignment = alignment;
    target.caretShown = caretShown;
    target.kerning = kerning;
    target.leading = leading;
    target.alignEachLine = alignEachLine;
    target.textColour = textColour;
}

Sprite* NewFontSprite::copy() {
    auto* s = new NewFontSprite();
    copy(*s);
    return s;
}

} // namespace sprite
