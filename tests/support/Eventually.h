#pragma once

#include <chrono>
#include <thread>

namespace tess_test {

// Asks pred until it answers true or a few seconds of real time have passed; answers its last
// word. For states that another thread reaches with no signal to wait on (a count dropped just
// after the signal, an item queued by a thread that then blocks).
template <class Pred>
bool eventually(Pred pred) {
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline)
            return pred();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace tess_test
