#pragma once

#include "core/ClassDecl.h"
#include "core/Thread.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace sprite {

// The disk thread of a running canvas: runs the game's slow reads of the disk (a category of
// the gallery scanned, a thumbnail decoded) one at a time, in the order they were posted, so
// that neither the frames nor the input wait for them. A piece of work shows what it found by
// taking the canvas lock itself, once it has read everything.
//
// Work posted and not yet finished is work under way, which keeps the canvas from rest
// (hasWork).
//
// Ownership: each piece of work until it has run; work still queued when the thread is killed
// is dropped, on this thread, before it ends.
// Threads: post, kill and hasWork from any thread, with or without the canvas lock; m_mutex
// guards the queue, the running mark and the kill flag and is never held while work runs. An
// exception that work throws is logged and ends only that work.
class DiskThread : public lang::Thread {
public:
    TESS_CLASS(DiskThread, Thread);

    // Starts the thread at once.
    DiskThread();
    void run() override;
    // Queues work; nothing once the thread is killed.
    void post(std::function<void()> work);
    // The work running now is finished; nothing queued runs after it.
    void kill();
    // Work is queued or running.
    bool hasWork();

private:
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_queue; // m_mutex
    bool m_running = false;                    // m_mutex
    bool m_kill = false;                       // m_mutex
};

} // namespace sprite
