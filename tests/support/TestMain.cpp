#include "tests/support/HangWatchdog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <thread>

namespace {

// Arms the watchdog for each test, so that a hang ends with the stacks of the process. Tests
// reach it as HangWatchdog::forTests(), to tell it of the programs they start.
class WatchEachTest : public ::testing::EmptyTestEventListener {
public:
    explicit WatchEachTest(std::chrono::milliseconds limit) : m_limit(limit) {
        tess_test::HangWatchdog::setForTests(&m_dog);
    }

    void OnTestStart(::testing::TestInfo const& test) override {
        m_dog.arm(std::string("the test ") + test.test_suite_name() + "." + test.name(), m_limit);
    }
    void OnTestEnd(::testing::TestInfo const&) override { m_dog.disarm(); }

private:
    std::chrono::milliseconds m_limit;
    tess_test::HangWatchdog m_dog;
};

// Ends the test at a fatal failure inside a helper, as at one in the test's own body: a helper's
// ASSERT returns only from the helper, and the test would go on from a state that was never
// reached (one slow cut read as the faults of every check after it). Only on the thread that
// runs the test: elsewhere an exception would end the process instead of the test.
class StopAtFatalFailure : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(::testing::TestInfo const&) override {
        m_testThread = std::this_thread::get_id();
    }
    void OnTestPartResult(::testing::TestPartResult const& result) override {
        if (result.fatally_failed() && std::this_thread::get_id() == m_testThread &&
            std::uncaught_exceptions() == 0)
            throw ::testing::AssertionException(result);
    }

private:
    std::thread::id m_testThread;
};

} // namespace

// Tests run headless: SDL uses its dummy video and audio drivers unless a test says otherwise.
int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    auto const limit = tess_test::HangWatchdog::limitFromEnvironment();
    if (limit.count() > 0)
        ::testing::UnitTest::GetInstance()->listeners().Append(new WatchEachTest(limit));
    // Last, so that the listeners before it, the printer among them, see the failure first.
    ::testing::UnitTest::GetInstance()->listeners().Append(new StopAtFatalFailure);
    return RUN_ALL_TESTS();
}
