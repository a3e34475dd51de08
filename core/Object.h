#pragma once

#include "core/HostThreading.h"

#include <atomic>
#include <cstdint>

namespace lang {

class String;
class Object;

// The operations shared by every object and every interface that objects implement.
// Interfaces derive from it virtually, so that a class that is an Object and, say, a
// Runnable answers both through the one Object implementation.
class ObjectI {
public:
    virtual int addRef() = 0;
    virtual int release() = 0;
    virtual void sync() = 0;
    virtual void unsync() = 0;
    virtual int hashValue() const = 0;
    virtual bool equals(Object& other) const = 0;
    virtual String toString() const = 0;
    virtual void wait() = 0;
    virtual void wait(long ms) = 0;
    virtual void notify() = 0;
    virtual void notifyAll() = 0;

protected:
    ~ObjectI() = default;
};

// Base of every shared object: an intrusive reference count and, made on first use, a
// recursive monitor and a one-signal semaphore.
//
// Ownership: a new object belongs to its creator with one reference; `release` destroys it
// when the count reaches 0. Containers add references of their own; TRelease and Lock tie a
// reference or the monitor to a scope.
//
// Threads: addRef, release, sync, unsync, wait and notify may be called on any thread. The
// monitor is recursive; the sync depth is touched only by the thread that holds the monitor.
// The monitor and semaphore are made once, under a global region, whichever thread asks first.
class Object : public virtual ObjectI {
public:
    Object() = default;
    // A copy is a new object: count 1, no monitor or semaphore of its own.
    Object(Object const&) : Object() {}
    Object& operator=(Object const&) { return *this; }
    virtual ~Object();

    int addRef() override;
    int release() override;

    void sync() override;
    void unsync() override;
    // Leaves the monitor completely, waits for a notify up to ms milliseconds (2147483647: no
    // limit), then holds the monitor again as deeply as before. Only the thread that holds
    // the monitor may wait; for any other thread the call returns at once.
    void wait(long ms) override;
    void wait() override;
    // Signals the semaphore once. Before the object's first wait there is no semaphore and
    // the signal is lost; afterwards at most one signal stays pending for the next wait.
    void notify() override;
    void notifyAll() override;

    int hashValue() const override { return 0; }
    bool equals(Object& other) const override { return this == &other; }
    String toString() const override;

    virtual bool typeof(char const* name) const;
    virtual char const* classname() const { return "Object"; }

    // The count, for tests and assertions.
    int refCount() const { return m_refCount.load(); }

protected:
    // True when name is the class name given; the typeof of every class starts with it.
    static bool isName(char const* name, char const* className);
    // True when name is the type() of one of the interfaces given (none: false).
    template <class... Interfaces>
    static bool isInterfaceName([[maybe_unused]] char const* name) {
        return (isName(name, Interfaces::type()) || ...);
    }

private:
    OpaqueMPCriticalRegionID* monitor();

    std::atomic<int32_t> m_refCount{1};
    std::atomic<OpaqueMPCriticalRegionID*> m_monitor{nullptr};
    std::atomic<OpaqueMPSemaphoreID*> m_semaphore{nullptr};
    int32_t m_syncDepth = 0;
};

} // namespace lang
