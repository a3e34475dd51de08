// One frame of a board in play with nothing moving: 910 pieces of a sample pack's picture on a
// 1024 x 768 canvas, each frame 40 ms of game time later than the one before (the canvas's
// frame delay), its tick and then its redraw. Targets: <= 0.2 ms of this thread's time a frame
// and no redraw asked for but the clock's, once a second of game time (counter
// redraws_per_s); the resident memory with that board up (counter rss_MB) <= 100 MB.
#include "bench/StartedGame.h"

#include <benchmark/benchmark.h>

namespace {

// The board, made once: the benchmark library runs the function more than once.
bench_game::StartedGame& playing() {
    static bench_game::StartedGame* game = [] {
        auto* g = new bench_game::StartedGame(true);
        g->choosePicture();
        g->start();
        return g;
    }();
    return *game;
}

void IdleFrame(benchmark::State& state) {
    bench_game::StartedGame& game = playing();
    int64_t frames = 0, redraws = 0;
    for (auto _ : state) {
        game.clock.advance(bench_game::StartedGame::kFrameMs);
        game.canvas->nextFrame();
        redraws += game.canvas->isRedrawPending() ? 1 : 0;
        game.canvas->doUpdate();
        ++frames;
    }
    double const seconds = double(frames) * bench_game::StartedGame::kFrameMs / 1000.0;
    state.counters["redraws_per_s"] = seconds > 0 ? double(redraws) / seconds : 0.0;
    state.counters["pieces"] = game.pieceCount();
    state.counters["rss_MB"] = bench_game::residentBytes() / 1e6;
}
BENCHMARK(IdleFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
