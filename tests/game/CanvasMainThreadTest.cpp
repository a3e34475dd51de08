// The canvas never waits for the main thread while it holds the canvas lock: the main thread
// takes that lock too (a new game, a layout), so such a wait can hang the program. Here the
// game's pictures are handed over on a worker thread, as the loader does, while the main thread
// serves the calls made to it and checks, for each one, that the canvas lock is free.

#include "core/Ref.h"
#include "core/ResourceFile.h"
#include "core/String.h"
#include "game/JigsawCanvas.h"
#include "host/MainQueue.h"
#include "sprite/CanvasLock.h"
#include "tests/game/PanelTesting.h"
#include "tests/game/PieceTesting.h"
#include "tests/support/DataFileImages.h"
#include "tests/support/Eventually.h"
#include "tests/support/ScopedResourceStore.h"
#include "window/Frame.h"
#include "window/Image.h"
#include "window/ImageArray.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using jigsaw::JigsawCanvas;

TEST(CanvasMainThread, HandingOverThePicturesWaitsForTheMainThreadOnlyWithTheCanvasLockFree) {
    ScopedResourceStore store(TESS_RESOURCES_DIR);
    piece_testing::PieceStaticsGuard guard;
    host::MainQueue::instance().reopen();
    lang::setResourceDLL("Jigsaw.dll");
    // Before the canvas: the canvas's hint panel holds the clock until the canvas goes.
    panel_testing::ManualClock clock;
    auto frame = lang::adoptRef(new window::Frame);
    ASSERT_TRUE(frame->create(nullptr, util::RectangleNM(0, 0, 1024, 768)));
    auto user = lang::adoptRef(new panel_testing::MemoryUser);
    auto canvas = lang::adoptRef(new JigsawCanvas);
    canvas->create(frame.get(), util::RectangleNM(0, 0, 1024, 768));
    canvas->setFrameClock(&clock);
    canvas->InitCanvas(lang::String(TESS_RESOURCES_DIR), user.get(), lang::String("+datfile"), -1);
    tess_test::DataFileImages images(lang::String(TESS_RESOURCES_DIR), canvas->getImageList());
    lang::ObjectArray sounds(8);
    for (int i = 0; i < 8; ++i)
        sounds[i] = new panel_testing::CountingClip;

    std::atomic<bool> done{false};
    std::thread loader([&] {
        canvas->setImages(images.array(), sounds);
        done.store(true);
    });
    int calls = 0;
    bool lockFreeAtEveryCall = true;
    bool const finished = tess_test::eventually([&] {
        if (host::MainQueue::instance().hasWork()) {
            // The probe gets the lock at once unless the waiting thread holds it.
            std::atomic<bool> got{false};
            std::thread probe([&] {
                sprite::CanvasLock lock(*canvas);
                got.store(true);
            });
            bool const free = tess_test::eventually([&] { return got.load(); });
            lockFreeAtEveryCall = lockFreeAtEveryCall && free;
            calls += host::MainQueue::instance().serve();
            probe.join();
        }
        return done.load();
    });
    if (!finished)
        host::MainQueue::instance().close(); // lets a stuck loader go before the join
    loader.join();
    EXPECT_TRUE(finished);
    EXPECT_GT(calls, 0) << "the canvas asks the main thread for the screen's size";
    EXPECT_TRUE(lockFreeAtEveryCall);
    EXPECT_NE(canvas->getPauseButton(), nullptr) << "the game is built";
    canvas->destroy();
    host::MainQueue::instance().reopen();
}

} // namespace
