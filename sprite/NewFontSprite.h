#pragma once

namespace sprite {

// The bitmap-font sprite. For now only the setting that the options store loads.
class NewFontSprite {
public:
    // Extra pixels between lines beyond a font's ascent and descent (option
    // "nonAscentDescent"). Set once at start-up, before the sprites that read it exist.
    static inline int g_nonAscentDescent = 2;
};

} // namespace sprite
