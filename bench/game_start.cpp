// From pressing Start to the first frame in play, drawn, for the largest cut of a sample pack's
// picture: 26 x 35 = 910 pieces fitted to 640 x 480 on a 1024 x 768 canvas. The piece thread
// cuts while this thread steps the frames as the render loop does. Target: median <= 0.25 s.
// Counters: the pieces on the board, the frames stepped, and the resident memory with the
// board up.
#include "bench/StartedGame.h"

#include <benchmark/benchmark.h>

namespace {

// The game, made once: the benchmark library runs the function once per repetition, and one
// canvas at a time owns the pieces' shared picture.
bench_game::StartedGame& game() {
    static auto* g = new bench_game::StartedGame(false);
    return *g;
}

void StartToPlay(benchmark::State& state) {
    bench_game::StartedGame& g = game();
    for (auto _ : state) {
        state.PauseTiming();
        g.choosePicture();
        state.ResumeTiming();
        int const frames = g.start();
        state.PauseTiming();
        state.counters["pieces"] = g.pieceCount();
        state.counters["frames"] = frames;
        state.counters["rss_MB"] = bench_game::residentBytes() / 1e6;
        g.leave();
        state.ResumeTiming();
    }
}
BENCHMARK(StartToPlay)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
