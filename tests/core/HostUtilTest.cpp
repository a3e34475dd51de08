#include "core/HostUtil.h"

#include "core/HostThreading.h"
#include "host/Alert.h"
#include "host/EventLoop.h"
#include "host/MainQueue.h"
#include "host/MainThread.h"
#include "host/Semaphore.h"
#include "host/TestClock.h"

#include "tests/support/ClockStepper.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Request = host::Alert::Request;

// Answers alerts by pressing the button at `press` and keeps what it was shown.
class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::Alert::setStandInForTesting([this](Request const& r) {
            shown.push_back(r);
            onMainThread = host::MainThread::isCurrent();
            // at() makes a press index past the shown buttons throw instead of reading out of
            // range.
            return r.buttons.at(press).answer;
        });
    }
    void TearDown() override { host::Alert::setStandInForTesting({}); }

    std::vector<std::string> buttonTexts() const {
        std::vector<std::string> texts;
        for (auto const& b : shown.back().buttons)
            texts.push_back(b.text);
        return texts;
    }

    size_t press = 0;
    std::vector<Request> shown;
    bool onMainThread = false;
};

} // namespace

TEST_F(MessageBoxTest, AnswersByTypeAndButton) {
    struct Case {
        unsigned long type;
        size_t press;
        int answer;
        std::vector<std::string> buttons;
    };
    // Each case gives the type, the button pressed, the expected result and the button texts. OK
    // and Yes answer 1 and 6, and Cancel and No both answer 2. Type 7 gets the same single OK
    // button as MB_OK.
    Case const cases[] = {
        {MB_OK, 0, 1, {"OK"}},
        {7, 0, 1, {"OK"}},
        {MB_OKCANCEL, 0, 1, {"OK", "Cancel"}},
        {MB_OKCANCEL, 1, 2, {"OK", "Cancel"}},
        {MB_YESNO, 0, 6, {"Yes", "No"}},
        {MB_YESNO, 1, 2, {"Yes", "No"}},
    };
    for (Case const& c : cases) {
        press = c.press;
        EXPECT_EQ(MessageBox(nullptr, "text", "caption", c.type), c.answer) << "type " << c.type;
        EXPECT_EQ(buttonTexts(), c.buttons) << "type " << c.type;
        EXPECT_TRUE(shown.back().buttons[0].isDefault);
    }
}

TEST_F(MessageBoxTest, TheCaptionIsTheTitleAndTextsReachTheHostAsUtf8) {
    MessageBox(nullptr, lang::String("Caf\xE9 \x80"),
               "Tessaloon \x93"
               "Error\x94",
               MB_OK);
    ASSERT_EQ(shown.size(), 1u);
    // Non-ASCII bytes in the caption and the text are converted, so each one becomes a multi-byte
    // UTF-8 sequence in the request. Null text and a null caption become empty strings.
    EXPECT_EQ(shown[0].title, "Tessaloon \xE2\x80\x9C"
                              "Error\xE2\x80\x9D");
    EXPECT_EQ(shown[0].message, "Caf\xC3\xA9 \xE2\x82\xAC");
    MessageBox(nullptr, static_cast<char const*>(nullptr), nullptr, MB_OK);
    EXPECT_EQ(shown[1].title, "");
    EXPECT_EQ(shown[1].message, "");
}

TEST_F(MessageBoxTest, AWorkersAlertRunsOnTheMainThreadWhileTheWorkerWaits) {
    press = 0;
    host::Semaphore done(1, 0);
    int answer = 0;
    std::thread worker([&] {
        answer = MessageBox(nullptr, "Sure?", "Question", MB_YESNO);
        done.signal();
    });
    ASSERT_TRUE(done.wait(10000)); // the main thread serves the call while it waits
    worker.join();
    EXPECT_EQ(answer, IDYES);
    EXPECT_TRUE(onMainThread);
}

TEST_F(MessageBoxTest, AfterTheEventLoopHasEndedAWorkerGetsTheDefaultOnStandardError) {
    host::MainQueue::instance().close();
    testing::internal::CaptureStderr();
    int answer = 0;
    std::thread worker([&] { answer = MessageBox(nullptr, "Saved.", "Note", MB_YESNO); });
    worker.join();
    std::string err = testing::internal::GetCapturedStderr();
    host::MainQueue::instance().reopen();
    EXPECT_EQ(answer, IDYES);
    EXPECT_TRUE(shown.empty());
    EXPECT_NE(err.find("Note: Saved."), std::string::npos);
}

TEST(MessageBoxHeadless, WithoutADisplayTheTextGoesToStandardErrorAndTheDefaultAnswers) {
    testing::internal::CaptureStderr();
    int ok = MessageBox(nullptr, "Please run this game later.", "Tessaloon", MB_OKCANCEL);
    int yes = MessageBox(nullptr, "Again?", "Tessaloon", MB_YESNO);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok, IDOK);
    EXPECT_EQ(yes, IDYES);
    EXPECT_NE(err.find("Please run this game later."), std::string::npos);
}

namespace {

// A program clock that moves only when the stand-in event loop runs: each run advances it by
// `step` milliseconds at most (an event loop may come back early).
std::unique_ptr<host::TestClock> s_clock;
int64_t s_step = 0;
std::vector<int64_t> s_runs;

void fakeLoop(int64_t ms) {
    s_runs.push_back(ms);
    // Moving the clock by less than was asked stands for a loop that returns early. The caller
    // then runs it again for the time that is left.
    s_clock->advance(std::min(ms, s_step));
}

class SleepTest : public ::testing::Test {
protected:
    void SetUp() override {
        s_runs.clear();
        SetEventLoopRunnerForTesting(fakeLoop);
    }
    void TearDown() override {
        SetEventLoopRunnerForTesting(nullptr);
        s_clock.reset();
    }
    // Starts the clock at `start`; a worker's sleep moves it (no loop runs there).
    static void startClock(int64_t start) {
        // Destroying the old clock before making the new one keeps two test clocks from existing
        // at once. A plain assignment would build the new one first.
        s_clock.reset();
        s_clock = std::make_unique<host::TestClock>(start, host::TestClock::Sleeps::Advance);
    }
};

} // namespace

TEST_F(SleepTest, SleepWithEventsRunsTheLoopForTheTimeThatIsLeft) {
    struct Case {
        char const* name;
        int64_t start;
        int64_t step;
        double seconds;
        std::vector<int64_t> runs;
    };
    // Trace for start 1000, step 600, 2 s: runs of 2000, 1400, 800 and 200, because each run moves
    // the clock 600 and the last moves it only 200. 0.0159 s is 15.9 ms, cut to 15. The wrap case
    // starts 256 ms below 2^32 and still counts down correctly. Zero, negative and NaN run
    // nothing.
    Case const cases[] = {
        {"one run", 1000, 5000, 2.0, {2000}},
        {"loop coming back early", 1000, 600, 2.0, {2000, 1400, 800, 200}},
        {"fractions truncated to whole milliseconds", 0, 5000, 0.0159, {15}},
        {"across the 32-bit wrap of the clock", 0xFFFFFF00LL, 300, 1.0, {1000, 700, 400, 100}},
        {"zero", 5, 5000, 0.0, {}},
        {"negative", 5, 5000, -3.0, {}},
        {"not a number", 5, 5000, std::nan(""), {}},
    };
    for (Case const& c : cases) {
        s_runs.clear();
        startClock(c.start);
        s_step = c.step;
        SleepWithEvents(c.seconds);
        EXPECT_EQ(s_runs, c.runs) << c.name;
    }
}

TEST_F(SleepTest, SleepRunsTheLoopOnTheMainThreadOnly) {
    startClock(0);
    s_step = 1000;
    Sleep(250);
    Sleep(0);
    Sleep(-5);
    EXPECT_EQ(s_runs, (std::vector<int64_t>{250}));
    std::thread worker([] { Sleep(7); }); // a plain delay: no loop off the main thread
    worker.join();
    EXPECT_EQ(s_runs.size(), 1u);
    // The clock reads 250 from the loop plus 7 from the worker's sleep, which the Advance mode
    // adds to the clock.
    EXPECT_EQ(s_clock->now(), 257);
}

TEST(SleepWithEventsLoop, TimersAndQueuedCallsKeepRunningWhileItWaits) {
    host::TestClock clock;
    int ticks = 0;
    bool served = false;
    int timer = host::EventLoop::addTimer(10, [&] { ++ticks; });
    host::MainQueue::instance().post(nullptr, [&] { served = true; });
    // Five steps of 10 ms bring the clock to the 50 ms that 0.05 s asks for.
    tess_test::ClockStepper stepper(clock, {10, 10, 10, 10, 10});
    SleepWithEvents(0.05);
    EXPECT_TRUE(stepper.finish());
    host::EventLoop::removeTimer(timer);
    EXPECT_EQ(clock.now(), 50);
    EXPECT_EQ(ticks, 4); // due at 10, 20, 30 and 40; the wait ends at 50
    EXPECT_TRUE(served);
}

TEST(PostQuitMessage, EndsTheApplicationLoop) {
    host::EventLoop::resetQuit();
    PostQuitMessage(3);
    EXPECT_TRUE(host::EventLoop::quitRequested());
    host::EventLoop::runApplication(); // returns at once
    // Restores an open queue and no pending quit for the tests that follow.
    host::MainQueue::instance().reopen();
    host::EventLoop::resetQuit();
}

TEST(OutputDebugString, WritesTheTextUnchanged) {
    testing::internal::CaptureStderr();
    OutputDebugString("Too many points");
    OutputDebugString(nullptr);
    // Only the text is written, with no line end added, and null writes nothing.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Too many points");
}

TEST(GetResourcesPath, AnswersTheFolderOrNothingWhenItDoesNotFit) {
    ScopedEnv folder("TESSALOON_RESOURCES", "/opt/tess/");
    char out[64];
    // The trailing slash is dropped, leaving 9 characters, which need 10 bytes with the
    // terminator. A 9-byte buffer is too small and gives an empty string, while 10 bytes fit
    // exactly.
    EXPECT_STREQ(GetResourcesPath(out, sizeof out, kCFURLPOSIXPathStyle), "/opt/tess");
    char small[9];
    EXPECT_STREQ(GetResourcesPath(small, sizeof small, kCFURLPOSIXPathStyle), "");
    char exact[10];
    EXPECT_STREQ(GetResourcesPath(exact, sizeof exact, kCFURLPOSIXPathStyle), "/opt/tess");
}
