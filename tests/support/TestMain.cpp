#include "tests/support/HangWatchdog.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Arms the watchdog for each test, so that a hang ends with the stacks of the process.
class WatchEachTest : public ::testing::EmptyTestEventListener {
public:
    explicit WatchEachTest(std::chrono::milliseconds limit) : m_limit(limit) {}

    void OnTestStart(::testing::TestInfo const& test) override {
        m_dog.arm(std::string("the test ") + test.test_suite_name() + "." + test.name(), m_limit);
    }
    void OnTestEnd(::testing::TestInfo const&) override { m_dog.disarm(); }

private:
    std::chrono::milliseconds m_limit;
    tess_test::HangWatchdog m_dog;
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
    return RUN_ALL_TESTS();
}
