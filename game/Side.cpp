#include "game/Side.h"

#include "core/CRand.h"
#include "core/Exception.h"
#include "core/HostUtil.h"
#include "game/BigEndianReader.h"
#include "game/BigEndianWriter.h"
#include "game/PieceSprite.h"

#include <algorithm>

namespace jigsaw {

CutStyleT Side::gStyle = kCutSmooth;
int32_t Side::gBaseX = 4;
int32_t Side::gBaseY = -12;
int32_t Side::gBaseVariability = 5;
int32_t Side::gLobeHeight = 40;
int32_t Side::gLobeX = 32;
int32_t Side::gLobeY = 16;
int32_t Side::gLobeVariability = 7;
int32_t Side::gCornerVariability = 4;

namespace {

[[noreturn]] void fileError() {
    throw new lang::Exception("File error");
}

} // namespace

int Side::randomShift(int variability) {
    int m = lang::rand() % variability + 1;
    if (lang::rand() & 1)
        m = -m;
    return m;
}

int Side::length() const {
    return orientation == 90 || orientation == 270 ? height : width;
}

void Side::addPoint(int x, int y, int variability) {
    if (count >= kMaxPoints) {
        // Nothing in the cut makes more than seven points; a ninth has no place to go.
        OutputDebugString("Too many points");
        return;
    }
    tagPOINT& p = points[count];
    switch (orientation) {
    case 90:
        p = {y, x};
        break;
    case 180:
        p = {width - x, y};
        break;
    case 270:
        p = {y, height - x};
        break;
    default:
        p = {x, y};
        break;
    }
    if (variability != 0) {
        p.x += randomShift(variability);
        p.y += randomShift(variability);
    }
    ++count;
}

void Side::calculateBezierPoints(int width, int height, int, int, int orientation) {
    this->width = width;
    this->height = height;
    this->orientation = orientation;
    count = 0;
    // The sign is drawn before any point, in the straight style too: the draw count of a side
    // must not depend on the style.
    int s = (lang::rand() & 1) ? -1 : 1;
    int c = length();
    addPoint(0, 0, 0);
    if (gStyle != kCutStraight) {
        // The base and shoulder points lie beyond the far ends, which narrows the tab's neck.
        addPoint(c + gBaseX, s * gBaseY, gBaseVariability);
        addPoint(-gLobeX, s * gLobeY, gLobeVariability);
        addPoint(c / 2, s * gLobeHeight, gLobeVariability);
        addPoint(c + gLobeX, s * gLobeY, gLobeVariability);
        addPoint(-gBaseX, s * gBaseY, gBaseVariability);
    }
    addPoint(c, 0, 0);
}

void Side::calculateEdge(int width, int height, int, int, int orientation) {
    this->width = width;
    this->height = height;
    this->orientation = orientation;
    count = 0;
    addPoint(0, 0, 0);
    addPoint(length(), 0, 0);
}

void Side::copyBezierPoints(Side const& other, int orientation) {
    Side const source = other; // other may be this side
    width = source.width;
    height = source.height;
    count = source.count;
    this->orientation = orientation;
    for (int i = 0; i < count; ++i)
        points[i] = source.points[count - 1 - i];
}

void Side::adjustBezierPoints(int dx0, int dy0, int dx1, int dy1) {
    if (count == 0)
        return;
    points[0].x += dx0;
    points[0].y += dy0;
    points[count - 1].x += dx1;
    points[count - 1].y += dy1;
}

void Side::load(io::InputStream& stream) {
    int n = BigEndianReader::readByte(stream);
    if (n > kMaxPoints)
        fileError();
    tagPOINT read[kMaxPoints] = {};
    for (int i = 0; i < n; ++i) {
        read[i].x = BigEndianReader::readShort(stream);
        read[i].y = BigEndianReader::readShort(stream);
    }
    std::copy_n(read, n, points);
    count = n;
    width = PieceSprite::gWidth;
    height = PieceSprite::gHeight;
}

void Side::saveGlobals(io::OutputStream& stream) {
    for (int32_t value : {gBaseX, gBaseY, gCornerVariability, gLobeHeight, gLobeX, gLobeY})
        BigEndianWriter::writeInt(stream, value);
    BigEndianWriter::writeByte(stream, gStyle);
}

void Side::loadGlobals(io::InputStream& stream, int) {
    int32_t values[6];
    for (int32_t& value : values) {
        value = BigEndianReader::readInt(stream);
        if (value < -kMaxSavedValue || value > kMaxSavedValue)
            fileError();
    }
    int style = BigEndianReader::readByte(stream);
    if (style > kCutJagged)
        fileError();

    gBaseX = values[0];
    gBaseY = values[1];
    gCornerVariability = values[2];
    gLobeHeight = values[3];
    gLobeX = values[4];
    gLobeY = values[5];
    gStyle = CutStyleT(style);
    // The record lacks these two; the values that the saved cell size gives are the ones the
    // puzzle was cut with, whatever size the start panel showed since.
    gBaseVariability = baseVariabilityFor(PieceSprite::gWidth);
    gLobeVariability = lobeVariabilityFor(PieceSprite::gHeight);
}

int Side::skewVariability(int skew, int style, int cellHeight) {
    if (skew == 0)
        return 0;
    int v = 0;
    if (style == kCutStraight)
        v = cellHeight / 2 - 3;
    else if (style == kCutSmooth || style == kCutJagged)
        v = cellHeight / 4 - 2;
    if (skew == 1)
        v /= 2;
    return v;
}

int Side::baseVariabilityFor(int cellWidth) {
    return std::min(5, cellWidth / 16);
}

int Side::lobeVariabilityFor(int cellHeight) {
    // In 64 bits: a cell height read from a damaged record must not overflow 3 x h.
    return int(std::min<int64_t>(7, ((3 * int64_t(cellHeight)) / 5) / 4));
}

} // namespace jigsaw
