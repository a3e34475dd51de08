// The software blitter drawing puzzle pieces over a 1024 x 768 frame (alpha blend and drop
// shadow), against memcpy of the same bytes to the same places, and the smooth scaling of a
// pack picture down to the practical size.
//
// Each blitter benchmark times, in every iteration, first the blitter and then memcpy of the
// same rows; the reported time is the blitter's, and the counter x_memcpy is the blitter's
// time divided by memcpy's.
#include "core/RectangleNM.h"
#include "core/TRelease.h"
#include "game/BitmapScaler.h"
#include "window/FancyHelper.h"
#include "window/Image.h"
#include "window/PixelBlend.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFrameWidth = 1024;
constexpr int kFrameHeight = 768;
constexpr int kPieceWidth = 114;
constexpr int kPieceHeight = 98;
// The piece's body; the rest of the picture holds the tabs that reach into the neighbours.
constexpr int kBodyWidth = 76;
constexpr int kBodyHeight = 60;
constexpr int kMargin = 19;

// Coverage of a piece at (px, py): a body rectangle with a round tab on the right and on the
// bottom and a round blank cut out of the left, with an edge about 1.5 pixels wide, as the
// piece cutter's anti-aliased outline gives.
double pieceCoverage(double px, double py) {
    double left = kMargin, top = kMargin, right = kMargin + kBodyWidth,
           bottom = kMargin + kBodyHeight;
    double inside = std::min({px - left, right - px, py - top, bottom - py});
    double tabRight = 12 - std::hypot(px - (right + 6), py - (top + kBodyHeight / 2.0));
    double tabBottom = 12 - std::hypot(px - (left + kBodyWidth / 2.0), py - (bottom + 6));
    double blankLeft = std::hypot(px - (left + 6), py - (top + kBodyHeight / 2.0)) - 12;
    double distance = std::max({std::min(inside, blankLeft), tabRight, tabBottom});
    return std::clamp(0.5 + distance / 1.5, 0.0, 1.0);
}

window::Image* pieceImage() {
    auto* image = new window::Image(kPieceWidth, kPieceHeight, 1, 0);
    uint32_t* pixels = image->getImageBuffer();
    for (int y = 0; y < kPieceHeight; ++y)
        for (int x = 0; x < kPieceWidth; ++x) {
            uint32_t alpha = uint32_t(std::lround(255 * pieceCoverage(x + 0.5, y + 0.5)));
            uint32_t rgb = uint32_t(x * 2) << 16 | uint32_t(y * 2) << 8 | uint32_t((x + y) & 255);
            pixels[y * kPieceWidth + x] = alpha << 24 | rgb;
        }
    image->setHasAlpha(1);
    return image;
}

// Where the pieces of a board that fills the frame lie: one per body cell, the tabs reaching
// into the neighbours' cells.
std::vector<util::RectangleNM> boardPlaces() {
    std::vector<util::RectangleNM> places;
    for (int y = -kMargin; y < kFrameHeight; y += kBodyHeight)
        for (int x = -kMargin; x < kFrameWidth; x += kBodyWidth)
            places.emplace_back(x, y, kPieceWidth, kPieceHeight);
    return places;
}

// memcpy of the rows that drawing the piece at place would touch, clipped to the frame.
int64_t copyRows(uint32_t* frame, uint32_t const* piece, util::RectangleNM const& place) {
    int x0 = std::max(place.x, 0), y0 = std::max(place.y, 0);
    int x1 = std::min(place.x + place.width, kFrameWidth);
    int y1 = std::min(place.y + place.height, kFrameHeight);
    for (int y = y0; y < y1; ++y)
        std::memcpy(frame + y * kFrameWidth + x0,
                    piece + (y - place.y) * kPieceWidth + (x0 - place.x), size_t(x1 - x0) * 4);
    return int64_t(x1 - x0) * (y1 - y0);
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

enum class Kind { Blend, Shadow };

void drawBoard(benchmark::State& state, Kind kind, int alphaBalance) {
    lang::TRelease<window::Image> piece(pieceImage());
    std::vector<uint32_t> frame(size_t(kFrameWidth) * kFrameHeight, 0xFF336699u);
    std::vector<util::RectangleNM> const places = boardPlaces();
    util::RectangleNM const clip(0, 0, kFrameWidth, kFrameHeight);
    window::FancyHelper helper;
    helper.setAlphaBalance(alphaBalance);
    helper.setImage(*piece);

    int* const target = reinterpret_cast<int*>(frame.data());
    double blitterSeconds = 0, memcpySeconds = 0;
    int64_t pixels = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        for (util::RectangleNM const& place : places) {
            if (kind == Kind::Blend)
                helper.draw(target, kFrameWidth * 4, kFrameWidth, kFrameHeight, place.x, place.y,
                            clip, nullptr, 0);
            else
                helper.drawShadow(target, kFrameWidth, kFrameHeight, place.x, place.y, clip,
                                  nullptr);
        }
        benchmark::ClobberMemory();
        double blitter = secondsSince(start);

        start = Clock::now();
        pixels = 0;
        for (util::RectangleNM const& place : places)
            pixels += copyRows(frame.data(), piece->getImageBuffer(), place);
        benchmark::ClobberMemory();
        memcpySeconds += secondsSince(start);
        blitterSeconds += blitter;
        state.SetIterationTime(blitter);
        // Back to an opaque board picture for the next pass.
        std::fill(frame.begin(), frame.end(), 0xFF336699u);
    }
    state.SetItemsProcessed(state.iterations() * pixels);
    state.counters["pieces"] = double(places.size());
    state.counters["x_memcpy"] = blitterSeconds / memcpySeconds;
    state.counters["memcpy_px/s"] =
        benchmark::Counter(double(pixels) * double(state.iterations()) / memcpySeconds);
}

// Pieces blended over an opaque frame with neutral parameters: the sprites' common case.
void BM_AlphaBlendPieces(benchmark::State& state) {
    drawBoard(state, Kind::Blend, 128);
}
BENCHMARK(BM_AlphaBlendPieces)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same pieces faded with alpha balance 100.
void BM_AlphaBlendPiecesFaded(benchmark::State& state) {
    drawBoard(state, Kind::Blend, 100);
}
BENCHMARK(BM_AlphaBlendPiecesFaded)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The pieces' drop shadow, at the alpha balance the pieces use (64).
void BM_ShadowPieces(benchmark::State& state) {
    drawBoard(state, Kind::Shadow, 64);
}
BENCHMARK(BM_ShadowPieces)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The pieces again on the baseline kernels, as a processor without AVX2 draws them.
void BM_AlphaBlendPiecesBaselineKernels(benchmark::State& state) {
    window::PixelBlend::useKernels(window::PixelBlend::Kernels::Baseline);
    drawBoard(state, Kind::Blend, 128);
    window::PixelBlend::useKernels(window::PixelBlend::best());
}
BENCHMARK(BM_AlphaBlendPiecesBaselineKernels)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A pack picture reduced by area average to the practical size.
void BM_SmoothScale1600x1200To640x480(benchmark::State& state) {
    int const width = 1600, height = 1200;
    lang::TRelease<window::Image> picture(new window::Image(width, height, 1, 0));
    uint32_t* pixels = picture->getImageBuffer();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[y * width + x] = 0xFF000000u | uint32_t(x * 7 & 255) << 16 |
                                    uint32_t(y * 5 & 255) << 8 | uint32_t((x ^ y) & 255);
    BitmapScaler scaler(*picture);
    for (auto _ : state) {
        window::Image* target = scaler.scale(640, 480, nullptr, 1);
        benchmark::DoNotOptimize(target);
    }
    state.SetItemsProcessed(state.iterations() * 640 * 480);
    state.counters["source_px/s"] = benchmark::Counter(
        double(width) * height * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SmoothScale1600x1200To640x480)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
