// The cut of the largest puzzle the start panel offers: 26 x 35 cells of 18 x 18 pixels (910
// pieces), smooth tabs, skew 2, a rotation drawn for every piece, seeded as a new puzzle is.
// Each iteration makes the whole grid and releases it. The cut and every piece image together
// must make a puzzle playable within a quarter of a second, so the cut alone should stay well
// under a millisecond.
#include "core/Random.h"
#include "core/Ref.h"
#include "game/PieceSprite.h"
#include "game/Side.h"

#include <benchmark/benchmark.h>

namespace {

using jigsaw::PieceSprite;
using jigsaw::Side;

constexpr int kRows = 26;
constexpr int kColumns = 35;
constexpr int kCell = 18;

void BM_CutLargestPuzzle(benchmark::State& state) {
    PieceSprite::setPieceSize(kCell, kCell);
    Side::setStyle(jigsaw::kCutSmooth);
    Side::gCornerVariability = Side::skewVariability(2, jigsaw::kCutSmooth, kCell);
    PieceSprite::setRotationAllowed(true);
    util::Random random(31);
    for (auto _ : state) {
        random.seed(31);
        PieceSprite::setPuzzleSize(kRows, kColumns);
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kColumns; ++c) {
                auto piece = lang::adoptRef(new PieceSprite(r, c, true));
                benchmark::DoNotOptimize(piece.get());
            }
        PieceSprite::releasePieces();
    }
    state.counters["pieces"] = kRows * kColumns;
    PieceSprite::setPuzzleSize(0, 0);
}
BENCHMARK(BM_CutLargestPuzzle)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
