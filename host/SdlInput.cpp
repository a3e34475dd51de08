/*
 * Turns SDL events into WindowInput records appended to a list, keeping state that pairs events
 * across calls. A key down either gives its character at once or stays pending. A following text
 * event supplies the pending character, while any other event first settles it, emitting the
 * fallback or nothing. m_given remembers per scancode what each key down gave, so its key up
 * repeats it. Events must reach translate one at a time, in SDL's order.
 */
#include "host/SdlInput.h"

#include "host/Windows1252.h"

#include <cctype>
#include <string>

namespace host {
namespace {

// The old host's virtual key codes of F1 to F12.
constexpr unsigned kFunctionKeyCodes[12] = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111};

// Control and the GUI key both count as the command key.
bool commandHeld(Uint16 sdlMod) {
    return (sdlMod & (KMOD_CTRL | KMOD_GUI)) != 0;
}

// Keys whose character is fixed, whatever the layout's text.
bool fixedCharacter(SDL_Keycode sym, Uint16 mod, unsigned char& c) {
    bool const numLock = (mod & KMOD_NUM) != 0;
    switch (sym) {
    case SDLK_RETURN:
        c = 13;
        return true;
    case SDLK_KP_ENTER:
        c = 3;
        return true;
    case SDLK_ESCAPE:
        c = 27;
        return true;
    case SDLK_TAB:
        c = 9;
        return true;
    case SDLK_BACKSPACE:
        c = 8;
        return true;
    case SDLK_DELETE:
        c = 127;
        return true;
    case SDLK_HOME:
        c = 1;
        return true;
    case SDLK_END:
        c = 4;
        return true;
    case SDLK_PAGEUP:
        c = 11;
        return true;
    case SDLK_PAGEDOWN:
        c = 12;
        return true;
    case SDLK_LEFT:
        c = 28;
        return true;
    case SDLK_RIGHT:
        c = 29;
        return true;
    case SDLK_UP:
        c = 30;
        return true;
    case SDLK_DOWN:
        c = 31;
        return true;
    case SDLK_SPACE:
        c = 32;
        return true;
    default:
        break;
    }
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_0) {
        // The keypad's digits with Num Lock, its navigation keys without.
        static constexpr unsigned char kDigits[10] = {'1', '2', '3', '4', '5',
                                                      '6', '7', '8', '9', '0'};
        // A 0 entry gives no character. Keypad 5 and keypad 0 without Num Lock answer false, so
        // keyDown leaves them pending for a text event.
        static constexpr unsigned char kMoves[10] = {4, 31, 12, 28, 0, 29, 1, 30, 11, 0};
        int const i = int(sym - SDLK_KP_1);
        c = numLock ? kDigits[i] : kMoves[i];
        return c != 0;
    }
    // The keypad's period without Num Lock gives the same code as Delete.
    if (sym == SDLK_KP_PERIOD && !numLock) {
        c = 127;
        return true;
    }
    return false;
}

} // namespace

// The KMOD masks cover both the left and right keys, so either side sets the bit; Alt maps to the
// option key.
unsigned SdlInput::modifiers(Uint16 sdlMod) {
    unsigned word = 0;
    if (commandHeld(sdlMod))
        word |= WindowInput::kCommandKey;
    if (sdlMod & KMOD_SHIFT)
        word |= WindowInput::kShiftKey;
    if (sdlMod & KMOD_CAPS)
        word |= WindowInput::kAlphaLock;
    if (sdlMod & KMOD_ALT)
        word |= WindowInput::kOptionKey;
    return word;
}

int SdlInput::button(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return WindowInput::kPrimaryButton;
    case SDL_BUTTON_RIGHT:
        return WindowInput::kSecondaryButton;
    case SDL_BUTTON_MIDDLE:
        return WindowInput::kMiddleButton;
    default:
        return 0;
    }
}

// With several buttons held, left wins over right, and right over middle.
int SdlInput::heldButton(Uint32 state) {
    if (state & SDL_BUTTON_LMASK)
        return WindowInput::kPrimaryButton;
    if (state & SDL_BUTTON_RMASK)
        return WindowInput::kSecondaryButton;
    if (state & SDL_BUTTON_MMASK)
        return WindowInput::kMiddleButton;
    return 0;
}

bool SdlInput::keyCharacter(SDL_Keysym const& key, unsigned char& character, unsigned& virtualKey) {
    virtualKey = 0;
    SDL_Keycode const sym = key.sym;
    if (sym >= SDLK_F1 && sym <= SDLK_F12) {
        // F1 to F12 are consecutive in SDL, so sym - SDLK_F1 indexes the table. The virtual key
        // tells which one was pressed.
        character = WindowInput::kFunctionKeyCharacter;
        virtualKey = kFunctionKeyCodes[sym - SDLK_F1];
        return true;
    }
    if (sym >= SDLK_a && sym <= SDLK_z) {
        // Upper case when exactly one of Shift and Caps Lock is held. "a" with Shift gives "A";
        // with Shift and Caps Lock it gives "a".
        bool const upper = ((key.mod & KMOD_SHIFT) != 0) != ((key.mod & KMOD_CAPS) != 0);
        character = (unsigned char)(upper ? sym - SDLK_a + 'A' : sym);
        return true;
    }
    if (sym >= SDLK_0 && sym <= SDLK_9) {
        // A digit key's keycode is already its ASCII digit.
        character = (unsigned char)sym;
        return true;
    }
    return fixedCharacter(sym, key.mod, character);
}

bool SdlInput::textCharacter(char const* utf8, unsigned char& character) {
    if (utf8 == nullptr || utf8[0] == '\0')
        return false;
    // The first character only: its UTF-8 sequence is as long as its lead byte says.
    unsigned char const lead = (unsigned char)utf8[0];
    // A lead byte of 110xxxxx starts two bytes, 1110xxxx starts three, and any other byte from
    // 0x80 up is taken as four. For example, "é" (C3 A9) gives n = 2.
    size_t n = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : 4;
    std::string text(utf8);
    std::string bytes;
    // Answers false when fromUtf8 answers false or gives no byte; otherwise the first byte becomes
    // the character.
    if (!Windows1252::fromUtf8(text.substr(0, n), bytes) || bytes.empty())
        return false;
    character = (unsigned char)bytes[0];
    return true;
}

bool SdlInput::isQuitKey(SDL_Keysym const& key) {
    return key.sym == SDLK_q && commandHeld(key.mod);
}

WindowInput SdlInput::key(WindowInput::Kind kind, unsigned char character, unsigned virtualKey,
                          unsigned modifiers) {
    WindowInput in;
    in.kind = kind;
    in.character = character;
    in.virtualKey = virtualKey;
    in.modifiers = modifiers;
    return in;
}

void SdlInput::keyDown(SDL_KeyboardEvent const& k, std::vector<WindowInput>& out) {
    WindowInput::Kind const kind = k.repeat ? WindowInput::kKeyRepeat : WindowInput::kKeyDown;
    // The quit key is recorded with quit set, so its key up is swallowed. Only its first press
    // asks to quit, never a repeat.
    if (isQuitKey(k.keysym)) {
        m_given[k.keysym.scancode] = Given{0, 0, true};
        if (!k.repeat) {
            WindowInput quit;
            quit.kind = WindowInput::kQuit;
            out.push_back(quit);
        }
        return;
    }
    unsigned char c = 0;
    unsigned code = 0;
    bool const fixed = keyCharacter(k.keysym, c, code);
    // A letter or digit with Alt but no command key waits for the layout's text, keeping c as the
    // fallback. Function keys carry a virtual key, so they are never deferred.
    bool const optionText = fixed && code == 0 && std::isalnum(c) &&
                            (k.keysym.mod & KMOD_ALT) != 0 && !commandHeld(k.keysym.mod);
    if (fixed && !optionText) {
        m_given[k.keysym.scancode] = Given{c, code, false};
        out.push_back(key(kind, c, code, modifiers(k.keysym.mod)));
        return;
    }
    // The character comes with the text event that follows, if any.
    m_hasPending = true;
    // translate settles the previous pending key before each key down, so overwriting m_pending
    // loses nothing.
    m_pending = PendingKey{k.keysym.scancode, k.repeat != 0, modifiers(k.keysym.mod),
                           optionText ? c : (unsigned char)0};
}

void SdlInput::settle(std::vector<WindowInput>& out) {
    if (!m_hasPending)
        return;
    m_hasPending = false;
    // With no fallback, the key gives nothing. Since m_given gets no entry, its key up gives
    // nothing either.
    if (m_pending.fallback == 0)
        return;
    m_given[m_pending.scancode] = Given{m_pending.fallback, 0, false};
    out.push_back(key(m_pending.repeat ? WindowInput::kKeyRepeat : WindowInput::kKeyDown,
                      m_pending.fallback, 0, m_pending.modifiers));
}

void SdlInput::text(char const* utf8, std::vector<WindowInput>& out) {
    if (!m_hasPending)
        return; // text without a key of its own (an input method): not a key press
    m_hasPending = false;
    unsigned char c = 0;
    if (!textCharacter(utf8, c))
        return;
    // The character is recorded against the pending key's scancode, so its key up carries the same
    // character.
    m_given[m_pending.scancode] = Given{c, 0, false};
    out.push_back(key(m_pending.repeat ? WindowInput::kKeyRepeat : WindowInput::kKeyDown, c, 0,
                      m_pending.modifiers));
}

void SdlInput::keyUp(SDL_KeyboardEvent const& k, std::vector<WindowInput>& out) {
    auto it = m_given.find(k.keysym.scancode);
    if (it == m_given.end())
        return; // its key down gave nothing
    Given const given = it->second;
    // The entry is erased on the first key up, so a second one for the same scancode gives
    // nothing.
    m_given.erase(it);
    if (!given.quit)
        out.push_back(key(WindowInput::kKeyUp, given.character, given.virtualKey, 0));
}

void SdlInput::windowEvent(SDL_WindowEvent const& w, std::vector<WindowInput>& out) {
    WindowInput in;
    switch (w.event) {
    case SDL_WINDOWEVENT_SHOWN:
        in.kind = WindowInput::kShown;
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        in.kind = WindowInput::kExposed;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        in.kind = WindowInput::kActivated;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        in.kind = WindowInput::kDeactivated;
        break;
    case SDL_WINDOWEVENT_MOVED:
        in.kind = WindowInput::kMoved;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        in.kind = WindowInput::kMinimised;
        break;
    case SDL_WINDOWEVENT_RESTORED:
        in.kind = WindowInput::kRestored;
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        in.kind = WindowInput::kMaximised;
        break;
    case SDL_WINDOWEVENT_CLOSE:
        in.kind = WindowInput::kCloseBox;
        break;
    case SDL_WINDOWEVENT_RESIZED:
    // RESIZED 800 by 600 followed by SIZE_CHANGED 800 by 600 gives a single kResized. The second
    // is dropped because m_width and m_height already hold 800 and 600.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // SDL tells one change up to twice; the window hears of it once.
        if (w.data1 == m_width && w.data2 == m_height)
            return;
        m_width = w.data1;
        m_height = w.data2;
        in.kind = WindowInput::kResized;
        in.width = w.data1;
        in.height = w.data2;
        break;
    default:
        return;
    }
    out.push_back(in);
}

void SdlInput::translate(SDL_Event const& e, SDL_Keymod modState, std::vector<WindowInput>& out) {
    // Only a text event can complete a pending key, so every other event settles it before its own
    // input is appended.
    if (e.type != SDL_TEXTINPUT)
        settle(out); // the text of the pending key did not come
    switch (e.type) {
    case SDL_KEYDOWN:
        keyDown(e.key, out);
        break;
    case SDL_KEYUP:
        keyUp(e.key, out);
        break;
    case SDL_TEXTINPUT:
        text(e.text.text, out);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        WindowInput in;
        in.button = button(e.button.button);
        if (in.button == 0)
            return;
        in.kind = e.type == SDL_MOUSEBUTTONDOWN ? WindowInput::kMouseDown : WindowInput::kMouseUp;
        in.x = e.button.x;
        in.y = e.button.y;
        in.clicks = e.button.clicks;
        // modState comes from the caller because SDL's mouse events do not carry the modifiers as
        // taken.
        in.modifiers = modifiers(Uint16(modState));
        out.push_back(in);
        break;
    }
    case SDL_MOUSEMOTION: {
        WindowInput in;
        in.button = heldButton(e.motion.state);
        // Motion with any of the three buttons held is a drag, reported with that button.
        in.kind = in.button ? WindowInput::kMouseDragged : WindowInput::kMouseMoved;
        in.x = e.motion.x;
        in.y = e.motion.y;
        in.modifiers = modifiers(Uint16(modState));
        out.push_back(in);
        break;
    }
    case SDL_WINDOWEVENT:
        windowEvent(e.window, out);
        break;
    case SDL_QUIT: {
        WindowInput in;
        in.kind = WindowInput::kQuit;
        out.push_back(in);
        break;
    }
    default:
        break;
    }
}

} // namespace host
