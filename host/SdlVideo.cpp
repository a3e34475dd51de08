#include "host/SdlVideo.h"

#include "host/MainThread.h"

#include <SDL.h>

#include <cstdio>

namespace host {

bool ensureSdlVideo() {
    // Main-thread state: tried once, so a missing display costs one message, not one per call.
    static bool tried = false;
    static bool ready = false;
    if (!MainThread::isCurrent())
        return false;
    if (!tried) {
        tried = true;
        ready = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (!ready)
            std::fprintf(stderr, "Tessaloon: no video (%s)\n", SDL_GetError());
    }
    return ready;
}

} // namespace host
