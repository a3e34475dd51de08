/*
 * Checks that sprite::ReportedWork::run returns whether the work finished, and that when the work
 * throws a lang::Exception pointer or a std::exception it writes one line to standard error with
 * the work's name and the message.
 */
#include "sprite/ReportedWork.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

struct Case {
    char const* name;
    std::function<void()> work;
    bool ran;
    std::string told; // what standard error reads afterwards
};

TEST(ReportedWork, AFailureIsToldOnceWithWhatFailedAndOnlyThatWorkIsLost) {
    Case const cases[] = {
        {"nothing thrown", [] {}, true, ""},
        {"lang::Exception*", [] { throw new lang::Exception("no such pack"); }, false,
         "Tessaloon: a frame failed: no such pack\n"},
        {"std::exception", [] { throw std::runtime_error("out of room"); }, false,
         "Tessaloon: a frame failed: out of room\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Capturing around each run alone ties the text to its own case.
        testing::internal::CaptureStderr();
        bool const ran = sprite::ReportedWork::run("a frame", c.work);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.told);
        EXPECT_EQ(ran, c.ran);
    }
}

} // namespace
