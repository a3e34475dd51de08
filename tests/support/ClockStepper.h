#pragma once

#include "host/TestClock.h"
#include "tests/support/Gate.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace tess_test {

// Steps a test clock from a thread of its own while the test's threads wait on it. Before each
// step it waits (bounded, in real time) until `waiters` threads are parked on the clock having
// seen its present reading, so that every step finds the waits of the test parked and none is
// taken by a thread still busy with the one before.
//
// When the steps are done it stays on watch: should the test still hang on the clock when it
// finishes, or after a while (a wait that ought to have ended parked instead), it moves the
// clock on until the test is free, so that the test fails instead of hanging.
class ClockStepper {
public:
    ClockStepper(host::TestClock& clock, std::vector<int64_t> steps, int waiters = 1)
        : m_clock(clock), m_thread([this, steps = std::move(steps), waiters] {
              for (int64_t step : steps) {
                  if (!m_clock.awaitWaiters(waiters))
                      m_ok = false;
                  m_clock.advance(step);
              }
              while (!m_finished.pass(std::chrono::seconds(10))) {
                  m_ok = false;
                  m_clock.advance(kRescueMs);
              }
          }) {}
    ~ClockStepper() { finish(); }
    ClockStepper(ClockStepper const&) = delete;
    ClockStepper& operator=(ClockStepper const&) = delete;

    // Call once the test's waits have returned: ends the watch and answers whether every step
    // found its waiters and the test never needed rescuing.
    bool finish() {
        m_finished.open();
        if (m_thread.joinable())
            m_thread.join();
        return m_ok;
    }

private:
    static constexpr int64_t kRescueMs = int64_t(24) * 3600 * 1000;

    host::TestClock& m_clock;
    Gate m_finished;
    std::atomic<bool> m_ok{true};
    std::thread m_thread;
};

} // namespace tess_test
