// The board in play with nothing moving: 910 pieces of a sample pack's picture on a 1024 x 768
// canvas.
//
// IdleFrame: one frame of it, each 40 ms of game time later than the one before (the canvas's
// frame delay), its tick and then its redraw. Targets: <= 0.2 ms of this thread's time a frame
// and no redraw asked for but the clock's, once a second of game time (counter redraws_per_s);
// the resident memory with that board up (counter rss_MB) <= 100 MB.
//
// IdleSecond: one second of game time of it as the render loop runs it (the loop's sleeps
// jumped over on the game clock): the render thread's share of a core while the board is left
// alone is this time per second. Counter passes_per_s: the frames the loop runs in that second
// (the clock's change; a hint's slide now and then).
#include "bench/StartedGame.h"
#include "sprite/FrameLoop.h"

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
    game.clock.setJumps(false);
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

void IdleSecond(benchmark::State& state) {
    bench_game::StartedGame& game = playing();
    game.clock.setJumps(true);
    sprite::FrameLoop loop(*game.canvas, game.clock);
    loop.begin();
    int64_t passes = 0, seconds = 0;
    for (auto _ : state) {
        int64_t const end = game.clock.now() + 1000;
        while (game.clock.now() < end) {
            loop.pass();
            ++passes;
        }
        ++seconds;
    }
    game.clock.setJumps(false);
    state.counters["passes_per_s"] = seconds > 0 ? double(passes) / double(seconds) : 0.0;
    state.counters["pieces"] = game.pieceCount();
}
BENCHMARK(IdleSecond)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
