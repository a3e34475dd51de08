/*
 * Tests of the game canvas: which slots a frame redraws and when it posts its redraw to the main
 * thread, what paint shows before and after start, how a resize treats the back buffer, pausing of
 * animated slot sprites, stepping of sound fades, the per-thread depth of the canvas lock,
 * quitting, and what InitCanvas and setImages keep. Most tests drive frames through the
 * CanvasHarness and its tick. Tests that need the render thread's side call nextFrame and doUpdate
 * from another thread and then serve the main queue themselves, so a posted redraw runs only where
 * the test chooses. CountingSprite and FadingClip record draws and fade steps for the checks.
 */
#include "sprite/GameCanvas.h"

#include "core/Lock.h"
#include "core/Ref.h"
#include "host/MainQueue.h"
#include "sprite/AnimateSprite.h"
#include "sprite/CanvasLock.h"
#include "sprite/FancyContainer.h"
#include "sprite/Sprite.h"
#include "sprite/User.h"
#include "tests/sprite/CanvasFixtures.h"
#include "tests/sprite/SpriteFixtures.h"
#include "window/AudioClip.h"
#include "window/CarbonEvent.h"
#include "window/Frame.h"
#include "window/GraphicsW.h"
#include "window/ImageArray.h"
#include "window/ShadowBuffer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <vector>

using canvas_test::CanvasHarness;
using canvas_test::edgedImage;
using canvas_test::pictureSprite;
using lang::Ref;
using sprite::AnimateSprite;
using sprite::Sprite;
using util::RectangleNM;

namespace {

// A sprite that counts how often it is drawn.
class CountingSprite : public Sprite {
public:
    // The count goes up before the hook runs, and the base drawing runs after it, so a hook acts
    // in the middle of a drawing that is already counted.
    void drawSprite(window::Graphics& g) override {
        ++draws;
        if (onDraw)
            onDraw();
        Sprite::drawSprite(g);
    }
    int draws = 0;
    std::function<void()> onDraw;
};

// A solid grey w x h image placed at (x, y), so the sprite covers x..x+w and y..y+h.
Ref<CountingSprite> counting(int x, int y, int w, int h) {
    auto s = lang::adoptRef(new CountingSprite);
    s->setImage(sprite_test::solidImage(w, h, 0xFF808080u));
    s->setPosition(x, y);
    return s;
}

// A clip whose fade lasts a given number of frames; it counts its steps.
class FadingClip : public window::AudioClip {
public:
    explicit FadingClip(int frames) : left(frames) {}
    // Answers whether the fade goes on: with frames = 1 the first call takes left to 0 and answers
    // false; with 3 it answers true twice, then false.
    bool nextFrame(int) override {
        ++steps;
        return --left > 0;
    }
    int left;
    int steps = 0;
};

// ---- what a frame redraws

TEST(GameCanvas, AFrameWithoutChangeMakesNoMainThreadCall) {
    CanvasHarness h;
    h.put(1, pictureSprite(edgedImage(20, 20, 0x808080), 10, 10));
    h.tick(); // the first frame draws everything
    // Taken after the first frame, so any redraw from the frames below would show as a difference.
    int const before = h.canvas().safeUpdates.load();
    // On the render thread's side: a frame with no change must not wait for this thread,
    // which does not serve its queue meanwhile.
    auto worker = std::async(std::launch::async, [&] {
        h.canvas().nextFrame();
        h.canvas().doUpdate();
    });
    ASSERT_EQ(worker.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // Nothing was queued: the unchanged frame posted no redraw.
    EXPECT_FALSE(host::MainQueue::instance().hasWork());
    h.tick();
    EXPECT_EQ(h.canvas().safeUpdates.load(), before);
}

// The render loop sleeps after a frame only when a redraw still to come will draw its change.
// A posted redraw that the main thread has taken up draws the scene as it was then: a change
// after that (a frame that ran once the drawing was done but before the call was over, and that
// skipped its own drawing for being late) is owed, or it stays off the screen until something
// else wakes the loop. The change is made from inside the posted redraw's drawing, the one
// place a test can stand in that interval.
TEST(GameCanvas, AChangeMadeOnceThePostedRedrawHasBegunIsOwed) {
    CanvasHarness h;
    auto s = counting(10, 10, 20, 20);
    h.put(1, s);
    h.tick();
    s->movePosition(2, 0);
    // Waiting on the future ends only once the worker is done, so the redraw is queued before the
    // assertions below.
    std::async(std::launch::async, [&] {
        h.canvas().nextFrame();
        h.canvas().doUpdate(); // posts the redraw: this is not the main thread
    }).wait();
    ASSERT_TRUE(host::MainQueue::instance().hasWork());
    ASSERT_FALSE(h.canvas().isRedrawOwed()) << "the posted redraw will draw the move";

    // Left empty if the posted redraw never draws the sprite, which the assertion after serving
    // tells apart from a false answer.
    std::optional<bool> owedWhileDrawing;
    s->onDraw = [&] {
        RectangleNM later(0, 0, 5, 5);
        h.canvas().changed(&later);
        owedWhileDrawing = h.canvas().isRedrawOwed();
    };
    // Runs the queued redraw on this thread; it draws s, and so calls the hook partway through the
    // drawing.
    host::MainQueue::instance().serve();
    // Cleared so no later drawing of s runs the hook.
    s->onDraw = nullptr;
    ASSERT_TRUE(owedWhileDrawing.has_value()) << "the posted redraw drew the sprite";
    EXPECT_TRUE(*owedWhileDrawing);
}

TEST(GameCanvas, TwoChangesGiveOneRedrawOfTheUnionAndASpriteBetweenOnlyWhereItMeetsTheRegion) {
    CanvasHarness h;
    h.canvas().setFillDirty(true);
    auto left = counting(5, 5, 20, 20);
    auto between = counting(100, 70, 30, 30);
    auto right = counting(200, 140, 20, 20);
    h.put(1, left);
    h.put(2, between);
    h.put(3, right);
    h.tick();
    // Reset after the first frame, which draws every sprite, so only later draws count.
    between->draws = 0;
    int const redraws = h.canvas().safeUpdates.load();

    left->movePosition(2, 0);
    right->movePosition(-2, 0);
    h.canvas().nextFrame();
    // Left covered 5..25 and now 7..27 across, 5..25 down; right covered 200..220 and now
    // 198..218, 140..160 down. The union runs from (5, 5) to (220, 160): 215 x 155. Between, at
    // 100..130 by 70..100, lies inside it but meets neither change.
    EXPECT_EQ(h.canvas().getDirtyRect(), RectangleNM(5, 5, 215, 155));
    h.canvas().doUpdate();
    EXPECT_EQ(h.canvas().safeUpdates.load(), redraws + 1);
    EXPECT_EQ(between->draws, 0) << "inside the union but outside the region";

    // Now covering 95..115 by 65..85, it overlaps between's 100..130 by 70..100.
    left->setPosition(95, 65); // now it meets the sprite between
    h.tick();
    EXPECT_EQ(between->draws, 1);
    EXPECT_TRUE(h.showsScene("union"));
}

TEST(GameCanvas, ChangedNullDrawsEverySlot) {
    CanvasHarness h;
    std::vector<Ref<CountingSprite>> sprites;
    for (int i = 0; i < 4; ++i) {
        sprites.push_back(counting(i * 50, i * 30, 20, 20));
        // Sprites go into slots 0, 3, 6 and 9, leaving empty slots between them.
        h.put(i * 3, sprites.back());
    }
    h.tick();
    for (auto& s : sprites)
        s->draws = 0;
    h.canvas().changed(nullptr);
    h.tick();
    for (auto& s : sprites)
        EXPECT_EQ(s->draws, 1);
}

TEST(GameCanvas, AnEmptyRectangleChangesNothing) {
    struct Case {
        RectangleNM r;
    };
    // A zero or negative width or height each; every case has a fresh harness, so no earlier
    // change lingers.
    for (Case const& c : {Case{{10, 10, 0, 20}}, Case{{10, 10, 20, 0}}, Case{{10, 10, -5, 20}},
                          Case{{10, 10, 20, -1}}}) {
        CanvasHarness h;
        h.tick();
        ASSERT_FALSE(h.canvas().isRedrawPending());
        RectangleNM r = c.r;
        h.canvas().changed(r);
        EXPECT_FALSE(h.canvas().isRedrawPending()) << c.r.width << " x " << c.r.height;
        EXPECT_EQ(h.canvas().getDirtyRect(), RectangleNM());
    }
}

TEST(GameCanvas, PaintBeforeStartFillsTheBackgroundAndAfterItCopiesTheBackBuffer) {
    CanvasHarness h;
    h.put(1, pictureSprite(edgedImage(100, 80, 0xE04020), 0, 0));
    h.tick();
    window::ShadowBuffer* window = h.frame().topLevelWindow();
    // The alpha byte is masked off here and in shownAt, so only RGB is compared.
    uint32_t const background = h.canvas().getBackground().getRGB() & 0xFFFFFFu;
    auto shownAt = [&](int x, int y) {
        // getRowWords is the row stride in 32-bit words, so pixel (x, y) sits at y * stride + x.
        return window->getPixels()[y * window->getRowWords() + x] & 0xFFFFFFu;
    };
    ASSERT_EQ(shownAt(20, 20), 0xE04020u);

    {
        // The braces end the GraphicsW before any pixel is read.
        window::GraphicsW g(window);
        h.canvas().paint(g);
    }
    EXPECT_EQ(shownAt(20, 20), background) << "before start: the background";
    EXPECT_FALSE(h.canvas().isRedrawPending());

    h.canvas().markStarted();
    {
        window::GraphicsW g(window);
        // The clip covers x 10..40 and y 10..30: (20, 20) lies inside it, (50, 50) outside, and
        // after start that clipped area becomes the dirty rectangle.
        g.clipRect(10, 10, 30, 20);
        h.canvas().paint(g);
    }
    EXPECT_EQ(shownAt(20, 20), 0xE04020u) << "after start: the back buffer";
    EXPECT_EQ(shownAt(50, 50), background) << "outside the area asked for";
    EXPECT_TRUE(h.canvas().isRedrawPending());
    EXPECT_EQ(h.canvas().getDirtyRect(), RectangleNM(10, 10, 30, 20));
}

TEST(GameCanvas, AResizeToTheSameSizeKeepsTheBackBufferAndAnotherSizeMakesANewOne) {
    CanvasHarness h;
    h.canvas().setFillDirty(true);
    h.put(1, pictureSprite(edgedImage(50, 50, 0x20E040), 10, 10));
    h.tick();
    window::Image* first = h.canvas().getBackImage();
    // Same width and height as now.
    h.resizeCanvas(h.width(), h.height());
    EXPECT_EQ(h.canvas().getBackImage(), first);
    EXPECT_TRUE(h.canvas().isBufferValid());

    h.resizeCanvas(200, 150);
    window::Image* second = h.canvas().getBackImage();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getWidth(), 200);
    EXPECT_FALSE(h.canvas().isBufferValid()) << "nothing to copy until a frame has drawn";
    // The new buffer's pixels are all to be drawn on the next frame.
    EXPECT_EQ(h.canvas().getDirtyRect(), RectangleNM(0, 0, 200, 150));
    h.tick();
    EXPECT_TRUE(h.canvas().isBufferValid());
    EXPECT_TRUE(h.showsScene("resized"));
}

TEST(GameCanvas, OnlyAnimatedSlotSpritesArePaused) {
    CanvasHarness h;
    // Both AnimateSprites have a 20 x 10 strip built with 2 and 1.
    auto animated = lang::adoptRef(new AnimateSprite(sprite_test::solidImage(20, 10, ~0u), 2, 1));
    auto plain = pictureSprite(edgedImage(10, 10, 0), 0, 0);
    auto container = lang::adoptRef(new sprite::FancyContainer(50, 50));
    auto inside = lang::adoptRef(new AnimateSprite(sprite_test::solidImage(20, 10, ~0u), 2, 1));
    container->add(inside);
    h.put(1, animated);
    h.put(2, plain);
    h.put(3, container);
    // Only the sprite placed directly in a slot is paused; the container's inner sprite is left as
    // it was.
    h.canvas().setAnimateSpritesPaused(1);
    EXPECT_TRUE(animated->isPaused());
    EXPECT_FALSE(inside->isPaused()) << "not a slot sprite";
    h.canvas().setAnimateSpritesPaused(0);
    EXPECT_FALSE(animated->isPaused());
}

TEST(GameCanvas, AFadeThatEndsIsDroppedInItsFrameWhileTheOthersAreStillStepped) {
    CanvasHarness h;
    auto first = lang::adoptRef(new FadingClip(3));
    auto ending = lang::adoptRef(new FadingClip(1));
    auto last = lang::adoptRef(new FadingClip(3));
    h.canvas().fades().addElement(first);
    h.canvas().fades().addElement(ending);
    h.canvas().fades().addElement(last);
    // One frame steps each clip once; ending answers false on its first step and is dropped, yet
    // last, after it in the list, is still stepped.
    h.canvas().nextFrame();
    EXPECT_EQ(h.canvas().fades().size(), 2);
    EXPECT_FALSE(h.canvas().fades().contains(ending));
    EXPECT_EQ(first->steps, 1);
    EXPECT_EQ(ending->steps, 1);
    EXPECT_EQ(last->steps, 1);
    // The canvas's fade list is emptied before the clips go out of scope.
    h.canvas().fades().removeAllElements();
}

TEST(GameCanvas, ASlotEmptiedByASpriteInItsOwnTickIsDrawnSafely) {
    CanvasHarness h;
    h.canvas().setFillDirty(true);
    // The sprite's own notification empties its slot and drops the slot's reference while the
    // sprite is still ticking.
    class Receiver : public window::Receiver {
    public:
        // Runs when the glide ends, emptying slot 2 while its sprite is still in its tick.
        bool action(window::Event*) override {
            h->put(2, nullptr);
            return true;
        }
        CanvasHarness* h = nullptr;
    } receiver;
    receiver.h = &h;
    auto glider = lang::adoptRef(new AnimateSprite(sprite_test::solidImage(10, 10, ~0u), 1, 1));
    glider->setPosition(10, 10);
    // A glide of one step, so it ends, and notifies, in the first tick.
    glider->setDestination(20, 10, 1);
    glider->setNotify(&receiver, nullptr);
    h.put(2, glider);
    glider = nullptr; // the slot holds the only reference
    h.tick();
    h.tick();
    // The cast makes the slot entry comparable with nullptr.
    EXPECT_EQ(static_cast<sprite::SpriteBase*>(h.canvas().slotArray()[2]), nullptr);
    EXPECT_TRUE(h.showsScene("emptied"));
}

TEST(GameCanvas, DoUpdateUnderTheCanvasLockMakesNoCallAndKeepsTheRedrawPending) {
    CanvasHarness h;
    h.put(1, pictureSprite(edgedImage(20, 20, 0x808080), 10, 10));
    h.canvas().nextFrame();
    int const before = h.canvas().safeUpdates.load();
    {
        // While this thread holds the lock, doUpdate keeps the redraw pending rather than drawing
        // it; the next doUpdate after release draws it once.
        sprite::CanvasLock lock(h.canvas());
        EXPECT_TRUE(h.canvas().holdsCanvasLock());
        h.canvas().doUpdate();
    }
    EXPECT_FALSE(h.canvas().holdsCanvasLock());
    EXPECT_EQ(h.canvas().safeUpdates.load(), before);
    EXPECT_TRUE(h.canvas().isRedrawPending());
    h.canvas().doUpdate();
    EXPECT_EQ(h.canvas().safeUpdates.load(), before + 1);
    EXPECT_FALSE(h.canvas().isRedrawPending());
}

TEST(GameCanvas, TheLockDepthIsCountedPerThread) {
    CanvasHarness h;
    sprite::CanvasLock outer(h.canvas());
    {
        // A nested lock on the same thread: releasing it leaves the outer one held.
        sprite::CanvasLock inner(h.canvas());
        EXPECT_TRUE(h.canvas().holdsCanvasLock());
    }
    EXPECT_TRUE(h.canvas().holdsCanvasLock());
    bool elsewhere = true;
    // Another thread asks while this one holds both locks, and sees none of its own.
    std::thread([&] { elsewhere = h.canvas().holdsCanvasLock(); }).join();
    EXPECT_FALSE(elsewhere);
}

} // namespace

namespace {

// A frame that records the quit requests and the commands that reach it, and keeps them from
// the application (which would end the event loop).
class QuitFrame : public window::Frame {
public:
    void quit() override { ++quits; }
    int handleCarbonEvent(window::CarbonEvent& e) override {
        // Command events are recorded and answered here; any other class goes to the base frame.
        if (e.getClass() == window::kEventClassCommand) {
            int64_t command = 0;
            e.getInt(window::kEventParamDirectObject, command);
            commands.push_back((unsigned long)command);
            return window::noErr;
        }
        return Frame::handleCarbonEvent(e);
    }
    int quits = 0;
    std::vector<unsigned long> commands;
};

TEST(GameCanvas, QuitAsksTheFrameAndDeferredQuitPostsTheQuitCommand) {
    host::MainQueue::instance().reopen();
    auto frame = lang::adoptRef(new QuitFrame);
    ASSERT_TRUE(frame->create(nullptr, RectangleNM(0, 0, 100, 80)));
    auto canvas = lang::adoptRef(new sprite::GameCanvas);
    // The canvas is created inside the QuitFrame, so its quit calls reach that frame.
    canvas->create(frame.get(), RectangleNM(0, 0, 100, 80));
    canvas->quit();
    EXPECT_EQ(frame->quits, 1);
    // Posts the quit command to the main queue instead of sending it, so nothing reaches the frame
    // until the queue is served.
    canvas->deferredQuit();
    EXPECT_TRUE(frame->commands.empty()) << "handled later, on the main thread";
    host::MainQueue::instance().serve();
    EXPECT_EQ(frame->commands, (std::vector<unsigned long>{window::kHICommandQuit}));
}

TEST(GameCanvas, InitCanvasAndSetImagesKeepWhatTheyAreGiven) {
    CanvasHarness h;
    auto user = lang::adoptRef(new sprite::User);
    h.canvas().InitCanvas(lang::String("base"), user, lang::String("+datfile"), -1);
    // Two references: the test's Ref and the one the canvas keeps.
    EXPECT_EQ(user->refCount(), 2);
    EXPECT_STREQ(h.canvas().getBaseFolder(), "base");
    EXPECT_STREQ(h.canvas().getDataName(), "+datfile");

    // One name in each list, so the test can show that setImages clears them.
    h.canvas().getImageList().setSize(1);
    h.canvas().getImageList()[0] = new lang::String("a.png");
    h.canvas().getSoundList().setSize(1);
    h.canvas().getSoundList()[0] = new lang::String("b.wav");
    window::ImageArray images(0);
    lang::ObjectArray clips(2);
    auto clip = lang::adoptRef(new window::AudioClip);
    // retainRef adds a reference and detach hands it to the array without releasing it.
    clips[1] = lang::retainRef(clip.get()).detach(); // the loader's reference, handed over
    h.tick();
    // A tick alone does not load: only setImages does.
    EXPECT_FALSE(h.canvas().isLoaded());
    h.canvas().setImages(images, clips);
    EXPECT_TRUE(h.canvas().isLoaded());
    EXPECT_EQ(h.canvas().soundArray().length(), 2);
    EXPECT_EQ(h.canvas().soundArray()[1], clip.get());
    EXPECT_EQ(h.canvas().getImageList()[0], nullptr);
    EXPECT_EQ(h.canvas().getSoundList()[0], nullptr);
    // After loading, the whole canvas is to be drawn on the next frame.
    EXPECT_EQ(h.canvas().getDirtyRect(), RectangleNM(0, 0, h.width(), h.height()));
    h.tick();
    // Two references once a frame has run: the test's and the canvas's sound array.
    EXPECT_EQ(clip->refCount(), 2);
}

} // namespace
