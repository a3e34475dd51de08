// A new puzzle with every piece image: the cut of Side and PieceSprite plus, per piece, the
// outline mask drawn three times as large and averaged down, the bevel and, for a turned
// piece, the quarter turn. The largest grid the start panel offers (26 x 35 cells of 18 x 18,
// 910 pieces, smooth, skew 2, rotation allowed, from a 640 x 480 picture) must stay within
// 0.15 s so that a puzzle is playable within a quarter of a second; the fewest pieces (2 x 3
// cells of 213 x 240) are the largest images. "bytes" counts the pixels the pieces hold.
#include "bench/BenchPictures.h"
#include "core/Random.h"
#include "core/Ref.h"
#include "game/PieceSprite.h"
#include "game/Side.h"
#include "window/Graphics.h"
#include "window/Image.h"

#include <benchmark/benchmark.h>

namespace {

using jigsaw::PieceSprite;
using jigsaw::Side;

// The bytes of the images the grid's pieces hold, an image shared by both counted once.
double heldBytes() {
    double bytes = 0;
    for (int r = 1; r <= PieceSprite::getRows(); ++r)
        for (int c = 1; c <= PieceSprite::getCols(); ++c) {
            PieceSprite* p = PieceSprite::getPiece(r, c);
            window::Image* shown = p->getImage();
            window::Image* unturned = p->getUnrotatedImage();
            for (window::Image* image : {shown, unturned == shown ? nullptr : unturned})
                if (image)
                    bytes += double(image->getWidth()) * image->getHeight() * 4;
        }
    return bytes;
}

void newPuzzle(benchmark::State& state, int rows, int columns, int cellWidth, int cellHeight) {
    auto image = bench_pictures::picture();
    PieceSprite::setPuzzleImage(image.get());
    PieceSprite::setPieceSize(cellWidth, cellHeight);
    Side::setStyle(jigsaw::kCutSmooth);
    Side::gCornerVariability = Side::skewVariability(2, jigsaw::kCutSmooth, cellHeight);
    PieceSprite::setRotationAllowed(true);
    window::Graphics::setBezierSmoothness(41);
    util::Random random(31);
    double bytes = 0;
    for (auto _ : state) {
        random.seed(31);
        PieceSprite::setPuzzleSize(rows, columns);
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= columns; ++c) {
                auto piece = lang::adoptRef(new PieceSprite(r, c, true));
                benchmark::DoNotOptimize(piece.get());
            }
        state.PauseTiming();
        bytes = heldBytes();
        PieceSprite::releasePieces();
        state.ResumeTiming();
    }
    state.counters["pieces"] = rows * columns;
    state.counters["bytes"] = bytes;
    PieceSprite::setPuzzleSize(0, 0);
    PieceSprite::setPuzzleImage(nullptr);
}

void BM_LargestGridWithImages(benchmark::State& state) {
    newPuzzle(state, 26, 35, 18, 18);
}
BENCHMARK(BM_LargestGridWithImages)->Unit(benchmark::kMillisecond);

void BM_FewestPiecesWithImages(benchmark::State& state) {
    newPuzzle(state, 2, 3, 213, 240);
}
BENCHMARK(BM_FewestPiecesWithImages)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
