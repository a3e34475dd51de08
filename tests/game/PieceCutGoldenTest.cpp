// The cut frozen: saved puzzles are rebuilt from their seed by replaying it, so any change to
// the shapes or to the number of draws breaks every puzzle saved before. The hashes were taken
// once the hand-checked cases (the tables of the side and piece tests) passed.
#include "tests/game/PieceCutGolden.h"
#include "core/ByteArrayInputStream.h"
#include "core/ByteArrayOutputStream.h"
#include "core/CRand.h"
#include "game/PieceSprite.h"
#include "game/Side.h"
#include "tests/game/CutTesting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

using cut_testing::CutCase;
using cut_testing::cutGrid;
using cut_testing::CutStaticsGuard;
using cut_testing::gridHash;
using cut_testing::pieceValues;
using jigsaw::PieceSprite;
using jigsaw::Side;

namespace {

struct Golden {
    CutCase cut;
    uint64_t hash;
    int nextRand;                     // the cutting thread's next lang::rand() after the cut
    std::span<uint32_t const> pieces; // per-piece hashes, to name the first piece that differs
};

// One piece's values folded into 32 bits.
uint32_t pieceHash(PieceSprite const& piece) {
    uint64_t h = cut_testing::fnv1a(pieceValues(piece));
    return uint32_t(h ^ (h >> 32));
}

std::vector<uint32_t> pieceHashes() {
    std::vector<uint32_t> hashes;
    for (int r = 1; r <= PieceSprite::getRows(); ++r)
        for (int c = 1; c <= PieceSprite::getCols(); ++c)
            hashes.push_back(pieceHash(*PieceSprite::getPiece(r, c)));
    return hashes;
}

std::string describe(PieceSprite const& piece) {
    std::ostringstream out;
    out << "piece (" << piece.getRow() << ", " << piece.getColumn() << "):";
    for (int32_t value : pieceValues(piece))
        out << ' ' << value;
    return out.str();
}

// Writes the actual values in the form of the golden header, for review and for freezing a
// deliberate change.
void writeActual(Golden const& g, uint64_t hash, int nextRand,
                 std::vector<uint32_t> const& hashes) {
    std::ofstream out(g.cut.name + ".actual.txt");
    char line[64];
    std::snprintf(line, sizeof line, "0x%016llxull, %d\n", (unsigned long long)hash, nextRand);
    out << line << "inline constexpr uint32_t k" << g.cut.name << "[] = {";
    for (size_t i = 0; i < hashes.size(); ++i) {
        std::snprintf(line, sizeof line, "%s0x%08x", i == 0 ? "" : ", ", hashes[i]);
        out << line;
    }
    out << "};\n";
}

::testing::AssertionResult matchesGolden(Golden const& g) {
    uint64_t hash = gridHash();
    int nextRand = lang::rand();
    if (hash == g.hash && nextRand == g.nextRand)
        return ::testing::AssertionSuccess();

    std::vector<uint32_t> hashes = pieceHashes();
    writeActual(g, hash, nextRand, hashes);
    auto failure = ::testing::AssertionFailure();
    char text[96];
    std::snprintf(text, sizeof text, "hash 0x%016llx (expected 0x%016llx), next rand %d (%d); ",
                  (unsigned long long)hash, (unsigned long long)g.hash, nextRand, g.nextRand);
    failure << text;
    for (size_t i = 0; i < hashes.size(); ++i)
        if (i >= g.pieces.size() || hashes[i] != g.pieces[i]) {
            int rows = PieceSprite::getRows(), columns = PieceSprite::getCols();
            return failure << "first differing "
                           << describe(*PieceSprite::getPiece(int(i) / columns + 1,
                                                              int(i) % columns + 1))
                           << " (" << rows << " x " << columns << ")";
        }
    return failure << "every piece as frozen, so the draws after the cut differ";
}

class PieceCutGolden : public ::testing::Test {
protected:
    CutStaticsGuard guard;
};

TEST_F(PieceCutGolden, CutsAreFrozen) {
    using namespace piece_cut_golden;
    using jigsaw::kCutJagged, jigsaw::kCutSmooth, jigsaw::kCutStraight;
    Golden const cases[] = {
        {{"Smooth64x48", 64, 48, 3, 4, kCutSmooth, 1, 31},
         kHashSmooth64x48,
         kNextSmooth64x48,
         kSmooth64x48},
        {{"Straight64x48", 64, 48, 3, 4, kCutStraight, 2, 31},
         kHashStraight64x48,
         kNextStraight64x48,
         kStraight64x48},
        {{"Preview18x18", 18, 18, 26, 35, kCutSmooth, 2, 31},
         kHashPreview18x18,
         kNextPreview18x18,
         kPreview18x18},
        {{"Built18x18", 18, 18, 26, 35, kCutSmooth, 2, 31, true},
         kHashBuilt18x18,
         kNextBuilt18x18,
         kBuilt18x18},
        {{"Skew0_15x12", 15, 12, 4, 4, kCutSmooth, 0, 31},
         kHashSkew0_15x12,
         kNextSkew0_15x12,
         kSkew0_15x12},
        {{"Jagged213x240", 213, 240, 2, 3, kCutJagged, 1, 1234567890},
         kHashJagged213x240,
         kNextJagged213x240,
         kJagged213x240},
        {{"Single64x48", 64, 48, 1, 1, kCutSmooth, 2, 31, true},
         kHashSingle64x48,
         kNextSingle64x48,
         kSingle64x48},
        {{"Row64x48", 64, 48, 1, 5, kCutSmooth, 2, 31}, kHashRow64x48, kNextRow64x48, kRow64x48},
    };
    for (Golden const& g : cases) {
        SCOPED_TRACE(g.cut.name);
        cutGrid(g.cut);
        EXPECT_TRUE(matchesGolden(g));
    }
}

TEST_F(PieceCutGolden, AResumedPuzzleGetsItsOwnCutBack) {
    CutCase const c{"Replay", 64, 48, 3, 4, jigsaw::kCutSmooth, 1, 31, true};
    cutGrid(c);
    uint64_t const original = gridHash();
    io::ByteArrayOutputStream saved;
    Side::saveGlobals(saved);
    int32_t const width = PieceSprite::gWidth, height = PieceSprite::gHeight,
                  maxLobe = PieceSprite::gMaxLobe;

    // The start panel previews another size and style before the player resumes.
    PieceSprite::setPieceSize(24, 18);
    Side::setStyle(jigsaw::kCutStraight);
    Side::gCornerVariability = 0;
    PieceSprite::setPuzzleSize(2, 2);

    // The grid's fields as the saved puzzle restores them, then the cut's.
    PieceSprite::setPuzzleSize(c.rows, c.columns);
    PieceSprite::gHeight = height;
    PieceSprite::gWidth = width;
    PieceSprite::gMaxLobe = maxLobe;
    PieceSprite::calculateTolerance();
    io::ByteArrayInputStream in(&saved.buffer[0], saved.count);
    Side::loadGlobals(in, 6);
    util::Random random(c.seed);
    cut_testing::buildGrid(true);

    EXPECT_EQ(gridHash(), original);
}

} // namespace
