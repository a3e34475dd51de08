#pragma once

namespace host {

// One input or window event of a program window, in the old host's terms: modifier words,
// button numbers, click counts, key characters and virtual key codes as that host gave them,
// positions in window coordinates.
struct WindowInput {
    enum Kind {
        kMouseDown,
        kMouseUp,
        kMouseMoved, // no button down
        kMouseDragged,
        kKeyDown,
        kKeyRepeat,
        kKeyUp,
        kShown,
        kExposed, // the screen lost what the window showed
        kActivated,
        kDeactivated,
        kMoved,
        kResized, // the content size changed: width, height
        kMinimised,
        kRestored, // from minimised or maximised
        kMaximised,
        kCloseBox,
        kQuit, // the Quit command: the quit key or the desktop asking the program to end
    };

    // The old host's modifier word.
    static constexpr unsigned kCommandKey = 0x0100;
    static constexpr unsigned kShiftKey = 0x0200;
    static constexpr unsigned kAlphaLock = 0x0400;
    static constexpr unsigned kOptionKey = 0x0800;
    static constexpr unsigned kControlKey = 0x1000;

    // Buttons.
    static constexpr int kPrimaryButton = 1;
    static constexpr int kSecondaryButton = 2;
    static constexpr int kMiddleButton = 3;

    // The character of the function keys, whose virtual key code tells them apart.
    static constexpr unsigned char kFunctionKeyCharacter = 16;

    Kind kind = kMouseMoved;
    int x = 0; // mouse events
    int y = 0;
    int button = 0;              // mouse down, up and drag
    int clicks = 0;              // mouse down and up
    unsigned modifiers = 0;      // mouse and key events
    unsigned char character = 0; // key events
    unsigned virtualKey = 0;     // key events: only the function keys carry one
    int width = 0;               // kResized
    int height = 0;
};

} // namespace host
