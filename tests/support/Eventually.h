#pragma once

#include <chrono>
#include <thread>

namespace tess_test {

// Asks pred until it answers true; answers true. For states that another thread reaches with no
// signal to wait on (a count dropped just after the signal, an item queued by a thread that
// then blocks). There is no bound of its own: a state never reached ends the test by the hang
// watchdog, with the stacks of its threads, and slow work is never taken for a fault.
template <class Pred>
bool eventually(Pred pred) {
    while (!pred())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

} // namespace tess_test
