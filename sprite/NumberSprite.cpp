/*
 * Turns an integer into a right-to-left row of glyph cells cut from one image strip. setNumber
 * stores the value (time mode packs seconds as hhmmss decimal) and countDigits counts its width in
 * half cells. getNumberWidth turns half cells, cell width and kerning into pixels, and
 * updateSpriteSize resizes the sprite while keeping the aligned anchor in place. drawSprite moves
 * a Pen leftward from the right edge, and nextFrame steps the number toward a counting target. The
 * separator cells are shared statics, set once from the host's separators.
 */
#include "sprite/NumberSprite.h"

#include "core/IntArray.h"
#include "core/PlatformIndependent.h"
#include "core/Ref.h"
#include "sprite/ClippedContext.h"
#include "sprite/MoreFrames.h"
#include "window/FancyHelper.h"
#include "window/Graphics.h"
#include "window/Image.h"
#include "window/ImageArray.h"

#include <algorithm>
#include <climits>
#include <mutex>

namespace sprite {

NumberSprite::NumberSpriteClass s_NumberSpriteCLASS;

lang::Object* NumberSprite::NumberSpriteClass::newInstance() {
    return new NumberSprite(0);
}

namespace {

// Saturates instead of wrapping, e.g. when negating or packing values near the int limits.
int clampToInt(int64_t v) {
    return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

// Counts the decimal digits of a non-negative value; 0 gives 1 and 12345 gives 5.
int decimalDigits(int64_t n) {
    int count = 1;
    for (; n >= 10; n /= 10)
        ++count;
    return count;
}

std::once_flag s_separatorsOnce;

} // namespace

// ---- construction and the separator cells ----

NumberSprite::NumberSprite(int mode) {
    // Any mode other than 1 to 5 sets no flag and leaves a plain number.
    digitsOnly = mode == 1;
    money = mode == 2;
    timeMode = mode == 3;
    signPrefix = mode == 4;
    suffix = mode == 5;
    commonInit();
}

NumberSprite::NumberSprite(unsigned char m, unsigned char d) : money(m), digitsOnly(d) {
    commonInit();
}

NumberSprite::~NumberSprite() = default;

void NumberSprite::separatorCells(char decimal, char thousands, int& periodPos, int& commaPos) {
    auto isSpace = [](char c) { return c == ' ' || static_cast<unsigned char>(c) == 0xA0; };
    // A decimal ',' with a thousands '.' swaps the two cells; a space or non-breaking space gives
    // kNoCell, an empty half cell.
    periodPos = isSpace(decimal) ? kNoCell : decimal == ',' ? kComma : kPoint;
    commaPos = isSpace(thousands) ? kNoCell : thousands == '.' ? kPoint : kComma;
}

void NumberSprite::commonInit() {
    align = padding = halfCells = number = kerning = cellWidth = 0;
    counting = 0;
    std::call_once(s_separatorsOnce, [] {
        // Values set before the first sprite is made are kept.
        if (s_nPeriodPos != -1)
            return;
        char decimal[2] = {0, 0}, thousands[2] = {0, 0};
        platform_independent::GetDecimalSeparator(decimal, sizeof decimal);
        platform_independent::GetThousandsSeparator(thousands, sizeof thousands);
        separatorCells(decimal[0], thousands[0], s_nPeriodPos, s_nCommaPos);
    });
}

void NumberSprite::setImage(window::Image* strip) {
    // The width before the change is kept so that updateSpriteSize can find the old anchor.
    int const old = getWidth();
    if (strip) {
        AnimateSprite::setImage(strip, 1, 1);
        // A 150-pixel strip gives 10-pixel cells: 15 cells, or 10 when the strip holds only
        // digits.
        cellWidth = strip->getWidth() / (digitsOnly ? 10 : 15);
    } else {
        Sprite::setImage(nullptr);
        cellWidth = 0;
    }
    updateSpriteSize(old, align);
}

// ---- the number and its layout ----

void NumberSprite::setNumber(int n) {
    int64_t v = n;
    // 3725 seconds gives hours 1, rest 125, minutes 2, seconds 5, so v = 10205, drawn as 1:02:05.
    if (timeMode) {
        int64_t const hours = v >= 3600 ? v / 3600 : 0;
        int64_t rest = v - hours * 3600;
        int64_t const minutes = rest >= 60 ? rest / 60 : 0;
        rest -= minutes * 60;
        v = hours * 10000 + minutes * 100 + rest;
    }
    number = clampToInt(v);
    // The half cells must be recounted before the width is taken from them.
    countDigits();
    updateSpriteSize(getWidth(), align);
    addToBounding();
}

int NumberSprite::getNumber() const {
    if (timeMode) {
        int64_t const n = number;
        // Unpacks hhmmss, e.g. 10205 gives 3600 + 120 + 5 = 3725.
        return clampToInt(n / 10000 * 3600 + n / 100 % 100 * 60 + n % 100);
    }
    return counting ? target : number;
}

void NumberSprite::countTo(int t) {
    // A target equal to the number starts nothing.
    if (t == number)
        return;
    target = t;
    counting = 1;
    // The first step is 1 unit; nextFrame grows it.
    countStep = t > number ? 1 : -1;
}

void NumberSprite::setAlignment(int a) {
    if (a == align)
        return;
    // The anchor is found under the old alignment, then placed under the new one.
    int const old = align;
    align = a;
    updateSpriteSize(getWidth(), old);
}

void NumberSprite::setKerning(int k) {
    if (k == kerning)
        return;
    kerning = k;
    updateSpriteSize(getWidth(), align);
}

int NumberSprite::getNumberWidth() const {
    // 8 half cells (four digits) with 10-pixel cells and kerning 2 give 40 - 2 * 6 / 2 = 34. Below
    // 4 half cells there is a single glyph and no gap to kern.
    int64_t w = (int64_t(halfCells) * cellWidth + 1) / 2;
    if (halfCells >= 4)
        w -= int64_t(kerning) * (halfCells - 2) / 2;
    return clampToInt(w);
}

// Half cells: a digit, a colon and a sign take 2, a separator 1. The magnitude decides every
// glyph, as in the drawing, so that the glyphs always fit the width counted here.
void NumberSprite::countDigits() {
    int64_t const m = magnitude();
    int64_t h = std::max<int64_t>(2 * decimalDigits(m), 2 * int64_t(padding));
    if (money) {
        // 12345 cents gives 13 half cells: five digits (10), the point (1) and the sign (2). 500
        // gives 4: a whole amount draws only the 5 and the sign.
        int64_t const d = h + (h - 6) / 6;
        h = d + 2;
        if (m % 100 != 0)
            h = m < 10 ? d + 5 : d + 3;
        else if (m != 0)
            h = d - 2;
    } else if (suffix || signPrefix) {
        // The thousands separators, plus room for the sign cell.
        h += (h - 2) / 6 + 2;
    } else if (timeMode) {
        // Each colon is counted only when the packed value or the padding reaches that field, e.g.
        // 10205 gives 10 + 2 + 2 = 14.
        if (m >= 10000 || padding >= 5)
            h += 2;
        if (m >= 100 || padding >= 3)
            h += 2;
    } else if (!digitsOnly) {
        // One separator per full group of three after the first digit: seven digits give 14 + 2 =
        // 16.
        h += (h - 2) / 6;
    }
    // Bare digits never show a minus.
    if (number < 0 && !digitsOnly)
        h += 2;
    halfCells = clampToInt(h);
}

void NumberSprite::updateSpriteSize(int oldWidth, int oldAlign) {
    // Recovers the anchor point from the old width and alignment. setPosition then subtracts the
    // new width, so a right-aligned number keeps its right edge.
    int anchor = getX();
    if (oldAlign == 1)
        anchor += oldWidth >> 1;
    else if (oldAlign == 2)
        anchor += oldWidth;
    setSize(getNumberWidth(), image ? image->getHeight() : 0);
    setPosition(anchor, getY());
}

void NumberSprite::setPosition(int px, int py) {
    // Alignment 1 centres on px and 2 ends at px; the stored x is always the left edge.
    if (align == 1)
        px -= getNumberWidth() >> 1;
    else if (align == 2)
        px -= getNumberWidth();
    AnimateSprite::setPosition(px, py);
}

void NumberSprite::forcePosition(int px, int py) {
    if (align == 1)
        px -= getNumberWidth() >> 1;
    else if (align == 2)
        px -= getNumberWidth();
    AnimateSprite::forcePosition(px, py);
}

// ---- drawing, right to left ----

struct NumberSprite::Pen {
    window::Graphics& g;
    int c; // the cursor: the left edge of the last glyph drawn
    int y;
    int height;
};

void NumberSprite::drawGlyph(Pen& pen, int cell, bool kern) {
    // Steps left one cell and shifts the strip so that the chosen cell lands inside the clip.
    // Kerning then moves the cursor back right, so the next glyph overlaps this one.
    pen.c -= cellWidth;
    auto child = lang::adoptRef(pen.g.create());
    child->clipRect(pen.c, pen.y, cellWidth, pen.height);
    child->drawImage(*image, pen.c - cell * cellWidth, pen.y);
    child->dispose();
    if (kern)
        pen.c += kerning;
}

// A separator in half a cell: the cursor moves left by `step`, the left half of the cell shows
// there (nothing for kNoCell), and the cursor moves back by `kernStep`.
void NumberSprite::drawHalfCell(Pen& pen, int cell, int step, int kernStep) {
    pen.c -= step;
    if (cell >= 0) {
        auto child = lang::adoptRef(pen.g.create());
        child->clipRect(pen.c, pen.y, cellWidth / 2, pen.height);
        child->drawImage(*image, pen.c - cell * cellWidth, pen.y);
        child->dispose();
    }
    pen.c += kernStep;
}

void NumberSprite::drawDigits(Pen& pen, int64_t n, int drawn) {
    int64_t const m = magnitude();
    do {
        // In the full strip the digits follow the five symbol cells.
        drawGlyph(pen, int(n % 10) + (digitsOnly ? 0 : kDigit0), true);
        n /= 10;
        ++drawn;
        if (timeMode) {
            // Colons only after the seconds and the minutes, as countDigits counts them.
            if (drawn % 2 == 0 && drawn <= 4 && (n > 0 || drawn < padding))
                drawGlyph(pen, kColon, true);
        } else if (drawn == 2 && money) {
            // After the two cent digits comes the point; drawn jumps to 3 so that separators fall
            // after every three whole digits.
            drawHalfCell(pen, s_nPeriodPos, cellWidth / 2, (kerning + 1) / 2);
            drawn = 3;
        } else if (drawn % 3 == 0 && (n > 0 || drawn < padding) && !digitsOnly) {
            // With odd cell widths the step rounds up and the cursor comes back one pixel:
            // 11-pixel cells move 6 left, then 1 right.
            drawHalfCell(pen, s_nCommaPos, (cellWidth + 1) / 2,
                         (kerning + 1) / 2 + (cellWidth % 2 != 0 ? 1 : 0));
        }
    } while (n > 0 || (money && drawn < 3 && m > 0) || drawn < padding);
}

void NumberSprite::drawSprite(window::Graphics& g) {
    if (!image || !shownNow || cellWidth <= 0)
        return;
    ClippedContext context(g, clip, exclude);
    // Fancy parameters apply to the strip only for this draw and are reset at the end.
    window::FancyHelper* blitter = fancy ? context->getFancyHelper() : nullptr;
    if (blitter) {
        image->setHasAlpha(1);
        blitter->setParameters(*fancy);
    }
    // The cursor starts at the right edge, and glyphs are drawn from the last character back.
    Pen pen{*context, x + getNumberWidth(), y, height};
    int64_t n = magnitude();
    int drawn = 0;
    if (money && n >= 100 && n % 100 == 0) {
        n /= 100; // a whole amount: no cents and no separator
        drawn = 3;
    }
    // A suffix sign is the rightmost glyph, so it is drawn first.
    if (suffix)
        drawGlyph(pen, kSign, true);
    drawDigits(pen, n, drawn);
    if (money || (signPrefix && number > 0))
        drawGlyph(pen, kSign, true);
    if (number < 0 && !digitsOnly)
        drawGlyph(pen, kMinus, false);
    if (blitter)
        blitter->resetParameters();
}

// ---- ticks ----

bool NumberSprite::nextFrame(int tick, util::RectangleNM& rect, util::Region& region) {
    if (counting) {
        int64_t const n = number, t = target;
        // The step is halved until it no longer passes the target. Going 0 to 100, the steps run
        // 1, 2, 3, 4, 5, 7 and so on, each about a fifth larger plus one.
        if (n < t) {
            while (n + countStep > t)
                countStep /= 2;
            if (countStep <= 0) // also a step left pointing away by a setNumber meanwhile
                countStep = 1;
            setNumber(int(n + countStep));
            countStep = countStep + countStep / 5 + 1;
        } else if (n == t) {
            // Counting ends on the tick after the target is reached.
            counting = 0;
        } else {
            while (n + countStep < t)
                countStep /= 2;
            if (countStep >= 0)
                countStep = -1;
            setNumber(int(n + countStep));
            countStep = countStep - countStep / 5 - 1;
        }
        // More frames are asked for while counting goes on.
        if (counting)
            MoreFrames::ask();
    }
    return AnimateSprite::nextFrame(tick, rect, region);
}

// ---- set-up and copying ----

bool NumberSprite::init(window::ImageArray& images, lang::IntArray& ints) {
    // The ints are x, y, alignment, number, mode, kerning and padding; fewer than two ints or no
    // image fails.
    int const count = ints.length();
    if (count < 2 || images.length() < 1)
        return false;
    counting = 0;
    setPosition(ints[0], ints[1]);
    if (count > 2)
        setAlignment(ints[2]);
    if (count > 4) {
        // A mode only sets its flag; flags set earlier stay set.
        switch (ints[4]) {
        case 1:
            digitsOnly = 1;
            break;
        case 2:
            money = 1;
            break;
        case 3:
            timeMode = 1;
            break;
        case 4:
            signPrefix = 1;
            break;
        case 5:
            suffix = 1;
            break;
        default:
            break;
        }
    }
    // Kerning and padding come before setNumber so that the half cells are counted with them. The
    // strip comes last, which sets the cell width and the final size.
    setKerning(count > 5 ? ints[5] : 0);
    setPadding(count > 6 ? ints[6] : 0);
    setNumber(count > 3 ? ints[3] : 0);
    setImage(images[0]);
    return true;
}

void NumberSprite::copy(NumberSprite& t) {
    AnimateSprite::copy(t);
    t.signPrefix = signPrefix;
    t.target = target;
    t.counting = counting;
    t.countStep = countStep;
    t.number = number;
    t.align = align;
    t.money = money;
    t.suffix = suffix;
    t.digitsOnly = digitsOnly;
    t.kerning = kerning;
    t.timeMode = timeMode;
    t.padding = padding;
    t.halfCells = halfCells;
    t.cellWidth = cellWidth;
}

Sprite* NumberSprite::copy() {
    // Mode flags other than these two come across in copy(t).
    auto* s = new NumberSprite(money, digitsOnly);
    copy(*s);
    return s;
}

} // namespace sprite
