// The X error handler that SDL's video start installs, on a virtual X server (run by the test
// program's ".onscreen" CTest test).

#include "host/SdlVideo.h"

#include <gtest/gtest.h>

// After GoogleTest, whose names X11's macros would replace.
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstdlib>
#include <vector>

namespace {

struct SeenError {
    int request;
    int error;
};

// The errors that reached the handler in place before video started.
std::vector<SeenError> s_passedOn;

int recordError(Display*, XErrorEvent* error) {
    s_passedOn.push_back(SeenError{error->request_code, error->error_code});
    return 0;
}

// Ends SDL's video however many times it was started, so that the next start connects anew.
void quitVideo() {
    while (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void sendTo(Display* display, Window window, long eventMask) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    XSendEvent(display, window, False, eventMask, &e);
}

// SDL's video started anew while `handler` was the process's X error handler; when it goes,
// video and the handler are as the other tests of this program found them.
struct VideoStartedAfter {
    explicit VideoStartedAfter(XErrorHandler handler) {
        quitVideo();
        before = XSetErrorHandler(handler);
        started = host::startSdlVideo();
    }
    ~VideoStartedAfter() {
        quitVideo();
        XSetErrorHandler(before);
        if (wasStarted)
            host::startSdlVideo();
    }

    bool const wasStarted = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    XErrorHandler before = nullptr;
    bool started = false;
};

struct ErrorCase {
    char const* name;
    void (*request)(Display*, Window gone);
    int requestCode;
    int errorCode;
    bool passedOn;
};

// Only the refused send to a window that has gone is let through; other errors, of a send or
// of any request about a gone window, still reach the handler that was there before.
TEST(XErrorsOnScreen, OnlyASendToAGoneWindowIsIgnored) {
    if (std::getenv("TESS_SCREEN_DIR") == nullptr)
        GTEST_SKIP() << "runs under tests/support/onscreen.sh";
    VideoStartedAfter restart(recordError);
    ASSERT_TRUE(restart.started) << SDL_GetError();
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    Window const gone =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(display, gone);
    XSync(display, False);

    ErrorCase const cases[] = {
        {"a send to a gone window", [](Display* d, Window w) { sendTo(d, w, NoEventMask); },
         X_SendEvent, BadWindow, false},
        {"a send with a mask the server refuses",
         [](Display* d, Window) { sendTo(d, DefaultRootWindow(d), 1L << 30); }, X_SendEvent,
         BadValue, true},
        {"a map of a gone window", [](Display* d, Window w) { XMapWindow(d, w); }, X_MapWindow,
         BadWindow, true},
    };
    for (ErrorCase const& c : cases) {
        SCOPED_TRACE(c.name);
        s_passedOn.clear();
        c.request(display, gone);
        XSync(display, False);
        if (!c.passedOn) {
            EXPECT_TRUE(s_passedOn.empty()) << "error " << s_passedOn[0].error;
            continue;
        }
        ASSERT_EQ(s_passedOn.size(), 1u);
        EXPECT_EQ(s_passedOn[0].request, c.requestCode);
        EXPECT_EQ(s_passedOn[0].error, c.errorCode);
    }
    XCloseDisplay(display);
}

} // namespace
