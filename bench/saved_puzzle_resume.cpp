// The saved puzzle of the largest grid the start panel offers (26 x 35 cells of 18 x 18, 910
// pieces, smooth, skew 2, rotation allowed, a 640 x 480 picture): reading and checking the
// record alone; the whole rebuild a resume does after the picture is loaded (the record read
// and checked, the grid and cut fields set, every piece made from its record, then row by row
// its sides cut again and its image made); and the save's snapshot, which the board takes
// under the canvas lock (the pieces' records and the bytes written), so the board stalls for
// no more than that. A resume must make the puzzle playable within a quarter of a second.
#include "bench/BenchPictures.h"
#include "core/Random.h"
#include "core/Ref.h"
#include "game/PieceSprite.h"
#include "game/SavedPuzzle.h"
#include "game/Side.h"
#include "window/Graphics.h"
#include "window/Image.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using jigsaw::PieceSprite;
using jigsaw::SavedPuzzle;
using jigsaw::Side;

constexpr int kRows = 26;
constexpr int kColumns = 35;
constexpr int kCell = 18;
constexpr uint32_t kSeed = 31;

// Cuts the puzzle with its images, scatters it with a few groups, and answers the board's
// pieces in grid order (the grid holds them).
std::vector<PieceSprite*> cutPuzzle() {
    PieceSprite::setPieceSize(kCell, kCell);
    Side::setStyle(jigsaw::kCutSmooth);
    Side::gCornerVariability = Side::skewVariability(2, jigsaw::kCutSmooth, kCell);
    PieceSprite::setRotationAllowed(true);
    window::Graphics::setBezierSmoothness(41);
    PieceSprite::gOrigWidth = PieceSprite::gScaledWidth = 640;
    PieceSprite::gOrigHeight = PieceSprite::gScaledHeight = 480;
    util::Random random(kSeed);
    PieceSprite::setPuzzleSize(kRows, kColumns);
    std::vector<PieceSprite*> pieces;
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kColumns; ++c) {
            auto piece = lang::adoptRef(new PieceSprite(r, c, true));
            piece->setPosition(random.getInt(980), random.getInt(720));
            pieces.push_back(piece.get());
        }
    for (int c = 2; c <= kColumns; c += 2)
        PieceSprite::getPiece(1, c - 1)->add(*PieceSprite::getPiece(1, c));
    return pieces;
}

std::vector<uint8_t> savedRecord() {
    std::vector<uint8_t> bytes = SavedPuzzle::capture(kSeed, cutPuzzle(), 754321).write();
    PieceSprite::setPuzzleSize(0, 0);
    return bytes;
}

void BM_ReadAndCheckRecord(benchmark::State& state) {
    auto image = bench_pictures::picture();
    PieceSprite::setPuzzleImage(image.get());
    std::vector<uint8_t> const bytes = savedRecord();
    for (auto _ : state) {
        auto parsed = SavedPuzzle::parse(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(parsed.record);
    }
    state.counters["bytes"] = double(bytes.size());
    PieceSprite::setPuzzleImage(nullptr);
}
BENCHMARK(BM_ReadAndCheckRecord)->Unit(benchmark::kMicrosecond);

void BM_RebuildFromRecord(benchmark::State& state) {
    auto image = bench_pictures::picture();
    PieceSprite::setPuzzleImage(image.get());
    std::vector<uint8_t> const bytes = savedRecord();
    util::Random random;
    for (auto _ : state) {
        auto parsed = SavedPuzzle::parse(bytes.data(), bytes.size());
        SavedPuzzle const& s = *parsed.record;
        random.seed(long(s.seed));
        s.applyGlobals();
        for (size_t i = 0; i < s.pieces.size(); ++i)
            s.makePiece(i); // the grid keeps its reference
        for (int r = 1; r <= s.rows; ++r)
            for (int c = 1; c <= s.columns; ++c) {
                PieceSprite& piece = *PieceSprite::getPiece(r, c);
                piece.completeInit(s.version);
                piece.calcConnected();
            }
        state.PauseTiming();
        PieceSprite::releasePieces();
        state.ResumeTiming();
    }
    state.counters["pieces"] = kRows * kColumns;
    PieceSprite::setPuzzleSize(0, 0);
    PieceSprite::setPuzzleImage(nullptr);
}
BENCHMARK(BM_RebuildFromRecord)->Unit(benchmark::kMillisecond);

void BM_SaveSnapshot(benchmark::State& state) {
    auto image = bench_pictures::picture();
    PieceSprite::setPuzzleImage(image.get());
    std::vector<PieceSprite*> const pieces = cutPuzzle();
    for (auto _ : state) {
        std::vector<uint8_t> bytes = SavedPuzzle::capture(kSeed, pieces, 754321).write();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["pieces"] = double(pieces.size());
    PieceSprite::setPuzzleSize(0, 0);
    PieceSprite::setPuzzleImage(nullptr);
}
BENCHMARK(BM_SaveSnapshot)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
