#pragma once

#include <cstdint>
#include <vector>

namespace host {

// The pointer: its shape, by the old host's theme cursor ids, and whether it shows. The arrow,
// I-beam, crosshair, watch and pointing hand are SDL's system cursors; the open and closed
// hands are drawn here. A video driver without cursors (the dummy one of the tests) keeps the
// pointer as it is; the calls still record what was asked.
//
// Threads: main thread only. Calls from other threads change nothing (set answers false).
class ThemeCursor {
public:
    enum Id : uint32_t {
        kArrow = 0,
        kIBeam = 4,
        kCross = 5,
        kWatch = 7,
        kClosedHand = 8,
        kOpenHand = 9,
        kPointingHand = 10,
    };
    static constexpr int kHandSide = 32;

    // Shows the theme cursor `id`. An id that names no theme cursor changes nothing and
    // answers false, as the old host refused it.
    static bool set(uint32_t id);
    // The id last set; kArrow at first.
    static uint32_t current();

    // Hides and shows the pointer over the program's windows, counted as the old host counted
    // them: each hide needs its own show before the pointer is back; shows beyond the hides
    // do nothing.
    static void hide();
    static void show();
    static int hideLevel();

    // The drawn hands: kHandSide × kHandSide non-premultiplied ARGB pixels, rows from the
    // top; the hot spot is the middle.
    static std::vector<uint32_t> handPixels(bool open);
};

} // namespace host
