/*
 * Checks how SdlInput turns SDL events into WindowInput records. Keys in a fixed table give set
 * characters. Other keys wait for the next text event and take its Windows-1252 byte. Control or
 * super with Q becomes quit. Modifier bits map to one word, and mouse and window events carry
 * their buttons, positions and sizes. feed runs events through one SdlInput in order, so a key
 * down that waits for text carries over to the next event. The headless SdlWindow tests read back
 * the dummy driver's surface after present and check that clicks take their modifiers from the key
 * events queued before them.
 */
#include "host/SdlInput.h"
#include "host/SdlWindow.h"
#include "tests/support/LoopPump.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using host::SdlInput;
using host::WindowInput;

namespace {

// The scancode follows from the keycode unless given, so a test can pair SDLK_e with
// SDL_SCANCODE_5 as another keyboard layout would.
SDL_Event keyEvent(Uint32 type, SDL_Keycode sym, Uint16 mod, bool repeat = false,
                   SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.keysym.scancode =
        scancode != SDL_SCANCODE_UNKNOWN ? scancode : SDL_GetScancodeFromKey(sym);
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event textEvent(char const* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The zeroed event keeps a terminator, since at most size - 1 bytes are copied.
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

// The same mods go with every event fed, and all outputs collect in one vector in event order.
std::vector<WindowInput> feed(SdlInput& input, std::vector<SDL_Event> const& events,
                              SDL_Keymod mods = KMOD_NONE) {
    std::vector<WindowInput> out;
    for (SDL_Event const& e : events)
        input.translate(e, mods, out);
    return out;
}

TEST(SdlInput, KeysOfTheFixedTableGiveTheOldHostsCharacters) {
    struct Case {
        SDL_Keycode sym;
        Uint16 mod;
        int character;
        unsigned virtualKey;
    };
    // Caps lock and shift cancel each other, and control z stays 'z'. Return gives 13 while keypad
    // enter gives 3. Keypad 5 with num lock gives '5', but keypad 8 without it gives 30 like the
    // up arrow. Every function key gives character 16 and differs only by virtualKey.
    Case const cases[] = {
        {SDLK_a, KMOD_NONE, 'a', 0},       {SDLK_a, KMOD_LSHIFT, 'A', 0},
        {SDLK_a, KMOD_CAPS, 'A', 0},       {SDLK_a, KMOD_CAPS | KMOD_LSHIFT, 'a', 0},
        {SDLK_z, KMOD_LCTRL, 'z', 0},      {SDLK_7, KMOD_NONE, '7', 0},
        {SDLK_RETURN, KMOD_NONE, 13, 0},   {SDLK_KP_ENTER, KMOD_NONE, 3, 0},
        {SDLK_ESCAPE, KMOD_NONE, 27, 0},   {SDLK_TAB, KMOD_NONE, 9, 0},
        {SDLK_BACKSPACE, KMOD_NONE, 8, 0}, {SDLK_DELETE, KMOD_NONE, 127, 0},
        {SDLK_HOME, KMOD_NONE, 1, 0},      {SDLK_END, KMOD_NONE, 4, 0},
        {SDLK_PAGEUP, KMOD_NONE, 11, 0},   {SDLK_PAGEDOWN, KMOD_NONE, 12, 0},
        {SDLK_LEFT, KMOD_NONE, 28, 0},     {SDLK_RIGHT, KMOD_NONE, 29, 0},
        {SDLK_UP, KMOD_NONE, 30, 0},       {SDLK_DOWN, KMOD_NONE, 31, 0},
        {SDLK_SPACE, KMOD_NONE, 32, 0},    {SDLK_KP_5, KMOD_NUM, '5', 0},
        {SDLK_KP_8, KMOD_NONE, 30, 0},     {SDLK_F1, KMOD_NONE, 16, 122},
        {SDLK_F2, KMOD_NONE, 16, 120},     {SDLK_F3, KMOD_NONE, 16, 99},
        {SDLK_F4, KMOD_NONE, 16, 118},     {SDLK_F5, KMOD_NONE, 16, 96},
        {SDLK_F6, KMOD_NONE, 16, 97},      {SDLK_F7, KMOD_NONE, 16, 98},
        {SDLK_F8, KMOD_NONE, 16, 100},     {SDLK_F9, KMOD_NONE, 16, 101},
        {SDLK_F10, KMOD_NONE, 16, 109},    {SDLK_F11, KMOD_NONE, 16, 103},
        {SDLK_F12, KMOD_NONE, 16, 111},
    };
    for (Case const& c : cases) {
        // A fresh SdlInput for each case, so no key down waiting from an earlier case can leak
        // into this one.
        SdlInput input;
        auto out = feed(
            input, {keyEvent(SDL_KEYDOWN, c.sym, c.mod), keyEvent(SDL_KEYUP, c.sym, KMOD_NONE)});
        ASSERT_EQ(out.size(), 2u) << SDL_GetKeyName(c.sym);
        EXPECT_EQ(out[0].kind, WindowInput::kKeyDown);
        EXPECT_EQ(out[0].character, c.character) << SDL_GetKeyName(c.sym);
        EXPECT_EQ(out[0].virtualKey, c.virtualKey) << SDL_GetKeyName(c.sym);
        // The key up carries its key down's character, whatever the modifiers say by then.
        EXPECT_EQ(out[1].kind, WindowInput::kKeyUp);
        EXPECT_EQ(out[1].character, c.character) << SDL_GetKeyName(c.sym);
        // The key up's modifiers come from its own event, not from its key down.
        EXPECT_EQ(out[1].modifiers, 0u);
    }
}

TEST(SdlInput, OtherKeysTakeTheirTextAsAWindows1252Byte) {
    SdlInput input;
    // Semicolon is not in the fixed table, so its key down waits for the text event and goes out
    // carrying é as 0xE9; three events give two outputs.
    auto out = feed(input, {keyEvent(SDL_KEYDOWN, SDLK_SEMICOLON, KMOD_NONE), textEvent("é"),
                            keyEvent(SDL_KEYUP, SDLK_SEMICOLON, KMOD_NONE)});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].kind, WindowInput::kKeyDown);
    EXPECT_EQ(out[0].character, 0xE9);
    EXPECT_EQ(out[1].kind, WindowInput::kKeyUp);
    EXPECT_EQ(out[1].character, 0xE9);

    // The euro sign is byte 0x80; a repeat says so.
    out = feed(input,
               {keyEvent(SDL_KEYDOWN, SDLK_e, KMOD_RALT, true, SDL_SCANCODE_5), textEvent("€")});
    // The text event gives no record of its own; it only completes the waiting key down.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, WindowInput::kKeyRepeat);
    EXPECT_EQ(out[0].character, 0x80);
    // Right alt maps to kOptionKey.
    EXPECT_EQ(out[0].modifiers, WindowInput::kOptionKey);

    // An alt letter without text keeps its own character, given when the next event comes.
    out = feed(input,
               {keyEvent(SDL_KEYDOWN, SDLK_e, KMOD_LALT), keyEvent(SDL_KEYUP, SDLK_e, KMOD_NONE)});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].character, 'e');
    EXPECT_EQ(out[1].kind, WindowInput::kKeyUp);
    EXPECT_EQ(out[1].character, 'e');
}

TEST(SdlInput, KeysWithoutACharacterGiveNothing) {
    SdlInput input;
    // No text follows (a modifier key alone), or text that Windows-1252 cannot hold.
    auto out = feed(input, {keyEvent(SDL_KEYDOWN, SDLK_LSHIFT, KMOD_LSHIFT),
                            keyEvent(SDL_KEYUP, SDLK_LSHIFT, KMOD_NONE),
                            keyEvent(SDL_KEYDOWN, SDLK_SEMICOLON, KMOD_NONE), textEvent("ж"),
                            keyEvent(SDL_KEYUP, SDLK_SEMICOLON, KMOD_NONE), textEvent("x")});
    EXPECT_TRUE(out.empty());
}

TEST(SdlInput, ControlOrSuperWithQIsTheQuitCommand) {
    // Left control and right super both count; one SdlInput per modifier so no state carries over.
    for (Uint16 mod : {Uint16(KMOD_LCTRL), Uint16(KMOD_RGUI)}) {
        SdlInput input;
        // The repeat and the key up that follow the quit give nothing more: three events, one
        // record.
        auto out = feed(input, {keyEvent(SDL_KEYDOWN, SDLK_q, mod),
                                keyEvent(SDL_KEYDOWN, SDLK_q, mod, true),
                                keyEvent(SDL_KEYUP, SDLK_q, KMOD_NONE)});
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].kind, WindowInput::kQuit);
    }
    SdlInput input;
    // With alt, Q is a plain character taken from its text.
    auto out = feed(input, {keyEvent(SDL_KEYDOWN, SDLK_q, KMOD_LALT), textEvent("q")});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].character, 'q');
}

TEST(SdlInput, ModifierKeysMapToTheOldHostsWord) {
    struct Case {
        Uint16 mod;
        unsigned word;
    };
    // Control and GUI both map to kCommandKey, alt to kOptionKey and caps lock to kAlphaLock;
    // combined bits OR together.
    Case const cases[] = {
        {KMOD_NONE, 0},
        {KMOD_LSHIFT, WindowInput::kShiftKey},
        {KMOD_RCTRL, WindowInput::kCommandKey},
        {KMOD_LGUI, WindowInput::kCommandKey},
        {KMOD_LALT, WindowInput::kOptionKey},
        {KMOD_CAPS, WindowInput::kAlphaLock},
        {KMOD_LSHIFT | KMOD_LCTRL | KMOD_RALT,
         WindowInput::kShiftKey | WindowInput::kCommandKey | WindowInput::kOptionKey},
    };
    for (Case const& c : cases)
        EXPECT_EQ(SdlInput::modifiers(c.mod), c.word) << c.mod;
}

TEST(SdlInput, MouseEventsCarryButtonClicksPositionAndModifiers) {
    SdlInput input;
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_RIGHT;
    down.button.clicks = 2;
    down.button.x = 12;
    down.button.y = 34;
    SDL_Event drag{};
    drag.type = SDL_MOUSEMOTION;
    drag.motion.state = SDL_BUTTON_RMASK;
    drag.motion.x = 15;
    drag.motion.y = 36;
    // The release copies the press, keeping its button, clicks and position.
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    SDL_Event move = drag;
    // Motion with no button held becomes kMouseMoved with button 0.
    move.motion.state = 0;
    SDL_Event extra = down;
    extra.button.button = SDL_BUTTON_X1; // no such button on the old host
    // The shift passed to feed reaches the mouse records; five events give four records because
    // the X1 press is dropped.
    auto out = feed(input, {down, drag, up, move, extra}, KMOD_LSHIFT);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].kind, WindowInput::kMouseDown);
    EXPECT_EQ(out[0].button, WindowInput::kSecondaryButton);
    EXPECT_EQ(out[0].clicks, 2);
    EXPECT_EQ(out[0].x, 12);
    EXPECT_EQ(out[0].y, 34);
    EXPECT_EQ(out[0].modifiers, WindowInput::kShiftKey);
    EXPECT_EQ(out[1].kind, WindowInput::kMouseDragged);
    EXPECT_EQ(out[1].button, WindowInput::kSecondaryButton);
    EXPECT_EQ(out[2].kind, WindowInput::kMouseUp);
    EXPECT_EQ(out[3].kind, WindowInput::kMouseMoved);
    EXPECT_EQ(out[3].button, 0);
    // With left and right both held, the primary button is reported.
    EXPECT_EQ(SdlInput::heldButton(SDL_BUTTON_LMASK | SDL_BUTTON_RMASK),
              WindowInput::kPrimaryButton);
}

TEST(SdlInput, WindowEventsAndOneResizeReportedOnce) {
    SdlInput input;
    auto window = [](Uint8 event, int w = 0, int h = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.data1 = w;
        e.window.data2 = h;
        return e;
    };
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // RESIZED and SIZE_CHANGED with the same 300 by 200 give a single kResized, so eight events
    // give seven kinds; the close event gives kCloseBox and SDL_QUIT gives kQuit.
    auto out = feed(input, {window(SDL_WINDOWEVENT_SHOWN), window(SDL_WINDOWEVENT_FOCUS_GAINED),
                            window(SDL_WINDOWEVENT_RESIZED, 300, 200),
                            window(SDL_WINDOWEVENT_SIZE_CHANGED, 300, 200),
                            window(SDL_WINDOWEVENT_MINIMIZED), window(SDL_WINDOWEVENT_RESTORED),
                            window(SDL_WINDOWEVENT_CLOSE), quit});
    std::vector<WindowInput::Kind> kinds;
    for (auto const& in : out)
        kinds.push_back(in.kind);
    std::vector<WindowInput::Kind> const expected = {
        WindowInput::kShown,     WindowInput::kActivated, WindowInput::kResized,
        WindowInput::kMinimised, WindowInput::kRestored,  WindowInput::kCloseBox,
        WindowInput::kQuit};
    EXPECT_EQ(kinds, expected);
    // Record 2 is the single resize, carrying the new size.
    EXPECT_EQ(out[2].width, 300);
    EXPECT_EQ(out[2].height, 200);
}

// The dummy driver gives windows a surface in memory: what present copies can be read back.
TEST(SdlWindowHeadless, PresentCopiesOnlyTheChangedRectanglesAfterTheFirstCopy) {
    // An empty callback: no input is watched here.
    auto window = host::SdlWindow::create(0, 0, 8, 4, {});
    ASSERT_TRUE(window);
    std::vector<uint32_t> pixels(8 * 4, 0xFF102030u);
    // An empty rectangle list on the first present still copies the whole image.
    window->present(pixels.data(), 8, 8, 4, {});
    uint32_t argb = 0;
    ASSERT_TRUE(window->surfacePixel(7, 3, argb));
    EXPECT_EQ(argb, 0xFF102030u); // the first copy takes everything

    std::fill(pixels.begin(), pixels.end(), 0xFFFFFFFFu);
    // Rect{1, 1, 2, 2} covers cells 1 to 2 on both axes, so (3,1) and (0,0) keep the old colour.
    window->present(pixels.data(), 8, 8, 4, {host::SdlWindow::Rect{1, 1, 2, 2}});
    ASSERT_TRUE(window->surfacePixel(1, 1, argb));
    EXPECT_EQ(argb, 0xFFFFFFFFu);
    ASSERT_TRUE(window->surfacePixel(2, 2, argb));
    EXPECT_EQ(argb, 0xFFFFFFFFu);
    ASSERT_TRUE(window->surfacePixel(3, 1, argb));
    EXPECT_EQ(argb, 0xFF102030u);
    ASSERT_TRUE(window->surfacePixel(0, 0, argb));
    EXPECT_EQ(argb, 0xFF102030u);
    // Rectangles beyond the window are cut to it.
    window->present(pixels.data(), 8, 8, 4, {host::SdlWindow::Rect{6, 2, 100, 100}});
    ASSERT_TRUE(window->surfacePixel(7, 3, argb));
    EXPECT_EQ(argb, 0xFFFFFFFFu);
    // Column 8 lies outside the width of 8, so surfacePixel reports false.
    EXPECT_FALSE(window->surfacePixel(8, 0, argb));
}

// A click carries the modifiers as the key events before it left them. SDL's own state is ahead
// by the events still queued: here, as when SDL has read all five from the server before the
// loop takes the first, it already has the shift let go.
TEST(SdlWindowHeadless, AClickCarriesTheModifiersOfTheKeysTakenBeforeIt) {
    std::vector<WindowInput> clicks;
    // Only presses and releases are kept, with the modifiers the window gave them.
    auto window = host::SdlWindow::create(0, 0, 8, 4, [&clicks](WindowInput const& in) {
        if (in.kind == WindowInput::kMouseDown || in.kind == WindowInput::kMouseUp)
            clicks.push_back(in);
    });
    ASSERT_TRUE(window);
    Uint32 const id = window->id();
    // Events pushed by hand must carry the window's id to reach this window.
    auto shift = [id](Uint32 type, Uint16 mod) {
        SDL_Event e = keyEvent(type, SDLK_LSHIFT, mod);
        e.key.windowID = id;
        return e;
    };
    auto button = [id](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = id;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.clicks = 1;
        return e;
    };
    // SDL's modifier state starts clear, so any shift on the clicks must come from the queued key
    // events.
    SDL_SetModState(KMOD_NONE);
    // Shift down, a press and a release while held, shift up, then one more press: the first two
    // clicks carry shift and the third does not.
    for (SDL_Event e :
         {shift(SDL_KEYDOWN, KMOD_LSHIFT), button(SDL_MOUSEBUTTONDOWN), button(SDL_MOUSEBUTTONUP),
          shift(SDL_KEYUP, KMOD_NONE), button(SDL_MOUSEBUTTONDOWN)})
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    // The loop is pumped until all three clicks have arrived, so their modifiers can be checked.
    ASSERT_TRUE(tess_test::pumpUntil([&clicks] { return clicks.size() == 3; }));
    EXPECT_EQ(clicks[0].modifiers, WindowInput::kShiftKey);
    EXPECT_EQ(clicks[1].modifiers, WindowInput::kShiftKey);
    EXPECT_EQ(clicks[2].modifiers, 0u);
}

} // namespace
