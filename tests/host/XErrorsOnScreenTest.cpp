// The X error handler that goes in as SDL's video starts, on a virtual X server (run by the test
// program's ".onscreen" CTest test).

#include "host/SdlVideo.h"

#include <gtest/gtest.h>

// After GoogleTest, whose names X11's macros would replace.
#include <SDL.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <thread>

namespace {

void sendTo(Display* display, Window window, long eventMask) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    XSendEvent(display, window, False, eventMask, &e);
}

// A window made and destroyed on `display`, gone once this returns.
Window goneWindow(Display* display) {
    Window const gone =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(display, gone);
    XSync(display, False);
    return gone;
}

struct ErrorCase {
    char const* name;
    // Video has ended when the refusal is read, as when SDL closes its connections.
    bool videoEnded;
    void (*request)(Display*, Window gone);
    int exitCode;
    char const* message; // what Xlib's default handler writes as it ends the process
};

// In a process of its own: starts video, makes the request that the server refuses, reads the
// refusal, and ends with 0 if the process is still there.
[[noreturn]] void refuse(ErrorCase const& c) {
    if (!host::startSdlVideo())
        std::_Exit(2);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        std::_Exit(3);
    Window const gone = goneWindow(display);
    if (c.videoEnded)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    c.request(display, gone);
    XSync(display, False);
    std::_Exit(0);
}

// Only a send to a window that has gone is let through; other errors, of a send or of any other
// request about a gone window, still reach Xlib's default handler, which ends the process.
TEST(XErrorsOnScreen, OnlyASendToAGoneWindowIsLetThrough) {
    if (std::getenv("TESS_SCREEN_DIR") == nullptr)
        GTEST_SKIP() << "runs under tests/support/onscreen.sh";
    // Each case starts its own process, whose video and handlers start afresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ErrorCase const cases[] = {
        {"a send to a gone window", false, [](Display* d, Window w) { sendTo(d, w, NoEventMask); },
         0, ""},
        {"a send to a gone window once video has ended", true,
         [](Display* d, Window w) { sendTo(d, w, NoEventMask); }, 0, ""},
        {"a send with a mask the server refuses", false,
         [](Display* d, Window) { sendTo(d, DefaultRootWindow(d), 1L << 30); }, 1,
         "BadValue.*\n.*X_SendEvent"},
        {"a map of a gone window", false, [](Display* d, Window w) { XMapWindow(d, w); }, 1,
         "BadWindow.*\n.*X_MapWindow"},
        {"a map of a gone window once video has ended", true,
         [](Display* d, Window w) { XMapWindow(d, w); }, 1, "BadWindow.*\n.*X_MapWindow"},
    };
    for (ErrorCase const& c : cases)
        EXPECT_EXIT(refuse(c), ::testing::ExitedWithCode(c.exitCode), c.message) << c.name;
}

// In a process of its own, before video starts: another thread opens a display of its own and
// sends to a window that has gone. Ends with 0 if the process is still there.
[[noreturn]] void sendFromAnotherThreadBeforeVideo() {
    int status = 3;
    std::thread other([&status] {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return;
        sendTo(display, goneWindow(display), NoEventMask);
        XSync(display, False);
        XCloseDisplay(display);
        status = 0;
    });
    other.join();
    std::_Exit(status);
}

// Xlib puts its default handler in when a display opens and finds none set, with no lock: a
// display opened on another thread as the handler went in at the first video start could put
// the default back over it, and the refused wake-ups of every later window ended the process.
TEST(XErrorsOnScreen, ASendToAGoneWindowIsLetThroughBeforeVideoStartsOnAnyThread) {
    if (std::getenv("TESS_SCREEN_DIR") == nullptr)
        GTEST_SKIP() << "runs under tests/support/onscreen.sh";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(sendFromAnotherThreadBeforeVideo(), ::testing::ExitedWithCode(0), "");
}

} // namespace
