// The host window on a virtual X server (run by the test program's ".onscreen" CTest test).

#include "host/EventLoop.h"
#include "host/MainQueue.h"
#include "host/SdlVideo.h"
#include "host/SdlWindow.h"
#include "tests/support/LoopPump.h"
#include "tests/support/ScreenCapture.h"

#include <gtest/gtest.h>

// After GoogleTest, whose names X11's macros would replace.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using host::EventLoop;
using host::SdlWindow;
using host::WindowInput;

using tess_test::pump;
using tess_test::pumpUntil;

namespace {

constexpr int kLeft = 60;
constexpr int kTop = 50;

class SdlWindowOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("TESS_SCREEN_DIR") == nullptr)
            GTEST_SKIP() << "runs under tests/support/onscreen.sh";
        window = SdlWindow::create(0, 0, 64, 48,
                                   [this](WindowInput const& in) { inputs.push_back(in); });
        ASSERT_TRUE(window);
        window->show();
        ASSERT_TRUE(pumpUntil([this] { return window->isShown(); }));
        EventLoop::runFor(100); // a move right after mapping can be lost
        window->setPosition(kLeft, kTop);
        pump();
    }

    bool seen(WindowInput::Kind kind) const {
        for (WindowInput const& in : inputs)
            if (in.kind == kind)
                return true;
        return false;
    }

    std::unique_ptr<SdlWindow> window;
    std::vector<WindowInput> inputs;
};

TEST_F(SdlWindowOnScreen, ChangedRectanglesReachTheScreen) {
    std::vector<uint32_t> pixels(64 * 48, 0xFF336699u);
    window->present(pixels.data(), 64, 64, 48, {});
    std::vector<uint32_t> shown;
    EXPECT_TRUE(pumpUntil(
        [&] { return tess_test::readScreen(kLeft, kTop, 64, 48, shown) && shown == pixels; }));
    for (int y = 10; y < 20; ++y)
        for (int x = 5; x < 25; ++x)
            pixels[size_t(y) * 64 + size_t(x)] = 0xFFFF8000u;
    window->present(pixels.data(), 64, 64, 48, {SdlWindow::Rect{5, 10, 20, 10}});
    EXPECT_TRUE(pumpUntil(
        [&] { return tess_test::readScreen(kLeft, kTop, 64, 48, shown) && shown == pixels; }));
}

// On X11 the window's surface is the server's own framebuffer, not a GL texture that SDL
// uploads whole on every update (through a software GL with threads of its own on a machine
// without a GPU).
TEST_F(SdlWindowOnScreen, UpdatesGoToTheServerWithoutAGlTexture) {
    if (std::getenv("SDL_FRAMEBUFFER_ACCELERATION") != nullptr)
        GTEST_SKIP() << "the environment chooses the window framebuffer";
    std::vector<uint32_t> pixels(64 * 48, 0xFF102030u);
    window->present(pixels.data(), 64, 64, 48, {});
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    SDL_Window* sdlWindow = SDL_GetWindowFromID(window->id());
    ASSERT_NE(sdlWindow, nullptr);
    EXPECT_EQ(SDL_GetRenderer(sdlWindow), nullptr) << "SDL drew the window through a renderer";
}

TEST_F(SdlWindowOnScreen, AClickArrivesInWindowCoordinates) {
    std::vector<std::string> const args = {
        "xdotool", "mousemove", "--sync", std::to_string(kLeft + 7), std::to_string(kTop + 9),
        "click",   "3"};
    ASSERT_EQ(tess_test::runProgram(args, pump), 0);
    ASSERT_TRUE(pumpUntil([this] { return seen(WindowInput::kMouseUp); }));
    for (WindowInput const& in : inputs)
        if (in.kind == WindowInput::kMouseDown) {
            EXPECT_EQ(in.x, 7);
            EXPECT_EQ(in.y, 9);
            EXPECT_EQ(in.button, WindowInput::kSecondaryButton);
            EXPECT_EQ(in.clicks, 1);
        }
}

// The window manager's close box sends the window WM_DELETE_WINDOW; without a window manager
// the test sends it.
TEST_F(SdlWindowOnScreen, TheCloseBoxIsReported) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(SDL_GetWindowFromID(window->id()), &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    Display* display = info.info.x11.display;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = info.info.x11.window;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, info.info.x11.window, False, NoEventMask, &e);
    XFlush(display);
    EXPECT_TRUE(pumpUntil([this] { return seen(WindowInput::kCloseBox); }));
    EXPECT_FALSE(EventLoop::quitRequested());
}

// A worker that keeps one item on the main queue, as the render and input threads do: it posts,
// waits until the main thread has run the item, and posts again.
class OneItemOutstanding {
public:
    OneItemOutstanding() : m_thread([this] { run(); }) {}
    ~OneItemOutstanding() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
        host::MainQueue::instance().purge(this);
    }

    int ran() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_ran;
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            int const next = m_ran + 1;
            lock.unlock();
            host::MainQueue::instance().post(this, [this] {
                std::lock_guard<std::mutex> ranLock(m_mutex);
                ++m_ran;
                m_changed.notify_all();
            });
            lock.lock();
            m_changed.wait(lock, [this, next] { return m_stop || m_ran == next; });
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    int m_ran = 0;
    std::thread m_thread; // last: it starts once the fields above are made
};

// SDL wakes its event wait by sending an X event to a window over a second connection, and the
// server may run the window's destroy first; the refused send must not end the process.
TEST(SdlWindowWakeUpsOnScreen, WindowsComeAndGoWhileAWorkerWakesTheLoop) {
    if (std::getenv("TESS_SCREEN_DIR") == nullptr)
        GTEST_SKIP() << "runs under tests/support/onscreen.sh";
    {
        OneItemOutstanding worker;
        for (int i = 0; i < 1000; ++i) {
            std::unique_ptr<SdlWindow> window = SdlWindow::create(0, 0, 32, 24, {});
            ASSERT_TRUE(window) << "window " << i;
            EventLoop::runFor(3);
        }
        EXPECT_GT(worker.ran(), 0);
    }
    // Video's end closes SDL's connections, which reads the refusals that are still unread.
    while (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    EXPECT_TRUE(host::startSdlVideo());
}

} // namespace
