#pragma once

namespace sprite {

class GameCanvas;

// Holds the canvas lock, as CanvasLock does, for a holder that changes nothing in the scene: a
// drawing, or a look at the scene (isAtRest, a test's report). The game's time is not caught
// up as it is taken, and its release wakes no sleeping frame, so that looking does not make
// the work it looks for.
class CanvasLookLock {
public:
    explicit CanvasLookLock(GameCanvas& canvas);
    ~CanvasLookLock();
    CanvasLookLock(CanvasLookLock const&) = delete;
    CanvasLookLock& operator=(CanvasLookLock const&) = delete;

private:
    GameCanvas& m_canvas;
};

} // namespace sprite
