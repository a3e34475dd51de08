#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tess_test {

// A one-shot latch: one thread opens it, others pass once it is open. Passing is bounded, so
// that a fault fails the test instead of hanging it.
class Gate {
public:
    void open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }
    bool pass(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, limit, [this] { return m_open; });
    }
    bool isOpen() {
        std::lock_guard lock(m_mutex);
        return m_open;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
};

} // namespace tess_test
