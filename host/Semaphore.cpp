/*
 * A counting semaphore whose count stays between 0 and a ceiling, guarded by m_mutex. Other
 * threads block on m_cv. The main thread counts itself in m_mainWaiters and retries tryTake()
 * while serving the main queue, so signal() both notifies m_cv and wakes the queue when a main
 * waiter is counted.
 */
#include "host/Semaphore.h"

#include "host/Clock.h"
#include "host/MainQueue.h"
#include "host/MainThread.h"

namespace host {

// A ceiling below 1 becomes 1 and a negative start becomes 0, so (2, 5) starts at 2.
Semaphore::Semaphore(int maxCount, int initialCount)
    : m_count(initialCount < 0 ? 0 : initialCount), m_max(maxCount < 1 ? 1 : maxCount) {
    if (m_count > m_max)
        m_count = m_max;
}

bool Semaphore::tryTake() {
    std::lock_guard lock(m_mutex);
    if (m_count == 0)
        return false;
    --m_count;
    return true;
}

bool Semaphore::wait(int64_t ms) {
    int64_t deadline = ms < 0 ? Clock::kNever : Clock::deadlineAfter(ms);

    if (MainThread::isCurrent()) {
        {
            std::lock_guard lock(m_mutex);
            ++m_mainWaiters;
        }
        bool taken = MainQueue::instance().waitServing([this] { return tryTake(); }, deadline);
        std::lock_guard lock(m_mutex);
        --m_mainWaiters;
        return taken;
    }

    std::unique_lock lock(m_mutex);
    if (!Clock::waitUntil(lock, m_cv, deadline, [this] { return m_count > 0; }))
        return false;
    --m_count;
    return true;
}

void Semaphore::signal() {
    bool mainWaits;
    {
        std::lock_guard lock(m_mutex);
        if (m_count < m_max)
            ++m_count;
        mainWaits = m_mainWaiters > 0;
        m_cv.notify_one();
    }
    // The queue is woken after the lock is released, when the new count is already visible to
    // tryTake().
    if (mainWaits)
        MainQueue::instance().wake();
}

} // namespace host
