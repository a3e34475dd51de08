#pragma once

#include "host/EventLoop.h"

#include <functional>

namespace tess_test {

// Runs the main thread's event loop for a moment.
inline void pump() {
    host::EventLoop::runFor(5);
}

// Runs the loop until done() answers true; answers true. There is no bound of its own: work
// that a sanitized build on a busy machine makes slow takes the time it needs, and a lost event
// ends the test by the hang watchdog, with the stacks of its threads.
inline bool pumpUntil(std::function<bool()> const& done) {
    while (!done())
        pump();
    return true;
}

} // namespace tess_test
