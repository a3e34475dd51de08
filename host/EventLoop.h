#pragma once

#include <cstdint>
#include <functional>

namespace host {

// The main thread's event loop on SDL's event subsystem. Every pass serves the main queue
// first, then runs due timers, then waits for host events until the next timer or deadline.
// Loops may nest (a handler may run one); all of them serve the same queue. Times are
// host::Clock milliseconds, so a test clock steps the timers and the runs.
//
// Threads: everything here runs on the main thread except `quit`, which any thread may call.
class EventLoop {
public:
    // Runs until quit(); then the main queue is closed, so that later main-thread calls are
    // refused instead of waiting for a loop that will not run again.
    static void runApplication();
    // Runs for ms milliseconds, whatever quit() says (the waits of Sleep and SleepWithEvents).
    static void runFor(int64_t ms);
    static void quit();
    static bool quitRequested();
    // Clears a finished application loop's quit request (tests that run it again).
    static void resetQuit();

    // Runs fn on the main thread every intervalMs from now on; answers an id for removeTimer.
    static int addTimer(int64_t intervalMs, std::function<void()> fn);
    static void removeTimer(int id);

    // Runs fn on the main thread at the end of every pass, before the loop waits for host
    // events (windows copy what was drawn meanwhile to the screen); answers an id.
    static int addIdleHandler(std::function<void()> fn);
    static void removeIdleHandler(int id);
};

} // namespace host
