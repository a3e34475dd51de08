#include "window/Color.h"

namespace window {

// Made ahead of the ordinary statics, so that static objects elsewhere (the sprite class
// objects, the panes' defaults) may copy them whatever the order of the files.
[[gnu::init_priority(1000)]] Color Color::blue(0, 0, 255);
[[gnu::init_priority(1000)]] Color Color::red(204, 0, 0);
[[gnu::init_priority(1000)]] Color Color::green(0, 255, 0);
[[gnu::init_priority(1000)]] Color Color::black(0, 0, 0);
[[gnu::init_priority(1000)]] Color Color::white(255, 255, 255);
[[gnu::init_priority(1000)]] Color Color::orange(255, 102, 0);
[[gnu::init_priority(1000)]] Color Color::yellow(255, 255, 0);
[[gnu::init_priority(1000)]] Color Color::gray(128, 128, 128);

Color::Color(int rgb) : m_value(uint32_t(rgb) | 0xFF000000u) {}

Color::Color(int r, int g, int b)
    : m_value(0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b)) {}

bool Color::equals(lang::Object& other) const {
    if (!other.typeof(type()))
        return false;
    Color const* c = dynamic_cast<Color const*>(&other);
    return c != nullptr && c->m_value == m_value;
}

} // namespace window
