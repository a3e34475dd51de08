#include "host/Display.h"

#include "host/SdlVideo.h"

#include <SDL.h>

#include <cstdio>

namespace host {
namespace {

// Starts the video subsystem unless someone already did, as windows start it; a failure is
// reported once. Main thread, as every caller asks through the main thread.
bool ensureVideo() {
    static bool failed = false;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        if (failed)
            return false;
        if (!startSdlVideo()) {
            failed = true;
            std::fprintf(stderr, "Tessaloon: no display (%s)\n", SDL_GetError());
            return false;
        }
    }
    return SDL_GetNumVideoDisplays() > 0;
}

} // namespace

bool Display::usableBounds(Bounds& out) {
    SDL_Rect r;
    if (!ensureVideo() || SDL_GetDisplayUsableBounds(0, &r) != 0)
        return false;
    out = Bounds{r.x, r.y, r.w, r.h};
    return true;
}

bool Display::depth(int& out) {
    SDL_DisplayMode mode;
    if (!ensureVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return false;
    out = int(SDL_BITSPERPIXEL(mode.format));
    return true;
}

} // namespace host
