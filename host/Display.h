#pragma once

namespace host {

// The main screen, as SDL's video subsystem reports it.
//
// Threads: main thread only (SDL's video calls belong there). The video subsystem is started
// on first use and kept.
class Display {
public:
    struct Bounds {
        int x;
        int y;
        int width;
        int height;
    };

    // The main screen's area available for windows (without panels and docks). False when
    // there is no screen.
    static bool usableBounds(Bounds& out);
    // Bits per pixel of the main screen's current mode; false when there is no screen.
    static bool depth(int& out);
};

} // namespace host
