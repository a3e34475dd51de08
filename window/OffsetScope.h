#pragma once

#include "window/Graphics.h"

namespace window {

// Shifts a context's drawing offset for a scope and shifts it back at the end.
class OffsetScope {
public:
    OffsetScope(Graphics& g, int dx, int dy) : m_g(g), m_dx(dx), m_dy(dy) { m_g.setOffset(dx, dy); }
    ~OffsetScope() { m_g.setOffset(-m_dx, -m_dy); }
    OffsetScope(OffsetScope const&) = delete;
    OffsetScope& operator=(OffsetScope const&) = delete;

private:
    Graphics& m_g;
    int m_dx;
    int m_dy;
};

} // namespace window
