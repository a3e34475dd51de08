/*
 * Runs posted work one piece at a time on a thread of its own: post queues work and wakes the
 * thread, run takes each piece under m_mutex and runs it outside the lock, and kill ends the loop
 * and drops what is still queued.
 */
#include "sprite/DiskThread.h"

#include "sprite/ReportedWork.h"

namespace sprite {

DiskThread::DiskThread() {
    start();
}

void DiskThread::post(std::function<void()> work) {
    std::lock_guard hold(m_mutex);
    if (m_kill)
        return;
    m_queue.push_back(std::move(work));
    m_posted.notify_one();
}

void DiskThread::kill() {
    std::lock_guard hold(m_mutex);
    m_kill = true;
    m_posted.notify_one();
}

bool DiskThread::hasWork() {
    std::lock_guard hold(m_mutex);
    return m_running || !m_queue.empty();
}

void DiskThread::run() {
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock hold(m_mutex);
            // Cleared before waiting, so hasWork answers false once the last work has finished and
            // the queue is empty.
            m_running = false;
            m_posted.wait(hold, [this] { return m_kill || !m_queue.empty(); });
            // The kill flag wins over queued work: nothing more runs once it is set.
            if (m_kill)
                break;
            work = std::move(m_queue.front());
            m_queue.pop_front();
            m_running = true;
        }
        ReportedWork::run("work on the disk thread", work);
        // What the work holds goes before it counts as done.
        work = nullptr;
    }
    // What the work holds goes here, outside the lock.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard hold(m_mutex);
        dropped.swap(m_queue);
    }
}

} // namespace sprite
