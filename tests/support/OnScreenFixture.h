#pragma once

// What the in-process on-screen tests share: a fixture that runs its tests only on the virtual X
// server of tests/support/onscreen.sh, around a fresh main queue and event loop, and xdotool
// driven while that loop runs.

#include "host/EventLoop.h"
#include "host/MainQueue.h"
#include "tests/support/LoopPump.h"
#include "tests/support/ScreenCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tess_test {

// xdotool, with the loop running meanwhile; tried again when the server was busy.
inline bool xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    for (int attempt = 0; attempt < 3; ++attempt)
        if (runProgram(args, pump) == 0)
            return true;
    return false;
}

// Skips its tests where there is no virtual screen (TESS_SCREEN_DIR unset). A test starts with
// the main queue open and no quit asked, and ends with what is left on the queue served and the
// quit cleared. A fixture's own SetUp calls this one first and returns when IsSkipped().
class OnScreenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("TESS_SCREEN_DIR") == nullptr)
            GTEST_SKIP() << "runs under tests/support/onscreen.sh";
        host::MainQueue::instance().reopen();
        host::EventLoop::resetQuit();
    }
    void TearDown() override {
        host::MainQueue::instance().serve();
        host::EventLoop::resetQuit();
    }
};

} // namespace tess_test
