#pragma once

#include "core/Object.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace sprite {

// The time that the render loop paces its frames by: 64-bit monotonic milliseconds, a sleep
// and a wait that something else may end early. This one is the system's (host::Clock, which
// a test may replace by a host::TestClock); a test may also install one of its own that moves
// only when told, and then overrides all three.
//
// Threads: now, sleep and waitUntil may be called on any thread.
class FrameClock : public lang::Object {
public:
    virtual int64_t now();
    // Delays the calling thread; nothing for ms <= 0.
    virtual void sleep(int64_t ms);
    // Waits on cv, whose mutex `lock` holds, until ready() answers true or the clock reads
    // deadline; answers ready()'s last word. ready() is asked under the lock; whoever makes it
    // true notifies cv afterwards.
    virtual bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                           int64_t deadline, std::function<bool()> const& ready);

    // The shared system clock (never released).
    static FrameClock& standard();

    bool typeof(char const* name) const override {
        return isName(name, "FrameClock") || Object::typeof(name);
    }
    char const* classname() const override { return "FrameClock"; }
};

} // namespace sprite
