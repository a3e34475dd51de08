/*
 * Passes work from any thread to the main thread through one deque guarded by m_mutex. post
 * appends an item and wakes both the waitServing condition variable and the event loop's waker;
 * serve drains items on the main thread. purge and close move items out and run their drop
 * callbacks outside the lock. call is built on post with a PendingCall on the caller's stack, so a
 * blocked caller gets either fn's result or nullptr once the item is dropped. waitServing
 * alternates serve with a wait on m_wakeCv until ready() holds or the deadline passes.
 */
#include "host/MainQueue.h"

#include "host/BlockingCheck.h"
#include "host/Clock.h"
#include "host/MainThread.h"

#include <utility>
#include <vector>

namespace host {
namespace {

// A blocking call's meeting point, on the stack of the thread that waits for it.
struct PendingCall {
    PendingCall(MainQueue::Function f, void* a) : fn(f), arg(a) {}

    MainQueue::Function fn;
    void* arg;
    void* result = nullptr;
    bool finished = false;
    std::mutex mutex;
    std::condition_variable cv;

    // Reached by exactly one of the two callbacks that call hands to post, since a queued item
    // either runs or drops.
    void finish(void* value) {
        // Notify under the lock: the waiter may return and destroy this as soon as it sees it.
        std::lock_guard lock(mutex);
        result = value;
        finished = true;
        cv.notify_all();
    }
};

} // namespace

MainQueue& MainQueue::instance() {
    static MainQueue* queue = new MainQueue; // never destroyed: workers may still post at exit
    return *queue;
}

void* MainQueue::call(Function fn, void* arg) {
    if (MainThread::isCurrent())
        return isClosed() ? nullptr : fn(arg);
    TESS_ASSERT_WAIT_ALLOWED();
    PendingCall pending(fn, arg);
    bool queued = post(
        nullptr, [&pending] { pending.finish(pending.fn(pending.arg)); },
        [&pending] { pending.finish(nullptr); });
    // A refused post has already run the drop callback, which finished pending with nullptr, so
    // nothing still refers to this stack object.
    if (!queued)
        return nullptr;
    std::unique_lock lock(pending.mutex);
    pending.cv.wait(lock, [&] { return pending.finished; });
    return pending.result;
}

bool MainQueue::post(void const* target, std::function<void()> run, std::function<void()> drop) {
    bool queued = false;
    {
        std::lock_guard lock(m_mutex);
        if (!m_closed) {
            m_items.push_back(Item{target, std::move(run), drop});
            queued = true;
        }
    }
    if (!queued) {
        if (drop)
            drop();
        return false;
    }
    notifyMain();
    return true;
}

void MainQueue::purge(void const* target) {
    std::vector<Item> dropped;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_items.begin(); it != m_items.end();) {
            if (it->target == target) {
                dropped.push_back(std::move(*it));
                it = m_items.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Item& item : dropped)
        if (item.drop)
            item.drop();
}

bool MainQueue::takeFront(Item& out) {
    std::lock_guard lock(m_mutex);
    if (m_items.empty())
        return false;
    out = std::move(m_items.front());
    m_items.pop_front();
    return true;
}

int MainQueue::serve() {
    TESS_ASSERT_MAIN_THREAD();
    // The snapshot bounds the loop: with 3 items queued, if the first posts a fourth, this serve
    // runs 3 and the fourth waits for the next serve.
    size_t pending;
    {
        std::lock_guard lock(m_mutex);
        pending = m_items.size();
    }
    int ran = 0;
    Item item;
    while (pending-- > 0 && takeFront(item)) {
        if (item.run)
            item.run();
        // Dropped here, outside the queue's lock: what the call held (the last reference to a
        // window, say) may use the queue as it goes.
        item = Item();
        ++ran;
    }
    return ran;
}

bool MainQueue::hasWork() const {
    std::lock_guard lock(m_mutex);
    return !m_items.empty();
}

void MainQueue::close() {
    std::deque<Item> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        // Drops run after the lock is released, so a drop that posts or purges does not block on
        // m_mutex, which this thread would still hold.
        dropped.swap(m_items);
    }
    for (Item& item : dropped)
        if (item.drop)
            item.drop();
}

void MainQueue::reopen() {
    std::lock_guard lock(m_mutex);
    m_closed = false;
}

bool MainQueue::isClosed() const {
    std::lock_guard lock(m_mutex);
    return m_closed;
}

bool MainQueue::waitServing(std::function<bool()> const& ready, int64_t deadline) {
    TESS_ASSERT_MAIN_THREAD();
    for (;;) {
        serve();
        // wakes is checked under m_wakeMutex, and wake takes the same lock, so a wake that lands
        // between the check and the wait is not lost.
        std::unique_lock lock(m_wakeMutex);
        bool isReady = false;
        auto wakes = [&] {
            isReady = ready();
            return isReady || hasWork();
        };
        // Work that keeps coming is served until the deadline, not beyond it.
        if (!Clock::waitUntil(lock, m_wakeCv, deadline, wakes) || isReady ||
            Clock::monotonicMillis() >= deadline)
            return isReady;
    }
}

void MainQueue::wake() {
    std::lock_guard lock(m_wakeMutex);
    m_wakeCv.notify_all();
}

void MainQueue::setWaker(std::function<void()> waker) {
    std::lock_guard lock(m_mutex);
    m_waker = std::move(waker);
}

// The waker is copied under m_mutex and called outside it, so a waker that posts or calls setWaker
// does not block on that lock.
void MainQueue::notifyMain() {
    wake();
    std::function<void()> waker;
    {
        std::lock_guard lock(m_mutex);
        waker = m_waker;
    }
    if (waker)
        waker();
}

} // namespace host
