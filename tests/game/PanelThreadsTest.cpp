// The hint panel and the menu stepped by a render thread while another thread asks for hints,
// opens and closes the menu: every call is made under the canvas lock (run under tsan).

#include "game/GameTips.h"
#include "game/MenuSprite.h"
#include "sprite/CanvasLock.h"
#include "tests/game/PanelTesting.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(PanelThreads, FramesAndRequestsUnderTheCanvasLockDoNotRace) {
    panel_testing::ShippedData data;
    data.giveSounds(1024, 768);
    auto clock = lang::adoptRef(new panel_testing::ManualClock);
    auto tips = lang::adoptRef(new jigsaw::GameTips(50000, 16, clock.get()));
    auto menu = lang::adoptRef(new jigsaw::MenuSprite(*data.images, *data.ints, 768));
    data.canvas->tips = tips.get();
    {
        sprite::CanvasLock lock(*data.canvas);
        tips->setBottom(700);
        tips->setAreaInfo(200, 670, 500, 30);
        tips->Pause(false);
    }
    constexpr int kFrames = 400;
    std::thread render([&] {
        for (int frame = 0; frame < kFrames; ++frame) {
            sprite::CanvasLock lock(*data.canvas);
            clock->advance(20000);
            tips->nextFrame();
            panel_testing::step(*tips);
            panel_testing::step(*menu);
        }
    });
    std::thread input([&] {
        for (int i = 0; i < kFrames; ++i) {
            sprite::CanvasLock lock(*data.canvas);
            tips->SetCurrTip(50000 + i % 16);
            if (i % 3 == 0)
                menu->expand();
            else
                menu->collapse();
            if (i % 50 == 0)
                tips->setUseTips(i % 100 == 0);
            if (i % 70 == 0)
                menu->positionAtBottom(i % 140 == 0 ? 768 : 600);
        }
    });
    render.join();
    input.join();
    sprite::CanvasLock lock(*data.canvas);
    // The menu still works after the run. Which hints are left to show, and whether one is
    // out, depends on how the two threads interleaved, so the hint panel is checked only for
    // going on without a race.
    for (int frame = 0; frame < 20; ++frame) {
        clock->advance(40);
        tips->nextFrame();
        panel_testing::step(*tips);
    }
    menu->positionAtBottom(768);
    menu->expand();
    for (int frame = 0; frame < 8; ++frame)
        panel_testing::step(*menu);
    EXPECT_EQ(menu->getY(), menu->getExpandedY());
    data.canvas->tips = nullptr;
}

} // namespace
