#pragma once

#include "core/Object.h"

#include <cstdint>

namespace sprite {

// The time that the render loop paces its frames by: 64-bit monotonic milliseconds and a
// sleep. This one is the system's (host::Clock and lang::Thread::sleep); a test installs one
// that moves only when told.
//
// Threads: now and sleep may be called on any thread.
class FrameClock : public lang::Object {
public:
    virtual int64_t now();
    // Delays the calling thread; nothing for ms <= 0.
    virtual void sleep(int64_t ms);

    // The shared system clock (never released).
    static FrameClock& standard();

    bool typeof(char const* name) const override {
        return isName(name, "FrameClock") || Object::typeof(name);
    }
    char const* classname() const override { return "FrameClock"; }
};

} // namespace sprite
