#pragma once

namespace sprite {

class GameCanvas;

// Holds the canvas lock (the canvas's monitor, recursive, without a reference) for the scope.
// The engine and the game take the canvas lock only through it, so that the canvas knows
// which thread holds it and how deeply (GameCanvas::holdsCanvasLock).
// A thread other than the frame thread that takes it lets the game catch its timed state up
// first, and wakes a render loop asleep for want of change when it lets go (GameCanvas). Its
// outermost release runs the work its holder asked for under it (GameCanvas::afterCanvasLock).
class CanvasLock {
public:
    explicit CanvasLock(GameCanvas& canvas);
    ~CanvasLock();
    CanvasLock(CanvasLock const&) = delete;
    CanvasLock& operator=(CanvasLock const&) = delete;

private:
    GameCanvas& m_canvas;
};

// Calls f with the canvas lock held and answers what f answers.
template <class F>
auto underCanvasLock(GameCanvas& canvas, F f) {
    CanvasLock lock(canvas);
    return f();
}

} // namespace sprite
