/*
 * Keeps the pointer's shape and hide count in main-thread state and applies them through SDL. set
 * checks the thread and the id and records it; when SDL video is up, it shows a cursor that is
 * made on first use and cached per id. hide and show keep a counter and touch SDL only when it
 * crosses between 0 and 1. The two hands are built from 16 × 16 character art scaled up into ARGB
 * pixels.
 */
#include "host/ThemeCursor.h"

#include "host/MainThread.h"
#include "host/SdlVideo.h"

#include <SDL.h>

#include <map>

namespace host {
namespace {

// The hands at 16 × 16, drawn twice as large: X outline, . fill, blank transparent.
constexpr int kArtSide = 16;
// 32 / 16 = 2: each art cell becomes a 2 × 2 block of pixels.
constexpr int kScale = ThemeCursor::kHandSide / kArtSide;

constexpr char const* kOpenHandArt[kArtSide] = {
    "       XX       ", //
    "   XX X..XXX    ", //
    "  X..XX..X..X   ", //
    "  X..XX..X..X X ", //
    "   X..X..X..XX.X", //
    "   X..X..X..X..X", //
    " XX X.......X..X", //
    "X..XX..........X", //
    "X...X.........X ", //
    " X............X ", //
    "  X...........X ", //
    "  X..........X  ", //
    "   X.........X  ", //
    "    X.......X   ", //
    "     X......X   ", //
    "     X......X   ", //
};

constexpr char const* kClosedHandArt[kArtSide] = {
    "                ", //
    "                ", //
    "                ", //
    "    XX XX XX    ", //
    "   X..X..X..XX  ", //
    "   X.........X.X", //
    "    X..........X", //
    "   XX..........X", //
    "  X............X", //
    "  X...........X ", //
    "   X..........X ", //
    "   X.........X  ", //
    "    X........X  ", //
    "     X......X   ", //
    "     X......X   ", //
    "                ", //
};

// Main-thread state.
struct State {
    uint32_t current = ThemeCursor::kArrow;
    int hideLevel = 0;
    std::map<uint32_t, SDL_Cursor*> made; // null where the driver gave none; kept until exit
};

State& state() {
    static State s;
    return s;
}

bool isThemeCursor(uint32_t id) {
    switch (id) {
    case ThemeCursor::kArrow:
    case ThemeCursor::kIBeam:
    case ThemeCursor::kCross:
    case ThemeCursor::kWatch:
    case ThemeCursor::kClosedHand:
    case ThemeCursor::kOpenHand:
    case ThemeCursor::kPointingHand:
        return true;
    default:
        return false;
    }
}

SDL_Cursor* makeHand(bool open) {
    std::vector<uint32_t> pixels = ThemeCursor::handPixels(open);
    int side = ThemeCursor::kHandSide;
    // The surface uses the vector's memory in place; it is freed right after the cursor is made,
    // before the vector goes out of scope.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), side, side, 32,
                                                              side * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return nullptr;
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, side / 2, side / 2);
    SDL_FreeSurface(surface);
    return cursor;
}

SDL_Cursor* make(uint32_t id) {
    switch (id) {
    case ThemeCursor::kIBeam:
        return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_IBEAM);
    case ThemeCursor::kCross:
        return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_CROSSHAIR);
    case ThemeCursor::kWatch:
        return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
    case ThemeCursor::kPointingHand:
        return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    case ThemeCursor::kClosedHand:
        return makeHand(false);
    case ThemeCursor::kOpenHand:
        return makeHand(true);
    default:
        return SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    }
}

SDL_Cursor* cursorFor(uint32_t id) {
    // try_emplace inserts null first, so an id whose cursor the driver refused is remembered as
    // null and not asked for again.
    auto [it, added] = state().made.try_emplace(id, nullptr);
    if (added)
        it->second = make(id);
    return it->second;
}

} // namespace

bool ThemeCursor::set(uint32_t id) {
    if (!MainThread::isCurrent() || !isThemeCursor(id))
        return false;
    state().current = id;
    // The id is recorded even when video cannot start, so current() answers what was asked.
    if (!ensureSdlVideo())
        return true;
    // When no cursor could be made, only the arrow falls back to SDL's default cursor; any other
    // id leaves the pointer unchanged.
    if (SDL_Cursor* cursor = cursorFor(id))
        SDL_SetCursor(cursor);
    else if (id == kArrow)
        SDL_SetCursor(SDL_GetDefaultCursor());
    return true;
}

uint32_t ThemeCursor::current() {
    return state().current;
}

void ThemeCursor::hide() {
    if (!MainThread::isCurrent())
        return;
    // Only the first hide reaches SDL; later ones only count.
    if (++state().hideLevel == 1 && ensureSdlVideo())
        SDL_ShowCursor(SDL_DISABLE);
}

void ThemeCursor::show() {
    // A show with no hide outstanding returns before the decrement, so the level never drops below
    // 0.
    if (!MainThread::isCurrent() || state().hideLevel == 0)
        return;
    if (--state().hideLevel == 0 && ensureSdlVideo())
        SDL_ShowCursor(SDL_ENABLE);
}

int ThemeCursor::hideLevel() {
    return state().hideLevel;
}

std::vector<uint32_t> ThemeCursor::handPixels(bool open) {
    char const* const* art = open ? kOpenHandArt : kClosedHandArt;
    std::vector<uint32_t> pixels(size_t(kHandSide) * kHandSide, 0);
    for (int y = 0; y < kHandSide; ++y)
        for (int x = 0; x < kHandSide; ++x) {
            // Dividing by kScale maps a pixel to its art cell: pixel (5, 3) reads art[1][2].
            char c = art[y / kScale][x / kScale];
            // Black outline, opaque white fill and fully transparent elsewhere, in the ARGB8888
            // layout that makeHand gives SDL.
            pixels[size_t(y) * kHandSide + x] = c == 'X'   ? 0xFF000000u
                                                : c == '.' ? 0xFFFFFFFFu
                                                           : 0u;
        }
    return pixels;
}

} // namespace host
