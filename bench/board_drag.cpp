// One drag step of the game itself: the canvas built from the shipped resources on a 1024 x 768
// window, with the 910 pieces of a 26 x 35 puzzle scattered over its board. A carried group
// (one piece, or a block of 30) with its shadow follows a drag event (positionDraggedPieces on
// the input thread's path), then one frame: the canvas's tick and the redraw of what changed
// into the back buffer, as the render thread asks the main thread for it. Target: 4 ms.
#include "core/Ref.h"
#include "core/ResourceFile.h"
#include "game/BackgroundSprite.h"
#include "game/JigsawCanvas.h"
#include "game/PieceSprite.h"
#include "game/StartDialog.h"
#include "window/Event.h"
#include "window/Frame.h"
#include "window/Image.h"
#include "window/ImageArray.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using jigsaw::JigsawCanvas;
using jigsaw::PieceSprite;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

lang::Ref<window::Image> picture(int w, int h) {
    auto image = lang::adoptRef(new window::Image(w, h, 1, 1));
    uint32_t* p = image->getImageBuffer();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[y * w + x] = 0xFF000000u | uint32_t(x * 4 & 255) << 16 | uint32_t(y * 3 & 255) << 8 |
                           uint32_t((x ^ y) & 255);
    return image;
}

lang::Ref<window::Event> mouse(int id, int x, int y, int32_t t) {
    auto e = lang::adoptRef(new window::Event(nullptr, id, nullptr));
    e->x = x;
    e->y = y;
    e->time = t;
    return e;
}

struct Game {
    lang::Ref<window::Frame> frame;
    lang::Ref<JigsawCanvas> canvas;
    std::vector<lang::Ref<window::Image>> owned;
    std::unique_ptr<window::ImageArray> images;
    PieceSprite* grabbed = nullptr;
    int x = 0;
    int y = 0;
    bool ready = false;

    explicit Game(int groupPieces) {
        lang::setResourceDLL("Jigsaw.dll");
        frame = lang::adoptRef(new window::Frame);
        if (!frame->create(nullptr, util::RectangleNM(0, 0, kWidth, kHeight)))
            return;
        canvas = lang::adoptRef(new JigsawCanvas);
        canvas->create(frame.get(), util::RectangleNM(0, 0, kWidth, kHeight));
        canvas->InitCanvas(lang::String(TESS_RESOURCES_DIR), nullptr, lang::String("+datfile"), -1);
        lang::StringArray& names = canvas->getImageList();
        images = std::make_unique<window::ImageArray>(names.length());
        for (int i = 0; i < names.length(); ++i) {
            owned.push_back(lang::adoptRef(
                new window::Image(lang::String(TESS_RESOURCES_DIR) + "/" + *names.at(i))));
            (*images)[i] = owned.back().get();
        }
        lang::ObjectArray sounds(0);
        canvas->setImages(*images, sounds);
        auto image = picture(640, 480);
        PieceSprite::setPuzzleImage(image.get());
        PieceSprite::setPuzzleSize(26, 35);
        PieceSprite::setPieceSize(18, 18);
        canvas->startGame(jigsaw::StartDialog::kStartPlay);
        for (int i = 0; i < 100000 && !(canvas->isPlaying() && !canvas->getPieceThread()); ++i)
            canvas->nextFrame();
        if (!canvas->isPlaying())
            return;
        gatherGroup(groupPieces);
        canvas->show(1);
        frame->idle();
        // The carried group is picked up at the centre of its first piece, on top of the pile.
        PieceSprite& first = *PieceSprite::getPiece(1, 1);
        x = first.getCenterX();
        y = first.getCenterY();
        canvas->handleMouseDown(mouse(window::Event::kMouseDown, x, y, 0).get());
        grabbed = canvas->getGrabbedPiece();
        ready = grabbed == &first;
        canvas->nextFrame();
        canvas->doUpdate();
    }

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
        first.bringGroupToFront(*canvas->getBoard());
    }

    ~Game() {
        if (canvas) {
            canvas->stopThreads();
            canvas->destroy();
        }
        canvas = nullptr;
        frame = nullptr;
        PieceSprite::setPuzzleSize(0, 0);
        PieceSprite::setPuzzleImage(nullptr);
    }
};

void dragStep(benchmark::State& state) {
    Game game(int(state.range(0)));
    if (!game.ready) {
        state.SkipWithError("the game could not be set up");
        return;
    }
    int dx = 7;
    int32_t t = 10;
    for (auto _ : state) {
        game.x += dx;
        dx = game.x > 700 || game.x < 200 ? -dx : dx;
        game.canvas->handleMouseMove(
            mouse(window::Event::kMouseDrag, game.x, game.y + dx / 2, t++).get());
        game.canvas->nextFrame();
        game.canvas->doUpdate();
    }
    state.counters["pieces"] = double(state.range(0));
    state.counters["backBuffer"] = game.canvas->getBackImage() != nullptr ? 1 : 0;
}
BENCHMARK(dragStep)->Arg(1)->Arg(30)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("TESSALOON_RESOURCES", TESS_RESOURCES_DIR, 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
