#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

namespace host {

// Work that other threads hand to the main thread.
//
// Threads: `call`, `post`, `purge`, `wake` and `close` may be called on any thread; `serve` and
// `waitServing` run on the main thread only (debug builds assert it). m_mutex guards the item list
// and the closed flag; m_wakeMutex guards nothing but orders the main thread's waits against
// `wake`. Lock order: m_wakeMutex before m_mutex. Items run and drop outside both locks.
class MainQueue {
public:
    using Function = void* (*)(void*);

    static MainQueue& instance();

    // Runs fn(arg) on the main thread and answers its result: at once when called there,
    // otherwise the caller blocks until the main thread has run it. Once the queue is closed
    // the call is refused: fn does not run and the answer is nullptr. Never made by a holder of
    // the canvas lock, which the main thread may be waiting for (debug builds assert it).
    void* call(Function fn, void* arg);

    // Queues `run` for the main thread without waiting. `drop` runs in its place when the item
    // is purged or the queue closes first (it releases whatever the item holds). A closed queue
    // refuses the item: drop runs at once and the answer is false.
    bool post(void const* target, std::function<void()> run, std::function<void()> drop = {});
    // Drops every queued item posted for target (a pane or window that is going away).
    void purge(void const* target);

    // Main thread: runs the items that were queued when it was called, oldest first, one at a
    // time (so that a purge made by one of them still reaches the rest). Answers how many ran.
    int serve();
    bool hasWork() const;

    // Refuses every new item and drops the queued ones; blocked callers get nullptr.
    void close();
    // Opens a closed queue again (a test that runs a second application loop).
    void reopen();
    bool isClosed() const;

    // Main thread: serves queued items until ready() answers true or host::Clock reads deadline
    // (Clock::kNever: no limit); answers ready()'s last word. ready() is asked under the wake
    // lock; whoever makes it true must call wake() afterwards.
    bool waitServing(std::function<bool()> const& ready, int64_t deadline);
    // Wakes a main thread that waits in waitServing. Any thread.
    void wake();

    // The event loop's own wake-up (it waits for host events, not on the wake lock).
    void setWaker(std::function<void()> waker);

private:
    struct Item {
        void const* target;
        std::function<void()> run;
        std::function<void()> drop;
    };

    MainQueue() = default;
    bool takeFront(Item& out);
    void notifyMain();

    mutable std::mutex m_mutex;
    std::deque<Item> m_items;
    bool m_closed = false;
    std::function<void()> m_waker;

    std::mutex m_wakeMutex;
    std::condition_variable m_wakeCv;
};

} // namespace host
