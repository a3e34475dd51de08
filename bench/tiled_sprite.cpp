// The board's background layers (a plain colour, and a 64 x 64 translucent pattern over
// 1024 x 768) redrawn through a child context clipped to a 240 x 200 dirty area, as in a drag
// frame, against filling that area and blending one 240 x 200 translucent image into it; and
// the same layers redrawn over the whole board.
//
// The dirty-area benchmark times, in every iteration, first the layers and then the baseline;
// the reported time is the layers', and the counter x_baseline is their time divided by the
// baseline's.
#include "core/Ref.h"
#include "sprite/TiledSprite.h"
#include "window/Color.h"
#include "window/Graphics.h"
#include "window/Image.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBoardWidth = 1024;
constexpr int kBoardHeight = 768;
constexpr int kTile = 64;
constexpr int kDirtyX = 397; // not on a tile boundary
constexpr int kDirtyY = 301;
constexpr int kDirtyWidth = 240;
constexpr int kDirtyHeight = 200;

lang::Ref<window::Image> translucent(int w, int h) {
    auto image = lang::adoptRef(new window::Image(w, h, 1, 0));
    uint32_t* p = image->getImageBuffer();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[y * w + x] = uint32_t(64 + (x ^ y) % 128) << 24 | uint32_t(x * 4 % 256) << 16 |
                           uint32_t(y * 4 % 256) << 8 | 0x40u;
    image->setHasAlpha(1);
    return image;
}

struct Board {
    lang::Ref<window::Image> surface =
        lang::adoptRef(new window::Image(kBoardWidth, kBoardHeight, 1, 0));
    lang::Ref<window::Graphics> g = lang::adoptRef(surface->getGraphics());
    lang::Ref<sprite::TiledSprite> colour =
        lang::adoptRef(new sprite::TiledSprite(kBoardWidth, kBoardHeight, nullptr, 0, 0, 0, 0));
    lang::Ref<sprite::TiledSprite> pattern = lang::adoptRef(
        new sprite::TiledSprite(kBoardWidth, kBoardHeight, translucent(kTile, kTile), 0, 0, 0, 0));
    lang::Ref<window::Image> overlay = translucent(kDirtyWidth, kDirtyHeight);

    Board() { colour->setColor(window::Color(40, 90, 60)); }

    void drawLayers(window::Graphics& target) {
        colour->drawSprite(target);
        pattern->drawSprite(target);
    }
    void redrawDirtyArea() {
        auto child = lang::adoptRef(g->create());
        child->clipRect(kDirtyX, kDirtyY, kDirtyWidth, kDirtyHeight);
        drawLayers(*child);
        child->dispose();
    }
    void baseline() {
        auto child = lang::adoptRef(g->create());
        child->clipRect(kDirtyX, kDirtyY, kDirtyWidth, kDirtyHeight);
        child->setColor(window::Color(40, 90, 60));
        child->fillRect(kDirtyX, kDirtyY, kDirtyWidth, kDirtyHeight);
        child->drawImage(*overlay, kDirtyX, kDirtyY);
        child->dispose();
    }
};

void BM_DirtyAreaRedraw(benchmark::State& state) {
    Board board;
    double layers = 0, baseline = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        board.redrawDirtyArea();
        double const layerTime = std::chrono::duration<double>(Clock::now() - start).count();
        start = Clock::now();
        board.baseline();
        baseline += std::chrono::duration<double>(Clock::now() - start).count();
        layers += layerTime;
        state.SetIterationTime(layerTime);
    }
    state.counters["x_baseline"] = layers / baseline;
}
BENCHMARK(BM_DirtyAreaRedraw)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_FullBoardRedraw(benchmark::State& state) {
    Board board;
    for (auto _ : state)
        board.drawLayers(*board.g);
}
BENCHMARK(BM_FullBoardRedraw)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
