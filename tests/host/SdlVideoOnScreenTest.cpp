// SDL's video started on a virtual X server (run by the test program's ".onscreen" CTest test)
// right after another client went while the server was writing to it, as a game killed a moment
// before leaves the server: the server may drop the first new connection as it clears up.

#include "host/SdlVideo.h"

#include <gtest/gtest.h>

// After GoogleTest, whose names X11's macros would replace.
#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace {

void askForTheScreen(xcb_connection_t* c, xcb_screen_t const* screen) {
    xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, screen->width_in_pixels,
                  screen->height_in_pixels, ~0u);
    xcb_flush(c);
}

// A client that asks for the whole screen's image over and over and never reads the replies,
// then goes as a killed program goes: its socket closed with the replies unread, while the
// server still has megabytes to write and requests to serve.
bool endAClientWhileTheServerWritesToIt() {
    // This connection can meet the server clearing up after the last round's client, as well.
    xcb_connection_t* c = nullptr;
    for (int attempt = 0; attempt < 5 && (!c || xcb_connection_has_error(c)); ++attempt) {
        if (c)
            xcb_disconnect(c);
        c = xcb_connect(nullptr, nullptr);
    }
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    xcb_screen_t const* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    int const fd = xcb_get_file_descriptor(c);
    askForTheScreen(c, screen);
    pollfd replies{fd, POLLIN, 0};
    bool const writing = poll(&replies, 1, 10000) == 1;
    for (int i = 0; i < 20; ++i)
        askForTheScreen(c, screen);
    // The socket itself goes now (xcb would shut it down in order first); xcb then lets go of
    // /dev/null in its place.
    int const nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    dup2(nothing, fd);
    close(nothing);
    xcb_disconnect(c);
    return writing;
}

// Ends SDL's video however many times it was started, so that the next start connects anew.
void quitVideo() {
    while (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(SdlVideoOnScreen, StartsRightAfterAClientWentWhileTheServerWroteToIt) {
    if (std::getenv("TESS_SCREEN_DIR") == nullptr)
        GTEST_SKIP() << "runs under tests/support/onscreen.sh";
    bool const wasStarted = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    // One start in ten or so met a dropped connection when a start was tried only once.
    for (int round = 0; round < 60; ++round) {
        quitVideo();
        ASSERT_TRUE(endAClientWhileTheServerWritesToIt()) << "round " << round;
        ASSERT_TRUE(host::startSdlVideo()) << "round " << round << ": " << SDL_GetError();
    }
    // As the other tests of this program found it.
    if (!wasStarted)
        quitVideo();
}

} // namespace
