/*
 * Implements the Windows-style shims over host::CriticalRegion, host::Semaphore, the monotonic
 * clock and the main queue. A region is made on the first enter if it was never initialised, and
 * enter, leave, signal and wait do nothing harmful with a null handle.
 */
#include "core/HostThreading.h"

#include "host/BlockingCheck.h"
#include "host/Clock.h"
#include "host/MainQueue.h"

#include <atomic>

void InitializeCriticalSection(OpaqueMPCriticalRegionID** r) {
    *r = new host::CriticalRegion;
}

void DeleteCriticalSection(OpaqueMPCriticalRegionID** r) {
    delete *r;
    *r = nullptr;
}

void EnterCriticalSection(OpaqueMPCriticalRegionID** r) {
    if (*r == nullptr)
        InitializeCriticalSection(r);
    (*r)->enter();
}

void LeaveCriticalSection(OpaqueMPCriticalRegionID** r) {
    if (*r != nullptr)
        (*r)->leave();
}

long InterlockedIncrement(long* p) {
    // atomic_ref makes the plain long atomic for this one operation; fetch_add answers the old
    // value, hence the +1.
    return std::atomic_ref<long>(*p).fetch_add(1) + 1;
}

long InterlockedDecrement(long* p) {
    return std::atomic_ref<long>(*p).fetch_sub(1) - 1;
}

OpaqueMPSemaphoreID* CreateSemaphore(int maxCount, int initialCount) {
    return new host::Semaphore(maxCount, initialCount);
}

void DeleteSemaphore(OpaqueMPSemaphoreID* s) {
    delete s;
}

void SignalSemaphore(OpaqueMPSemaphoreID* s) {
    if (s != nullptr)
        s->signal();
}

int WaitForSingleObject(OpaqueMPSemaphoreID* s, unsigned long ms) {
    // A look without a wait is harmless; a real wait under the canvas lock is a fault.
    if (ms != 0)
        TESS_ASSERT_WAIT_ALLOWED();
    // kWaitForever and anything above it become -1, the wait without limit.
    int64_t limit = ms >= kWaitForever ? -1 : int64_t(ms);
    return s != nullptr && s->wait(limit) ? 0 : kMPTimeoutErr;
}

unsigned long GetCurrentThreadId() {
    static std::atomic<unsigned long> s_next{1};
    // Each thread draws its number once, on its first call; numbers start at 1.
    thread_local unsigned long id = s_next.fetch_add(1);
    return id;
}

int32_t timeGetTime() {
    return int32_t(uint32_t(host::Clock::monotonicMillis()));
}

int32_t timeElapsed(int32_t earlier, int32_t later) {
    // Unsigned subtraction wraps, so earlier -10 and later 5 answer 15, also when the clock
    // wrapped between the two readings.
    return int32_t(uint32_t(later) - uint32_t(earlier));
}

void* CallFromMainTask(void* (*fn)(void*), void* arg) {
    return host::MainQueue::instance().call(fn, arg);
}
