#pragma once

#include "core/Thread.h"

#include <atomic>

namespace sprite {

class GameCanvas;

// The render thread of a running canvas: repeats FrameLoop passes on the canvas's frame clock
// until killed.
//
// Ownership: no reference to the canvas, which outlives the thread (its stop joins it).
// Threads: made and killed by the canvas (any thread); the kill flag is atomic and read at the
// top of every pass; kill wakes a pass that sleeps because nothing moves.
class RenderThread : public lang::Thread {
public:
    // Starts the thread at once.
    explicit RenderThread(GameCanvas& canvas);
    void run() override;
    void kill();
    bool killed() const { return m_kill.load(); }

    bool typeof(char const* name) const override {
        return isName(name, "RenderThread") || Thread::typeof(name);
    }
    char const* classname() const override { return "RenderThread"; }

private:
    GameCanvas* m_canvas;
    std::atomic<bool> m_kill{false};
};

} // namespace sprite
