#pragma once

// Saved puzzle records built byte by byte for the record's and the board's tests: a 4 x 3
// puzzle with rotation in every version, and the same record damaged in each way that a
// resume must refuse.

#include "game/PieceSprite.h"
#include "game/Side.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace saved_testing {

using Bytes = std::vector<uint8_t>;

inline void appendShort(Bytes& b, int v) {
    b.push_back(uint8_t(uint32_t(v) >> 8));
    b.push_back(uint8_t(v));
}

inline void appendInt(Bytes& b, int64_t v) {
    for (int shift : {24, 16, 8, 0})
        b.push_back(uint8_t(uint32_t(v) >> shift));
}

inline void setInt(Bytes& b, size_t at, int64_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(uint32_t(v) >> (24 - 8 * i));
}

inline int32_t intAt(Bytes const& b, size_t at) {
    return int32_t(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
                   b[at + 3]);
}

constexpr int kRows = 4, kColumns = 3, kPieces = 12;
constexpr size_t kFirstPiece = 73, kPieceSize = 11, kTime = 205;

inline int rowOf(int i) {
    return i % kRows + 1;
}
inline int columnOf(int i) {
    return i / kRows + 1;
}

// A 4 x 3 puzzle with rotation, written field by field as the format lays it out. Piece i sits
// at (10i - 30, 500 + i) in group i / 2, cell (i % 4 + 1, i / 4 + 1), turned i % 4 quarters; in
// version 4 each side holds sidePoints points (10k + side, -k).
inline Bytes handBuilt(int version, int sidePoints = 2) {
    Bytes b{uint8_t(version), 1};
    if (version >= 5) {
        appendInt(b, 0x01020304);
        b.push_back(1);
    }
    if (version >= 6)
        for (int v : {640, 480, 320, 240})
            appendInt(b, v);
    for (int v : {kRows, kColumns, 60, 80, 20})
        appendInt(b, v);
    b.push_back(1);
    for (int v : {5, 6, 7, 8, 9, 10})
        appendInt(b, v);
    b.push_back(1);
    appendInt(b, kPieces);
    for (int i = 0; i < kPieces; ++i) {
        appendShort(b, 10 * i - 30);
        appendShort(b, 500 + i);
        if (version == 4)
            b.push_back(uint8_t(i / 2));
        else
            appendInt(b, i / 2);
        b.push_back(uint8_t(rowOf(i)));
        b.push_back(uint8_t(columnOf(i)));
        b.push_back(uint8_t(i % 4));
        if (version == 4)
            for (int side = 0; side < 4; ++side) {
                b.push_back(uint8_t(sidePoints));
                for (int k = 0; k < sidePoints; ++k) {
                    appendShort(b, 10 * k + side);
                    appendShort(b, -k);
                }
            }
    }
    appendInt(b, 123456);
    b.push_back(0x74);
    return b;
}

// One way of damaging a record that must make it refused.
struct Damage {
    char const* name;
    std::function<void(Bytes&)> damage;
    int version = 6;

    // The damaged bytes: the version 6 record, or the version 4 one with 9-point sides.
    Bytes record() const {
        Bytes b = version == 4 ? handBuilt(4, 9) : handBuilt(6);
        damage(b);
        return b;
    }
};

inline std::vector<Damage> damages() {
    auto piece = [](int i, size_t field) { return kFirstPiece + kPieceSize * size_t(i) + field; };
    return {
        {"one extra byte", [](Bytes& b) { b.push_back(0x74); }},
        {"no end mark", [](Bytes& b) { b.back() = 0x75; }},
        {"kind 2", [](Bytes& b) { b[1] = 2; }},
        {"rows 0", [](Bytes& b) { setInt(b, 23, 0); }},
        {"rows 256", [](Bytes& b) { setInt(b, 23, 256); }},
        {"columns -3", [](Bytes& b) { setInt(b, 27, -3); }},
        {"N 11", [](Bytes& b) { setInt(b, 69, 11); }},
        {"N 13", [](Bytes& b) { setInt(b, 69, 13); }},
        {"N huge", [](Bytes& b) { setInt(b, 69, INT32_MAX); }},
        // 70 bytes of grid and 12 pieces held room for 65025 piece records, 10 MB.
        {"255 x 255 declared with 12 pieces",
         [](Bytes& b) { setInt(b, 23, 255), setInt(b, 27, 255), setInt(b, 69, 255 * 255); }},
        {"row 5", [piece](Bytes& b) { b[piece(0, 8)] = 5; }},
        {"column 0", [piece](Bytes& b) { b[piece(3, 9)] = 0; }},
        {"a cell twice", [piece](Bytes& b) { b[piece(1, 8)] = b[piece(0, 8)]; }},
        {"quarter turn 4", [piece](Bytes& b) { b[piece(0, 10)] = 4; }},
        {"a turn without rotation", [](Bytes& b) { b[6] = b[43] = 0; }},
        {"rotation bytes 0 and 1", [](Bytes& b) { b[6] = 0; }},
        {"rotation bytes 2", [](Bytes& b) { b[6] = b[43] = 2; }},
        {"style 3", [](Bytes& b) { b[68] = 3; }},
        {"cut value 16385", [](Bytes& b) { setInt(b, 56, 16385); }},
        {"cell width 1", [](Bytes& b) { setInt(b, 35, 1); }},
        {"negative margin", [](Bytes& b) { setInt(b, 39, -1); }},
        {"sprites beyond the masks", [](Bytes& b) { setInt(b, 31, 6000); }},
        {"time -1", [](Bytes& b) { setInt(b, kTime, -1); }},
        {"scaled width 0", [](Bytes& b) { setInt(b, 15, 0); }},
        {"scaled above original", [](Bytes& b) { setInt(b, 19, 481); }},
        {"original 16385", [](Bytes& b) { setInt(b, 7, 16385); }},
        {"a 9-point version 4 side", [](Bytes&) {}, 4},
        {"a board size of width 0",
         [](Bytes& b) {
             b.insert(b.end(), {0x62, 0x00, 0x00, 0x02, 0xFC});
         }},
        {"an unknown tag after the end mark",
         [](Bytes& b) {
             b.insert(b.end(), {0x11, 0x03, 0xFC, 0x02, 0xFC});
         }},
    };
}

// The statics that a parse must leave alone.
inline std::vector<int64_t> statics() {
    return {jigsaw::PieceSprite::gRows,
            jigsaw::PieceSprite::gCols,
            jigsaw::PieceSprite::gWidth,
            jigsaw::PieceSprite::gHeight,
            jigsaw::PieceSprite::gMaxLobe,
            jigsaw::PieceSprite::gRotationAllowed,
            jigsaw::PieceSprite::gScaledWidth,
            jigsaw::PieceSprite::gOrigWidth,
            jigsaw::PieceSprite::gPieces.length(),
            jigsaw::PieceSprite::gSlopTolerance,
            jigsaw::Side::gBaseX,
            jigsaw::Side::gLobeY,
            jigsaw::Side::gStyle,
            jigsaw::Side::gBaseVariability,
            jigsaw::Side::gLobeVariability};
}

// What a resume must give a piece back: its cell, rotation, place, group, corner jitter and
// the points of its four sides.
inline std::vector<int32_t> pieceState(jigsaw::PieceSprite const& p) {
    std::vector<int32_t> v{p.getRow(), p.getColumn(), p.getRotation(), p.getLeft(),
                           p.getTop(), p.getGroup(),  p.getJitterX(),  p.getJitterY()};
    for (jigsaw::Side const* s :
         {&p.getTopSide(), &p.getRightSide(), &p.getBottomSide(), &p.getLeftSide()}) {
        v.push_back(s->getBezierCount());
        for (int i = 0; i < s->getBezierCount(); ++i) {
            v.push_back(s->getBezierPoints()[i].x);
            v.push_back(s->getBezierPoints()[i].y);
        }
    }
    return v;
}

} // namespace saved_testing
