// One drag step of the game itself: the canvas built from the shipped resources on a 1024 x 768
// window, with the 910 pieces of a sample pack's picture cut 26 x 35 scattered over its board. A
// carried group (one piece, or a block of 30) with its shadow follows a drag event
// (positionDraggedPieces on the input thread's path), then one frame: the canvas's tick and the
// redraw of what changed into the back buffer, as the render thread asks the main thread for it.
// Target: 4 ms.
#include "bench/StartedGame.h"
#include "core/Ref.h"
#include "game/BackgroundSprite.h"
#include "game/JigsawCanvas.h"
#include "game/PieceSprite.h"
#include "window/Event.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <exception>
#include <memory>

namespace {

using jigsaw::PieceSprite;

lang::Ref<window::Event> mouse(int id, int x, int y, int32_t t) {
    auto e = lang::adoptRef(new window::Event(nullptr, id, nullptr));
    e->x = x;
    e->y = y;
    e->time = t;
    return e;
}

// The game started with its largest cut, and a group of pieces carried.
struct Drag {
    bench_game::StartedGame game{false};
    PieceSprite* grabbed = nullptr;
    int x = 0;
    int y = 0;

    explicit Drag(int groupPieces) {
        game.choosePicture();
        game.start();
        gatherGroup(groupPieces);
        // The carried group is picked up at the centre of its first piece, on top of the pile.
        PieceSprite& first = *PieceSprite::getPiece(1, 1);
        x = first.getCenterX();
        y = first.getCenterY();
        game.canvas->handleMouseDown(mouse(window::Event::kMouseDown, x, y, 0).get());
        grabbed = game.canvas->getGrabbedPiece();
        game.frameAndRedraw();
    }

    bool ready() { return grabbed == PieceSprite::getPiece(1, 1); }

    // A block of pieces around (1, 1), joined, gathered at (300, 200) and on top of the pile.
    void gatherGroup(int groupPieces) {
        PieceSprite& first = *PieceSprite::getPiece(1, 1);
        int joined = 0;
        for (int r = 1; r <= 26 && joined < groupPieces; ++r)
            for (int c = 1; c <= 6 && joined < groupPieces; ++c, ++joined) {
                PieceSprite& p = *PieceSprite::getPiece(r, c);
                if (&p != &first)
                    p.add(first);
                p.setPosition(300 + 18 * (c - 1), 200 + 18 * (r - 1));
            }
        for (int r = 1; r <= 26; ++r)
            for (int c = 1; c <= 6; ++c)
                PieceSprite::getPiece(r, c)->calcConnected();
        first.bringGroupToFront(*game.canvas->getBoard());
    }
};

// The drag's set-up, or null with the benchmark skipped when the game could not be set up.
std::unique_ptr<Drag> setUp(benchmark::State& state) {
    try {
        auto drag = std::make_unique<Drag>(int(state.range(0)));
        if (drag->ready())
            return drag;
        state.SkipWithError("the group was not picked up");
    } catch (std::exception const& e) {
        state.SkipWithError(e.what());
    }
    return nullptr;
}

void dragStep(benchmark::State& state) {
    std::unique_ptr<Drag> drag = setUp(state);
    if (!drag)
        return;
    jigsaw::JigsawCanvas& canvas = *drag->game.canvas;
    int dx = 7;
    int32_t t = 10;
    for (auto _ : state) {
        drag->x += dx;
        dx = drag->x > 700 || drag->x < 200 ? -dx : dx;
        canvas.handleMouseMove(
            mouse(window::Event::kMouseDrag, drag->x, drag->y + dx / 2, t++).get());
        canvas.nextFrame();
        canvas.doUpdate();
    }
    state.counters["pieces"] = double(state.range(0));
    state.counters["backBuffer"] = canvas.getBackImage() != nullptr ? 1 : 0;
}
BENCHMARK(dragStep)->Arg(1)->Arg(30)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
