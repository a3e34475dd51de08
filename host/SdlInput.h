#pragma once

// Inside the host layer only: SDL's input and window events in the old host's terms.

#include "host/WindowInput.h"

#include <SDL.h>

#include <map>
#include <vector>

namespace host {

// Translates the SDL events of one window into WindowInput values.
//
// Keys: the keys of the fixed table (letters, digits, Return, keypad Enter, Esc, Tab,
// Backspace, Delete, Home, End, Page Up and Down, the arrows, space, F1 to F12) give their
// character at once; any other key waits for the text that SDL sends right after it and gives
// that text's Windows-1252 byte; a key without either gives nothing. With alt (the option
// key) a letter or digit also waits for its text, as the option key changed characters on the
// old host, and keeps its own character when no text comes. A key up carries the
// character of its key down. Control, or the super key, with Q is the Quit command.
//
// Threads: one window's events, on the main thread.
class SdlInput {
public:
    // Adds the window inputs that e makes to out; `modState` is the modifier state as of e, for
    // the mouse events, which do not carry their own.
    void translate(SDL_Event const& e, SDL_Keymod modState, std::vector<WindowInput>& out);

    // The old host's modifier word: control and super count as the command key, alt as the
    // option key.
    static unsigned modifiers(Uint16 sdlMod);
    // 1 primary, 2 secondary, 3 middle; 0 for buttons that the old host did not have.
    static int button(Uint8 sdlButton);
    // The button held during a drag (the primary one first), 0 for none.
    static int heldButton(Uint32 buttonState);
    // The character (and, for function keys, the virtual key code) of a key of the fixed
    // table; false for any other key.
    static bool keyCharacter(SDL_Keysym const& key, unsigned char& character, unsigned& virtualKey);
    // The first character of the text as a Windows-1252 byte; false for text that has none.
    static bool textCharacter(char const* utf8, unsigned char& character);
    static bool isQuitKey(SDL_Keysym const& key);

private:
    struct PendingKey {
        SDL_Scancode scancode;
        bool repeat;
        unsigned modifiers;
        unsigned char fallback; // given when no text comes; 0 for none
    };
    // Gives the pending key its fallback character, if it has one, and forgets it.
    void settle(std::vector<WindowInput>& out);

    void keyDown(SDL_KeyboardEvent const& k, std::vector<WindowInput>& out);
    void keyUp(SDL_KeyboardEvent const& k, std::vector<WindowInput>& out);
    void text(char const* utf8, std::vector<WindowInput>& out);
    void windowEvent(SDL_WindowEvent const& w, std::vector<WindowInput>& out);
    static WindowInput key(WindowInput::Kind kind, unsigned char character, unsigned virtualKey,
                           unsigned modifiers);

    bool m_hasPending = false;
    PendingKey m_pending{};
    // What each key down gave, for its key up.
    struct Given {
        unsigned char character;
        unsigned virtualKey;
        bool quit;
    };
    std::map<SDL_Scancode, Given> m_given;
    int m_width = -1; // the content size last reported
    int m_height = -1;
};

} // namespace host
