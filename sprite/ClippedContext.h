#pragma once

#include "core/RectangleNM.h"
#include "core/Ref.h"
#include "window/Graphics.h"

namespace sprite {

// The context a sprite draws on: g itself, or, when the sprite has a clip or an exclude
// rectangle, a child of g restricted to the clip and with the exclude rectangle cut out,
// disposed of and released at the end of the scope.
class ClippedContext {
public:
    ClippedContext(window::Graphics& g, util::RectangleNM const* clip,
                   util::RectangleNM const* exclude)
        : m_g(&g) {
        if (!clip && !exclude)
            return;
        m_child = lang::adoptRef(g.create());
        if (clip)
            m_child->clipRect(clip->x, clip->y, clip->width, clip->height);
        if (exclude)
            m_child->clipExclude(exclude->x, exclude->y, exclude->width, exclude->height);
        m_g = m_child.get();
    }
    ~ClippedContext() {
        if (m_child)
            m_child->dispose();
    }
    ClippedContext(ClippedContext const&) = delete;
    ClippedContext& operator=(ClippedContext const&) = delete;

    window::Graphics& operator*() const { return *m_g; }
    window::Graphics* operator->() const { return m_g; }

private:
    window::Graphics* m_g;
    lang::Ref<window::Graphics> m_child;
};

} // namespace sprite
