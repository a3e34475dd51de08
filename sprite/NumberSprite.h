#pragma once

#include "core/ClassDecl.h"
#include "core/ClassOf.h"
#include "sprite/AnimateSprite.h"

#include <cstdint>

namespace sprite {

// An integer drawn from a strip of glyph cells (colon, minus, sign, comma, point, digits 0 to
// 9; digits only in digits-only mode): a plain number with thousands separators, an amount in
// cents, a time from seconds, bare digits, or a number with a sign before or after it. The
// glyphs are laid out right to left from an anchor that stays put (left, centre or right
// alignment) as the number changes, with kerning and zero padding; the sprite can count
// towards a target with a growing step.
//
// Threads: changed by the holder of the canvas lock (render, input or main thread); marks go
// through the dirty lock (see Sprite). No operation here takes the canvas or region lock. The
// separator cells are computed once, by the first sprite made, under std::call_once.
class NumberSprite : public AnimateSprite {
public:
    TESS_CLASS(NumberSprite, AnimateSprite);

    // Cells of the strip.
    enum Cell { kColon = 0, kMinus = 1, kSign = 2, kComma = 3, kPoint = 4, kDigit0 = 5 };
    // Cell value of a separator that is not drawn (its half cell stays empty).
    static constexpr int kNoCell = -2;

    // 0 plain, 1 digits only, 2 money, 3 time, 4 sign prefix, 5 suffix.
    explicit NumberSprite(int mode);
    NumberSprite(unsigned char money, unsigned char digitsOnly);
    ~NumberSprite() override;

    bool init(window::ImageArray& images, lang::IntArray& ints) override;
    void drawSprite(window::Graphics& g) override;
    bool nextFrame(int tick, util::RectangleNM& rect, util::Region& region) override;
    void setPosition(int x, int y) override;
    void forcePosition(int x, int y) override;
    Sprite* copy() override;
    // A null strip, or one narrower than its cells, leaves the sprite 0 wide.
    void setImage(window::Image* strip) override;
    using AnimateSprite::setImage;

    // In time mode n is a count of seconds.
    virtual void setNumber(int n);
    virtual void countTo(int t);

    // Seconds in time mode; otherwise the target while counting, else the number.
    int getNumber() const;
    void setAlignment(int a);
    void setKerning(int k);
    // Takes effect at the next setNumber.
    void setPadding(int p) { padding = p; }
    int getNumberWidth() const;
    void countDigits();
    void updateSpriteSize(int oldWidth, int oldAlign);
    void commonInit();
    void copy(NumberSprite& target);
    int getHalfCells() const { return halfCells; }
    bool isCounting() const { return counting != 0; }

    // The cells of the decimal and thousands separators for the host's characters.
    static void separatorCells(char decimal, char thousands, int& periodPos, int& commaPos);
    // Chosen from the host once; -1 until the first sprite is made. Tests may set them.
    static inline int s_nPeriodPos = -1;
    static inline int s_nCommaPos = -1;

private:
    // The right-to-left drawing state: the cursor and the context the glyphs are cut from.
    struct Pen;
    void drawGlyph(Pen& pen, int cell, bool kern);
    void drawHalfCell(Pen& pen, int cell, int step, int kernStep);
    void drawDigits(Pen& pen, int64_t n, int drawn);
    int64_t magnitude() const { return number < 0 ? -int64_t(number) : int64_t(number); }

    unsigned char signPrefix = 0;
    int target = 0;
    unsigned char counting = 0;
    int64_t countStep = 0; // 64 bits: the step may outgrow the 32-bit range near the ends
    int number = 0;
    int align = 0;
    unsigned char money = 0;
    unsigned char suffix = 0;
    unsigned char digitsOnly = 0;
    int kerning = 0;
    unsigned char timeMode = 0;
    int padding = 0;
    int halfCells = 0;
    int cellWidth = 0;
};

// The class object: makes NumberSprite(0).
extern lang::ClassOf<NumberSprite> s_NumberSpriteCLASS;

} // namespace sprite
