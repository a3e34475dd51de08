#pragma once

#include "host/EventLoop.h"

#include <chrono>
#include <functional>

namespace tess_test {

// Runs the main thread's event loop for a moment.
inline void pump() {
    host::EventLoop::runFor(5);
}

// Runs the loop until done() answers true or a few seconds have passed; answers done()'s word.
inline bool pumpUntil(std::function<bool()> const& done) {
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        pump();
    }
    return true;
}

} // namespace tess_test
