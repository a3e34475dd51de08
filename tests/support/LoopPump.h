#pragma once

#include "host/EventLoop.h"

#include <chrono>
#include <functional>

namespace tess_test {

// Runs the main thread's event loop for a moment.
inline void pump() {
    host::EventLoop::runFor(5);
}

// Runs the loop until done() answers true or the bound has passed; answers done()'s word. The
// bound only keeps a lost event from hanging the suite: a virtual X server under a sanitizer on
// a busy machine can take seconds to show a drawing, so it is generous.
inline bool pumpUntil(std::function<bool()> const& done) {
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        pump();
    }
    return true;
}

} // namespace tess_test
