// One frame of a headless 1024 x 768 game canvas on one thread: the frame's tick (nextFrame),
// then the redraw of what changed into the back buffer and its copy to the window. The scene
// is an opaque background sprite and a container of 910 puzzle-piece-sized sprites (114 x 98,
// alpha edges) scattered from a fixed seed. Cases: no change, a group of 1 or 50 sprites
// dragged by (7, 5) every frame, and the whole canvas redrawn every frame for comparison.
#include "core/Ref.h"
#include "core/TRelease.h"
#include "sprite/FancyContainer.h"
#include "sprite/GameCanvas.h"
#include "sprite/Sprite.h"
#include "window/Frame.h"
#include "window/Image.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kSprites = 910;
constexpr int kSpriteWidth = 114;
constexpr int kSpriteHeight = 98;

lang::Ref<window::Image> picture(int w, int h, uint32_t rgb, bool edged) {
    auto image = lang::adoptRef(new window::Image(w, h, 1, 0));
    uint32_t* p = image->getImageBuffer();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int const edge = std::min(std::min(x, y), std::min(w - 1 - x, h - 1 - y));
            uint32_t const alpha = !edged || edge >= 3 ? 255u : uint32_t(60 + edge * 60);
            p[y * w + x] = alpha << 24 | ((rgb + uint32_t(x + y)) & 0xFFFFFFu);
        }
    image->setHasAlpha(edged ? 1 : 0);
    return image;
}

// The game's side of the canvas: it fills the slots.
class BenchCanvas : public sprite::GameCanvas {
public:
    void setSlot(int i, sprite::SpriteBase* s) {
        if (slots.length() <= i)
            slots.setSize(i + 1);
        slots[i] = lang::retainRef(s).detach(); // released by the canvas
    }
};

// The headless window and canvas with the scene, made once for every case.
struct Scene {
    Scene() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        frame = lang::adoptRef(new window::Frame);
        frame->create(nullptr, util::RectangleNM(0, 0, kWidth, kHeight));
        frame->show(1);
        canvas = lang::adoptRef(new BenchCanvas);
        canvas->create(frame.get(), util::RectangleNM(0, 0, kWidth, kHeight));
        canvas->show(1);
        frame->idle(); // the canvas's window context and back buffer

        auto background = lang::adoptRef(new sprite::Sprite);
        background->setImage(picture(kWidth, kHeight, 0x203040, false));
        auto box = lang::adoptRef(new sprite::FancyContainer(kWidth, kHeight));
        std::mt19937 random(1996);
        std::vector<lang::Ref<window::Image>> images;
        for (int i = 0; i < 8; ++i)
            images.push_back(picture(kSpriteWidth, kSpriteHeight, random() & 0xFFFFFF, true));
        for (int i = 0; i < kSprites; ++i) {
            auto s = lang::adoptRef(new sprite::Sprite);
            s->setImage(images[size_t(i) % images.size()]);
            s->setPosition(int(random() % (kWidth - kSpriteWidth)),
                           int(random() % (kHeight - kSpriteHeight)));
            box->add(s);
            pieces.push_back(s);
        }
        canvas->setSlot(0, background);
        canvas->setSlot(1, box);
        frameAndRedraw();
    }

    // A tick and its redraw, as the render loop asks them on the main thread.
    void frameAndRedraw() {
        canvas->nextFrame();
        canvas->doUpdate();
    }

    lang::Ref<window::Frame> frame;
    lang::Ref<BenchCanvas> canvas;
    std::vector<lang::Ref<sprite::Sprite>> pieces;
};

Scene& scene() {
    static Scene* s = new Scene;
    return *s;
}

void NoChange(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state)
        s.frameAndRedraw();
}
BENCHMARK(NoChange)->Unit(benchmark::kMillisecond);

void Drag(benchmark::State& state) {
    Scene& s = scene();
    int const group = int(state.range(0));
    int step = 0;
    for (auto _ : state) {
        // Back and forth every 20 frames, so that the group stays on the canvas.
        int const sign = (step++ / 20) % 2 == 0 ? 1 : -1;
        for (int i = 0; i < group; ++i)
            s.pieces[size_t(i) * 17 % s.pieces.size()]->movePosition(7 * sign, 5 * sign);
        s.frameAndRedraw();
    }
}
BENCHMARK(Drag)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond);

void FullRedraw(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        s.canvas->changed(nullptr);
        s.frameAndRedraw();
    }
}
BENCHMARK(FullRedraw)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
