/*
 * Implements the shared base: an atomic reference count that deletes the object at zero, and a
 * monitor and semaphore made only when sync or wait first needs them. Both are created by
 * checking, entering one global region, then checking again, so threads racing on a fresh object
 * end up sharing a single handle. wait gives the monitor back level by level, blocks on the
 * semaphore, then enters again as many times.
 */
#include "core/Object.h"

#include "core/String.h"

#include <cassert>
#include <cstring>

namespace lang {
namespace {

// Guards the lazy creation of every object's monitor and semaphore. Made on first use, so
// that objects built during static initialisation find it whatever the order of the statics.
host::CriticalRegion& creationRegion() {
    static host::CriticalRegion* region = new host::CriticalRegion; // lives until exit
    return *region;
}

struct CreationGuard {
    CreationGuard() { creationRegion().enter(); }
    ~CreationGuard() { creationRegion().leave(); }
    CreationGuard(CreationGuard const&) = delete;
    CreationGuard& operator=(CreationGuard const&) = delete;
};

} // namespace

// A null handle means sync or wait never ran, so there is nothing to free.
Object::~Object() {
    if (OpaqueMPCriticalRegionID* region = m_monitor.load())
        DeleteCriticalSection(&region);
    if (OpaqueMPSemaphoreID* semaphore = m_semaphore.load())
        DeleteSemaphore(semaphore);
}

int Object::addRef() {
    // Relaxed order is enough here because the caller already holds a reference, so the object
    // cannot vanish meanwhile.
    return m_refCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

int Object::release() {
    // acq_rel makes the other holders' writes visible before the last holder deletes; the answer
    // is the new count, so 1 becomes 0 and deletes.
    int count = m_refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    assert(count >= 0 && "release without a matching reference");
    if (count == 0)
        delete this;
    return count;
}

OpaqueMPCriticalRegionID* Object::monitor() {
    OpaqueMPCriticalRegionID* region = m_monitor.load(std::memory_order_acquire);
    if (region == nullptr) {
        CreationGuard guard;
        // Loaded again under the guard because another thread may have made the monitor between
        // the first load and entering the region.
        region = m_monitor.load(std::memory_order_relaxed);
        if (region == nullptr) {
            InitializeCriticalSection(&region);
            // The release store pairs with the acquire load above, so later callers see a fully
            // made region.
            m_monitor.store(region, std::memory_order_release);
        }
    }
    return region;
}

void Object::sync() {
    OpaqueMPCriticalRegionID* region = monitor();
    EnterCriticalSection(&region);
    // Raised only after entering, so only the holding thread ever changes the depth.
    ++m_syncDepth;
}

void Object::unsync() {
    OpaqueMPCriticalRegionID* region = m_monitor.load(std::memory_order_acquire);
    // A call from a thread that does not hold the monitor, or made before any sync, is ignored
    // instead of leaving a region it does not own.
    if (region == nullptr || !region->ownedByCurrentThread())
        return;
    --m_syncDepth;
    LeaveCriticalSection(&region);
}

void Object::wait(long ms) {
    OpaqueMPCriticalRegionID* region = m_monitor.load(std::memory_order_acquire);
    if (region == nullptr || !region->ownedByCurrentThread())
        return;

    OpaqueMPSemaphoreID* semaphore = m_semaphore.load(std::memory_order_acquire);
    if (semaphore == nullptr) {
        CreationGuard guard;
        semaphore = m_semaphore.load(std::memory_order_relaxed);
        if (semaphore == nullptr) {
            semaphore = CreateSemaphore(1, 0);
            m_semaphore.store(semaphore, std::memory_order_release);
        }
    }

    // Copied first because each unsync lowers m_syncDepth; a depth of 2 leaves twice, waits, then
    // enters twice, back to 2.
    int depth = m_syncDepth;
    for (int i = 0; i < depth; ++i)
        unsync();
    // A negative limit is passed as 0.
    WaitForSingleObject(semaphore, ms < 0 ? 0 : (unsigned long)ms);
    for (int i = 0; i < depth; ++i)
        sync();
}

void Object::wait() {
    wait(long(kWaitForever));
}

void Object::notify() {
    SignalSemaphore(m_semaphore.load(std::memory_order_acquire));
}

void Object::notifyAll() {
    // With one semaphore holding one signal, notifyAll wakes no more waiters than notify.
    notify();
}

String Object::toString() const {
    return String("lang.Object");
}

bool Object::isName(char const* name, char const* className) {
    // A null name never matches.
    return name != nullptr && std::strcmp(name, className) == 0;
}

bool Object::typeof(char const* name) const {
    return isName(name, "Object");
}

} // namespace lang
