/*
 * Turns host key bytes and modifier words into the event's key values and modifier bits.
 */
#include "window/Event.h"

namespace window {

Event::Event(lang::Object* source, int id, lang::Object* argument)
    : id(id), source(lang::retainRef(source)), argument(lang::retainRef(argument)) {}

// Character 16 with virtual key 122 gives 1122; byte 200 gives -56; Enter gives 13 only on a key
// down.
int Event::keyValue(unsigned char character, unsigned virtualKey, bool keyDown) {
    if (character == kKeyFunction)
        return kFunctionKeyBase + int(virtualKey);
    if (keyDown && character == kKeyEnter)
        return kKeyReturn;
    return int(static_cast<signed char>(character));
}

int Event::mouseModifiers(unsigned hostModifiers, int button) {
    int bits = 0;
    if (hostModifiers & kHostShiftKey)
        bits |= kModShift;
    // Shift, option and button 2 together give 2 | 1 | 5 = 7.
    if (hostModifiers & (kHostCommandKey | kHostOptionKey | kHostControlKey))
        bits |= kModCommand;
    if (button == 2)
        bits |= kModSecondaryButton;
    return bits;
}

int Event::keyDownModifiers(unsigned hostModifiers) {
    return (hostModifiers & kHostCommandKey) ? kModCommand : 0;
}

} // namespace window
