#pragma once

#include "window/Graphics.h"

namespace window {

// Makes a context's target current for the scope: beginDrawing on construction, endDrawing on
// destruction.
class DrawInPort {
public:
    explicit DrawInPort(Graphics* g) : m_g(g) { m_g->beginDrawing(); }
    ~DrawInPort() { m_g->endDrawing(); }
    DrawInPort(DrawInPort const&) = delete;
    DrawInPort& operator=(DrawInPort const&) = delete;

private:
    Graphics* m_g;
};

} // namespace window
