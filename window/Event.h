#pragma once

#include "core/ClassDecl.h"
#include "core/Object.h"
#include "core/Ref.h"

#include <cstdint>

namespace window {

// One input or action event. Made with one reference by its creator, which hands it to one pane
// operation or receiver and releases it when that returns; whoever keeps it longer (the
// canvas's input queue) takes its own reference. It holds one reference each to its source and
// its argument.
//
// Threads: input events are made on the main thread, action events on whichever thread raises
// them; the reference count is atomic, so either side may release a queued event last. The
// fields are set by the creator before the event is handed on and not changed afterwards.
class Event : public lang::Object {
public:
    TESS_CLASS(Event, lang::Object);

    // Ids.
    static constexpr int kMouseDown = 1;
    static constexpr int kMouseMove = 2; // no button down; also right after every release
    static constexpr int kMouseUp = 3;
    static constexpr int kMouseDrag = 4;
    static constexpr int kKeyDown = 5; // a press or an auto-repeat
    static constexpr int kKeyUp = 6;
    static constexpr int kAction = 7; // raised by a sprite or the game

    // Modifier bits. Mouse events: kModCommand for the command, option or control key,
    // kModShift for shift, and kModSecondaryButton (which holds kModCommand) for a press,
    // release or drag with the secondary button. Key-down events: only kModCommand, for the
    // command key. Key-up events carry none.
    static constexpr int kModCommand = 1;
    static constexpr int kModShift = 2;
    static constexpr int kModSecondary = 4;
    static constexpr int kModSecondaryButton = kModSecondary | kModCommand;

    // The host's modifier word, from which the bits are made.
    static constexpr unsigned kHostCommandKey = 0x0100;
    static constexpr unsigned kHostShiftKey = 0x0200;
    static constexpr unsigned kHostOptionKey = 0x0800;
    static constexpr unsigned kHostControlKey = 0x1000;

    // Key values: the host's character byte as a signed byte (bytes 128 to 255 give -128 to
    // -1); for the function-key character, kFunctionKeyBase plus the host's virtual key code.
    static constexpr int kKeyEnter = 3; // a key down of Enter carries kKeyReturn
    static constexpr int kKeyBackspace = 8;
    static constexpr int kKeyReturn = 13;
    static constexpr int kKeyFunction = 16;
    static constexpr int kKeyEscape = 27;
    static constexpr int kKeyLeftArrow = 28;
    static constexpr int kKeyRightArrow = 29;
    static constexpr int kKeyUpArrow = 30;
    static constexpr int kKeyDownArrow = 31;
    static constexpr int kKeySpace = 32;
    static constexpr int kKeyDelete = 127;
    static constexpr int kFunctionKeyBase = 1000;

    // Takes a reference to the source and to the argument (either may be null); modifiers,
    // key and clicks start at 0, and so do x, y and time until the creator sets them.
    Event(lang::Object* source, int id, lang::Object* argument);
    Event(lang::Object& source, int id, lang::Object& argument) : Event(&source, id, &argument) {}
    Event(Event const&) = delete;
    Event& operator=(Event const&) = delete;
    // Releases the argument, then the source.
    ~Event() override = default;

    // The key value of a host key event: `character` the host's character byte, `virtualKey`
    // its virtual key code. Only a key down turns Enter into Return.
    static int keyValue(unsigned char character, unsigned virtualKey, bool keyDown);
    // The modifier bits of a mouse event from the host's modifier word; `button` is the host's
    // button number (2 the secondary one), 0 where the event reads no button (moves).
    static int mouseModifiers(unsigned hostModifiers, int button);
    // The modifier bits of a key down from the host's modifier word.
    static int keyDownModifiers(unsigned hostModifiers);

    int id;
    int x = 0;
    int y = 0;
    int modifiers = 0;
    int key = 0;
    int clicks = 0;   // mouse down: the click count; key down: 1 first press, 2 auto-repeat
    int32_t time = 0; // lang::System::currentTimeMillis() when made
    // In this order, so that the argument is released before the source.
    lang::Ref<lang::Object> source;
    lang::Ref<lang::Object> argument;
};

} // namespace window
