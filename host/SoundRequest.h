#pragma once

#include "host/Semaphore.h"

#include <functional>

namespace host {

// A sound command that another thread hands to the main thread: the main thread performs it,
// then signals the poster's semaphore and lets go of what the request holds. A request that
// never runs (its target went away, or the loop has ended) still signals and lets go.
//
// Threads: post on any thread; carryOut and drop on the main thread, or, for a request that
// the queue refuses, at once on the poster's.
class SoundRequest {
public:
    // Queues the request on the main queue for `target` (purged with it). Answers false when
    // the queue refused it; it has then been dropped already.
    static bool post(void const* target, Semaphore* semaphore, std::function<void()> perform,
                     std::function<void()> release);
    // What the main thread does with a request: perform, signal (when there is a semaphore),
    // release.
    static void carryOut(Semaphore* semaphore, std::function<void()> const& perform,
                         std::function<void()> const& release);
    // Signal and release without performing.
    static void drop(Semaphore* semaphore, std::function<void()> const& release);
};

} // namespace host
