// The alert box on a virtual X server (run by the test program's ".onscreen" CTest test): it
// lies within the screen, shows its text, and answers the keys and buttons. A watcher thread
// finds the box with a connection of its own, reads the screen and drives xdotool while the
// main thread waits in the box.

#include "host/Alert.h"
#include "host/AlertLayout.h"
#include "host/SdlWindow.h"
#include "host/WindowInput.h"
#include "tests/support/LongPath.h"
#include "tests/support/LoopPump.h"
#include "tests/support/OnScreenFixture.h"
#include "tests/support/ScreenCapture.h"

#include <gtest/gtest.h>

// After GoogleTest, whose names X11's macros would replace.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kScreenWidth = 1024; // tests/support/with-xvfb.sh
constexpr int kScreenHeight = 768;
constexpr int kLastButtonInset = host::AlertLayout::kPadding + 10;

struct Seen {
    bool found = false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int inkPixels = 0; // dark pixels: text and frames
};

// The top-level window named `title`, 0 when there is none.
Window windowNamed(::Display* display, std::string const& title) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // Held so that no window goes while its name is read.
    XGrabServer(display);
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        XUngrabServer(display);
        XFlush(display);
        return 0;
    }
    Window found = 0;
    for (unsigned n = 0; n < count && found == 0; ++n) {
        char* name = nullptr;
        XWindowAttributes a;
        if (XFetchName(display, children[n], &name) && name != nullptr) {
            if (title == name && XGetWindowAttributes(display, children[n], &a) &&
                a.map_state == IsViewable)
                found = children[n];
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    XUngrabServer(display);
    XFlush(display);
    return found;
}

int countInk(std::vector<uint32_t> const& pixels) {
    int ink = 0;
    for (uint32_t p : pixels)
        if (((p >> 16) & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && (p & 0xFF) < 0x80)
            ++ink;
    return ink;
}

// Finds the box, measures it, waits for its text on the screen, then answers it with `answer`
// (xdotool arguments; "{id}" becomes the box's window, "{x}" and "{y}" a point inside its last
// button, which the layout puts at the bottom right). A box that never
// shows is closed with a quit request, so that the test fails instead of hanging.
Seen watchAndAnswer(std::string const& title, std::vector<std::vector<std::string>> answer) {
    Seen seen;
    ::Display* display = XOpenDisplay(nullptr);
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    Window box = 0;
    while (display && box == 0 && std::chrono::steady_clock::now() < deadline) {
        box = windowNamed(display, title);
        if (box == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XWindowAttributes a;
    Window child = 0;
    if (box != 0 && XGetWindowAttributes(display, box, &a) &&
        XTranslateCoordinates(display, box, DefaultRootWindow(display), 0, 0, &seen.x, &seen.y,
                              &child)) {
        seen.found = true;
        seen.width = a.width;
        seen.height = a.height;
        std::vector<uint32_t> pixels;
        while (seen.inkPixels < 200 && std::chrono::steady_clock::now() < deadline) {
            if (tess_test::readScreen(std::max(0, seen.x), std::max(0, seen.y),
                                      std::min(seen.width, kScreenWidth - std::max(0, seen.x)),
                                      std::min(seen.height, kScreenHeight - std::max(0, seen.y)),
                                      pixels))
                seen.inkPixels = countInk(pixels);
            if (seen.inkPixels < 200)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        for (std::vector<std::string>& command : answer) {
            for (std::string& arg : command) {
                if (arg == "{x}")
                    arg = std::to_string(seen.x + seen.width - kLastButtonInset);
                if (arg == "{y}")
                    arg = std::to_string(seen.y + seen.height - kLastButtonInset);
                if (arg == "{id}")
                    arg = std::to_string(box);
            }
            command.insert(command.begin(), "xdotool");
            tess_test::runProgram(command);
        }
    } else {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    if (display)
        XCloseDisplay(display);
    return seen;
}

class AlertOnScreen : public tess_test::OnScreenFixture {
protected:
    // Shows the alert on the main thread while the watcher answers it.
    int show(host::Alert::Request const& request, std::vector<std::vector<std::string>> answer,
             Seen& seen) {
        std::thread watcher([&] { seen = watchAndAnswer(request.title, answer); });
        int const answered = host::Alert::show(request);
        watcher.join();
        SDL_FlushEvent(SDL_QUIT);
        return answered;
    }
};

// Keys go to the focused window; a separate xdotool sends them as a keyboard would.
std::vector<std::string> const kFocus = {"windowfocus", "--sync", "{id}"};
std::vector<std::vector<std::string>> const kReturn = {kFocus, {"key", "Return"}};

TEST_F(AlertOnScreen, TheLongestNoticesLieWithinTheScreenAndShowTheirText) {
    std::string const path = tess_test::longPath();
    std::vector<host::Alert::Request> const notices = {
        {"Storage",
         "The file that keeps your saved puzzles and options (" + path +
             ") cannot be opened. Puzzles you play and options you change now are "
             "kept only until you quit.",
         {{"OK", 1, true, false}}},
        {"Desktop picture",
         "The puzzle's picture is saved as " + path +
             ". The desktop background was not changed: this desktop has no background setting "
             "that the game can change, so choose the picture in the desktop's own settings.",
         {{"OK", 1, true, false}}},
    };
    for (host::Alert::Request const& notice : notices) {
        SCOPED_TRACE(notice.title);
        Seen seen;
        int const answer = show(notice, kReturn, seen);
        ASSERT_TRUE(seen.found) << "the box did not show";
        EXPECT_GE(seen.x, 0);
        EXPECT_GE(seen.y, 0);
        EXPECT_LE(seen.x + seen.width, kScreenWidth);
        EXPECT_LE(seen.y + seen.height, kScreenHeight);
        // A 4096-byte path alone covers thousands of pixels with ink.
        EXPECT_GT(seen.inkPixels, 2000) << "the box shows no text";
        EXPECT_EQ(answer, 1);
    }
}

TEST_F(AlertOnScreen, KeysAndButtonsAnswer) {
    struct Case {
        char const* name;
        std::vector<std::vector<std::string>> act;
        int expected;
    };
    std::vector<Case> const cases = {
        {"Return answers the default", kReturn, 1},
        {"Escape answers the cancel button", {kFocus, {"key", "Escape"}}, 2},
        {"a click on the last button answers it",
         {{"mousemove", "--sync", "{x}", "{y}"}, {"click", "1"}},
         2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Seen seen;
        int const answer = show({c.name,
                                 "Leave the puzzle and quit?",
                                 {{"Yes", 1, true, false}, {"No", 2, false, true}}},
                                c.act, seen);
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(answer, c.expected);
    }
}

// The X server's keyboard focus, asked over a connection of the test's own.
Window serversFocus() {
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 0;
    Window focus = 0;
    int revertTo = 0;
    XGetInputFocus(display, &focus, &revertTo);
    XCloseDisplay(display);
    return focus;
}

Window xWindowOf(uint32_t sdlId) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_Window* window = SDL_GetWindowFromID(sdlId);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return info.info.x11.window;
}

// Without a window manager the box takes the keyboard as it shows, and the server gives it to
// no window when the box goes: the game's window gets it back, and hears that it is active
// again (it takes presses only then). While the box is up, the window hears at once what
// becomes of its keyboard: lent to the box as it shows, lost when the box loses it to another
// program's window.
TEST_F(AlertOnScreen, TheWindowHearsOfItsKeyboardWhileTheBoxIsUpAndHasItAgainOnceItCloses) {
    using In = host::WindowInput;
    struct Heard {
        In::Kind kind;
        bool alertUp;
        bool operator==(Heard const&) const = default;
    };
    // Another program's window, on a connection of the test's own.
    ::Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    Window const elsewhere =
        XCreateSimpleWindow(other, DefaultRootWindow(other), 600, 500, 100, 80, 0, 0, 0);
    XMapWindow(other, elsewhere);
    XSync(other, False);
    struct Case {
        char const* name;
        std::vector<std::vector<std::string>> act;
        std::vector<Heard> heard; // of the window's activation, from the box's coming
    };
    std::vector<Heard> const lentAndBack = {{In::kDeactivated, true}, {In::kActivated, false}};
    std::vector<Case> const cases = {
        {"a click on the button",
         {{"mousemove", "--sync", "{x}", "{y}"}, {"click", "1"}},
         lentAndBack},
        {"Return", {{"key", "Return"}}, lentAndBack},
        {"the player goes to another window and comes back to answer",
         {{"windowfocus", "--sync", std::to_string(elsewhere)}, kFocus, {"key", "Return"}},
         {{In::kDeactivated, true}, {In::kDeactivated, true}, {In::kActivated, false}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Heard> heard;
        auto game = host::SdlWindow::create(0, 0, 320, 240, [&](In const& in) {
            if (in.kind == In::kActivated || in.kind == In::kDeactivated)
                heard.push_back({in.kind, host::Alert::isUp()});
        });
        ASSERT_TRUE(game);
        game->show();
        Window const gameWindow = xWindowOf(game->id());
        ASSERT_TRUE(tess_test::pumpUntil([&] { return !heard.empty(); }));
        ASSERT_EQ(heard.back().kind, In::kActivated)
            << "a window shown without a window manager takes the keyboard";
        ASSERT_EQ(serversFocus(), gameWindow);

        heard.clear();
        Seen seen;
        int const answer = show(
            {"Notice", "The puzzle could not be saved.", {{"OK", 1, true, false}}}, c.act, seen);
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(answer, 1);
        EXPECT_EQ(serversFocus(), gameWindow);
        EXPECT_TRUE(tess_test::pumpUntil([&] {
            return heard.size() >= c.heard.size() && heard.back().kind == In::kActivated;
        })) << "the window lost the keyboard to the box and did not get it back";
        tess_test::pump();
        EXPECT_EQ(heard, c.heard);
    }
    XDestroyWindow(other, elsewhere);
    XCloseDisplay(other);
}

} // namespace
