#pragma once

#include "core/Ref.h"
#include "core/TRelease.h"
#include "sprite/GameCanvas.h"
#include "sprite/InputThread.h"
#include "sprite/RenderThread.h"
#include "sprite/SpriteBase.h"
#include "window/Frame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace sprite {
class Sprite;
}

namespace canvas_test {

// A canvas that shows its engine fields to the tests and counts its main-thread redraws.
class TestCanvas : public sprite::GameCanvas {
public:
    sprite::SpriteArray& slotArray() { return slots; }
    // The canvas's own slot setter: takes s's reference.
    void putInSlot(int slot, sprite::SpriteBase* s) { putSlot(slot, s); }
    util::Vector& fades() { return fadeList; }
    util::Vector& queue() { return eventQueue; }
    lang::ObjectArray& soundArray() { return sounds; }
    sprite::User* userRecord() { return user.get(); }
    lang::Ref<sprite::InputThread> input() { return inputThread; }
    lang::Ref<sprite::RenderThread> render() { return renderThread; }
    void safeUpdate() override {
        ++safeUpdates;
        if (onSafeUpdate)
            onSafeUpdate();
        GameCanvas::safeUpdate();
    }
    bool processEvent() override {
        if (onProcessEvent)
            onProcessEvent(currentEvent);
        return true;
    }

    // Sets the started flag without starting the threads (what paint and the handlers see).
    void markStarted() { started.store(true); }

    std::atomic<int> safeUpdates{0};
    std::function<void()> onSafeUpdate;
    std::function<void(window::Event*)> onProcessEvent; // set before start
};

// A headless frame whose one pane, at (0, 0) and of the frame's size, is a TestCanvas with 20
// empty slots; the frame has drawn once, so the canvas has its window context and back buffer.
class CanvasHarness {
public:
    explicit CanvasHarness(int width = 240, int height = 180);
    ~CanvasHarness();
    CanvasHarness(CanvasHarness const&) = delete;
    CanvasHarness& operator=(CanvasHarness const&) = delete;

    TestCanvas& canvas() { return *m_canvas; }
    window::Frame& frame() { return *m_frame; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    // Puts s into the slot (the slot takes a reference of its own; a sprite there goes).
    void put(int slot, sprite::SpriteBase* s);
    // Resizes the canvas pane (inside the frame's window) and compares at the new size.
    void resizeCanvas(int w, int h);
    // One frame as the render loop runs it, on the main thread (where doUpdate redraws at once).
    void tick();

    // The whole scene drawn from scratch: the background, then every slot sprite whose bounds
    // meet the canvas, in slot order.
    std::vector<uint32_t> sceneFromScratch();
    // Compares the back buffer and the window's colours with sceneFromScratch; on a difference
    // both images are written as PNGs named after `name`.
    ::testing::AssertionResult showsScene(std::string const& name);

private:
    int m_width;
    int m_height;
    lang::TRelease<window::Frame> m_frame;
    lang::Ref<TestCanvas> m_canvas;
};

// A w x h picture of the colour whose one-pixel rim has alpha 0x80 (alpha edges).
lang::Ref<window::Image> edgedImage(int w, int h, uint32_t rgb);
// A sprite of the picture at (x, y); the caller holds the one reference.
lang::Ref<sprite::Sprite> pictureSprite(window::Image* image, int x, int y);

} // namespace canvas_test
