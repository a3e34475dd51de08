#pragma once

#include "core/ClassDecl.h"
#include "core/Thread.h"

#include <atomic>

namespace sprite {

class GameCanvas;

// The input thread of a running canvas: takes the queued mouse and action events one at a
// time and hands each to the canvas's processEvent as currentEvent. processEvent runs once
// with no event when the thread starts, then once per queued event, in queue order.
//
// Ownership: no reference to the canvas, which outlives the thread (its stop joins it); one
// reference to the event being processed, besides the queue's own while it is queued.
// Threads: the queue's lock (the monitor of the canvas's eventQueue) is held only to take an
// event and to wait, never while processEvent runs and never together with the canvas lock.
// The kill flag is atomic; kill sets it and wakes the wait under the queue's lock, so the
// thread sees it at once.
class InputThread : public lang::Thread {
public:
    TESS_CLASS(InputThread, Thread);

    // Starts the thread at once.
    explicit InputThread(GameCanvas& canvas);
    void run() override;
    void kill();
    bool killed() const { return m_kill.load(); }

    // One take-process-release step: the first queued event, or none, is the canvas's
    // currentEvent while processEvent runs. An exception thrown by it (lang::Exception* or
    // std::exception) is logged and ends only this step. Answers whether an event was taken.
    bool processNext();
    // Returns when an event is queued or the thread is killed; each wait on the queue lasts
    // at most the canvas's input wait bound (kWaitForever: until notified).
    void waitForEvent();

private:
    GameCanvas* m_canvas;
    std::atomic<bool> m_kill{false};
};

} // namespace sprite
