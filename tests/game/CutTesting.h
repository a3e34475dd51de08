#pragma once

// What the piece cut tests share: a guard that restores the cut parameters and empties the
// grid, a reference generator to count draws with, a whole-grid cut and its hash.

#include "core/CRand.h"
#include "core/Random.h"
#include "core/Ref.h"
#include "game/PieceSprite.h"
#include "game/Side.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cut_testing {

using jigsaw::PieceSprite;
using jigsaw::Side;

// Saves every cut parameter and grid static, and restores them (with an empty grid) when it
// goes, so that no test sees another's settings.
class CutStaticsGuard {
public:
    CutStaticsGuard() : m_style(Side::gStyle), m_rotation(PieceSprite::gRotationAllowed) {
        for (size_t i = 0; i < kFields; ++i)
            m_values[i] = *fields()[i];
    }
    ~CutStaticsGuard() {
        PieceSprite::setPuzzleSize(0, 0);
        for (size_t i = 0; i < kFields; ++i)
            *fields()[i] = m_values[i];
        PieceSprite::setPuzzleSize(PieceSprite::gRows, PieceSprite::gCols);
        Side::gStyle = m_style;
        PieceSprite::gRotationAllowed = m_rotation;
    }
    CutStaticsGuard(CutStaticsGuard const&) = delete;
    CutStaticsGuard& operator=(CutStaticsGuard const&) = delete;

private:
    static constexpr size_t kFields = 15;
    static std::array<int32_t*, kFields> fields() {
        return {&Side::gBaseX,
                &Side::gBaseY,
                &Side::gBaseVariability,
                &Side::gLobeHeight,
                &Side::gLobeX,
                &Side::gLobeY,
                &Side::gLobeVariability,
                &Side::gCornerVariability,
                &PieceSprite::gWidth,
                &PieceSprite::gHeight,
                &PieceSprite::gMaxLobe,
                &PieceSprite::gSlopTolerance,
                &PieceSprite::gOverlapTolerance,
                &PieceSprite::gRows,
                &PieceSprite::gCols};
    }

    jigsaw::CutStyleT m_style;
    uint8_t m_rotation;
    int32_t m_values[kFields];
};

// The C runtime generator written out again from its definition, independent of lang::rand.
class ReferenceRand {
public:
    explicit ReferenceRand(uint32_t seed = 1) : m_state(seed) {}
    int next() {
        m_state = m_state * 1103515245u + 12345u;
        return int((m_state >> 16) & 0x7FFF);
    }

private:
    uint32_t m_state;
};

// How many lang::rand draws this thread made since lang::srand(seed): the thread's next four
// values are looked up in the reference sequence (and consumed). -1 when they are not found
// within limit draws.
inline int drawsSince(uint32_t seed, int limit = 20000) {
    int next[4];
    for (int& value : next)
        value = lang::rand();
    std::vector<int> sequence;
    ReferenceRand reference(seed);
    for (int i = 0; i < limit + 4; ++i)
        sequence.push_back(reference.next());
    for (int n = 0; n <= limit; ++n) {
        bool same = true;
        for (int k = 0; k < 4 && same; ++k)
            same = sequence[size_t(n + k)] == next[k];
        if (same)
            return n;
    }
    return -1;
}

// The settings of one whole-grid cut.
struct CutCase {
    std::string name;
    int width, height;
    int rows, columns;
    jigsaw::CutStyleT style;
    int skew;
    long seed;
    bool build = false; // with rotation allowed: one rotation draw per piece
};

// Applies the settings as the start panel does (size, cell, style, skew, rotation).
inline void applySettings(CutCase const& c) {
    PieceSprite::setPuzzleSize(c.rows, c.columns);
    PieceSprite::setPieceSize(c.width, c.height);
    Side::setStyle(c.style);
    Side::gCornerVariability = Side::skewVariability(c.skew, c.style, c.height);
    PieceSprite::setRotationAllowed(c.build);
}

// Builds every piece of the current grid row by row, columns inside rows, as a new puzzle
// (build set) or the cut preview does; the grid keeps the only reference to each.
inline void buildGrid(bool build) {
    for (int r = 1; r <= PieceSprite::getRows(); ++r)
        for (int c = 1; c <= PieceSprite::getCols(); ++c) {
            auto piece = lang::adoptRef(new PieceSprite(r, c, build));
        }
}

// Seeds as a new puzzle does and cuts the grid.
inline void cutGrid(CutCase const& c) {
    applySettings(c);
    util::Random random(c.seed);
    buildGrid(c.build);
}

// The values of one piece that the cut decides, in hash order: rotation, jitter x and y, then
// for each side (top, right, bottom, left) its count and each point's x and y.
inline std::vector<int32_t> pieceValues(PieceSprite const& piece) {
    std::vector<int32_t> values{piece.getRotation(), piece.getJitterX(), piece.getJitterY()};
    for (Side const* side : {&piece.getTopSide(), &piece.getRightSide(), &piece.getBottomSide(),
                             &piece.getLeftSide()}) {
        values.push_back(side->getBezierCount());
        for (int i = 0; i < side->getBezierCount(); ++i) {
            values.push_back(side->getBezierPoints()[i].x);
            values.push_back(side->getBezierPoints()[i].y);
        }
    }
    return values;
}

// FNV-1a 64 over 32-bit little-endian values, continuing from hash.
inline uint64_t fnv1a(std::vector<int32_t> const& values, uint64_t hash = 0xcbf29ce484222325ull) {
    for (int32_t value : values)
        for (int i = 0; i < 4; ++i) {
            hash ^= (uint32_t(value) >> (8 * i)) & 0xFF;
            hash *= 0x100000001b3ull;
        }
    return hash;
}

// The hash of the whole grid, pieces in row order.
inline uint64_t gridHash() {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (int r = 1; r <= PieceSprite::getRows(); ++r)
        for (int c = 1; c <= PieceSprite::getCols(); ++c)
            hash = fnv1a(pieceValues(*PieceSprite::getPiece(r, c)), hash);
    return hash;
}

} // namespace cut_testing
