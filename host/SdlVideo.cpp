#include "host/SdlVideo.h"

#include "host/BrokenPipe.h"
#include "host/MainThread.h"
#include "host/XErrors.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace host {
namespace {

// Window surfaces on X11 use the server's own framebuffer: changed rectangles go to the X server
// as they are. SDL's default puts the surface on a GL texture and uploads the whole window on
// every update, through a software GL with threads of its own when there is no GPU. Other
// drivers keep SDL's default: some of them have no framebuffer but the texture. A setting in
// the environment (SDL_FRAMEBUFFER_ACCELERATION) still wins over this one.
void preferPlainFramebuffer() {
    char const* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::strcmp(driver, "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

constexpr int kVideoAttempts = 5;
constexpr Uint32 kVideoRetryMs = 50;

} // namespace

bool startSdlVideo() {
    XErrors::ignoreSendsToGoneWindows(); // in since the program started: SDL saves it as it starts
    BrokenPipe::ignoreSignal(); // a dropped connection fails the try instead of the process
    for (int attempt = 1;; ++attempt) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            preferPlainFramebuffer(); // before any window asks for its surface
            return true;
        }
        if (attempt == kVideoAttempts)
            return false;
        SDL_Delay(kVideoRetryMs);
    }
}

bool ensureSdlVideo() {
    // Main-thread state: tried once, so a missing display costs one message, not one per call.
    static bool tried = false;
    static bool ready = false;
    if (!MainThread::isCurrent())
        return false;
    if (!tried) {
        tried = true;
        ready = startSdlVideo();
        if (!ready)
            std::fprintf(stderr, "Tessaloon: no video (%s)\n", SDL_GetError());
    }
    return ready;
}

} // namespace host
