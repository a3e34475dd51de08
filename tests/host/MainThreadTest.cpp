#include "host/MainThread.h"

#include "host/MainQueue.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Main-thread-only work checks its thread in debug builds (the sanitizer presets among them);
// the optimised build compiles the check out, so there is nothing to see there.
#ifndef NDEBUG
TEST(MainThreadDeathTest, ServingTheQueueOffTheMainThreadStopsADebugBuild) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(std::thread([] { host::MainQueue::instance().serve(); }).join(),
                 "main thread only");
}
#endif

} // namespace
