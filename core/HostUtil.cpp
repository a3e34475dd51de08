/*
 * Builds Windows-style message boxes, sleeps and the resources path on the host layer. MessageBox
 * packs its arguments into MessageBoxParams and shows the alert on the main thread, directly or
 * through CallFromMainTask, falling back to host::Alert::report when that call is refused. A sleep
 * on the main thread runs the event loop, through the test runner when one is set, so main-thread
 * work keeps being served; other threads sleep plainly.
 */
#include "core/HostUtil.h"

#include "core/HostThreading.h"
#include "core/System.h"
#include "core/Thread.h"
#include "host/Alert.h"
#include "host/EventLoop.h"
#include "host/MainThread.h"
#include "host/ResourcesFolder.h"
#include "host/Windows1252.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

struct MessageBoxParams {
    char const* text;
    char const* caption;
    unsigned long type;
    // The id of the chosen button, filled by SafeMessageBox.
    int answer;
};

std::atomic<EventLoopRunner> s_runner{nullptr};

void runEventLoop(int64_t ms) {
    EventLoopRunner runner = s_runner.load();
    if (runner)
        runner(ms);
    else
        host::EventLoop::runFor(ms);
}

std::string utf8Of(char const* text) {
    return text ? host::Windows1252::toUtf8(text, std::strlen(text)) : std::string();
}

host::Alert::Request alertFor(MessageBoxParams const& p) {
    host::Alert::Request request;
    request.title = utf8Of(p.caption);
    request.message = utf8Of(p.text);
    switch (p.type) {
    case MB_OKCANCEL:
        // OK and Yes answer 1; Cancel and No answer 2.
        request.buttons = {{"OK", 1, true, false}, {"Cancel", 2, false, true}};
        break;
    case MB_YESNO:
        request.buttons = {{"Yes", 1, true, false}, {"No", 2, false, true}};
        break;
    default:
        request.buttons = {{"OK", 1, true, false}};
        break;
    }
    return request;
}

} // namespace

void* SafeMessageBox(void* params) {
    auto* p = static_cast<MessageBoxParams*>(params);
    p->answer = host::Alert::show(alertFor(*p));
    // Answers its argument, which is never null, so a null result from CallFromMainTask can only
    // mean the call was refused.
    return p;
}

int MessageBox(void* owner, char const* text, char const* caption, unsigned long type) {
    MessageBoxParams params{text, caption, type, 0};
    bool shown;
    if (host::MainThread::isCurrent())
        shown = SafeMessageBox(&params) != nullptr;
    else
        shown = CallFromMainTask(SafeMessageBox, &params) != nullptr;
    if (!shown) // the event loop has ended: nobody will show it
        params.answer = host::Alert::report(alertFor(params));
    // Yes becomes IDYES; every other answer passes through as its button id.
    if (type == MB_YESNO && params.answer == 1)
        return IDYES;
    return params.answer;
}

int MessageBox(void* owner, lang::String const& text, char const* caption, unsigned long type) {
    return MessageBox(owner, static_cast<char const*>(text), caption, type);
}

void Sleep(long ms) {
    if (ms <= 0)
        return;
    if (host::MainThread::isCurrent())
        runEventLoop(ms);
    else
        lang::Thread::sleep(ms);
}

void SleepWithEvents(double seconds) {
    // Example: 0.0015 seconds floors to 1 ms; NaN and anything under 1 ms return at once.
    double ms = std::floor(seconds * 1000.0);
    // Readings of the 32-bit clock compare right within 2^31 milliseconds.
    if (!(ms > 0))
        return;
    int32_t wait = ms >= 2147483647.0 ? INT32_MAX : int32_t(ms);
    int32_t start = lang::System::currentTimeMillis();
    for (;;) {
        // The time left is recomputed from the start reading on each pass, so a shorter run of the
        // loop or sleep is followed by another.
        int32_t left = wait - timeElapsed(start, lang::System::currentTimeMillis());
        if (left <= 0)
            return;
        if (host::MainThread::isCurrent())
            runEventLoop(left);
        else
            lang::Thread::sleep(left);
    }
}

void PostQuitMessage(long code) {
    host::EventLoop::quit();
}

void OutputDebugString(char const* text) {
    if (text != nullptr)
        std::fputs(text, stderr);
}

char* GetResourcesPath(char* out, int size, CFURLPathStyle style) {
    if (out == nullptr || size <= 0)
        return out;
    std::string path = host::ResourcesFolder::path();
    // A path cut short would name another folder.
    if (path.size() + 1 > size_t(size))
        path.clear();
    std::memcpy(out, path.c_str(), path.size() + 1);
    return out;
}

void SetEventLoopRunnerForTesting(EventLoopRunner runner) {
    s_runner.store(runner);
}
