#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace host {

// A recursive lock that knows its owner, so that a waiter can check that it holds it.
// Any thread may enter; only the owner leaves, as often as it entered.
class CriticalRegion {
public:
    CriticalRegion() = default;
    CriticalRegion(CriticalRegion const&) = delete;
    CriticalRegion& operator=(CriticalRegion const&) = delete;

    void enter();
    void leave();
    bool ownedByCurrentThread() const;
    // Entries of the owner not yet left; meaningful to the owner only.
    int depth() const { return m_depth; }

private:
    std::recursive_mutex m_mutex;
    std::atomic<std::thread::id> m_owner{};
    int m_depth = 0; // guarded by m_mutex
};

} // namespace host
