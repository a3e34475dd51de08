#pragma once

// The pieces that the game's small panels are made of: plain pictures, two-look buttons and
// the hit test of a child. Positions are relative to the panel.

#include "core/Ref.h"
#include "sprite/ButtonSprite.h"
#include "sprite/Sprite.h"

namespace jigsaw::panel_parts {

// A plain sprite showing image at (x, y).
inline lang::Ref<sprite::Sprite> picture(window::Image* image, int x, int y) {
    auto s = lang::adoptRef(new sprite::Sprite);
    s->setImage(image);
    s->setPosition(x, y);
    return s;
}

// A button over a sheet of one column and two rows: normal frame 0, hover frame 1, no
// disabled or selected looks; enabled.
inline lang::Ref<sprite::ButtonSprite> button(window::Image* sheet, int x, int y) {
    auto b = lang::adoptRef(new sprite::ButtonSprite(sheet, 1, 2, 1, 0, -1, -1, -1));
    b->setPosition(x, y);
    b->enable(1);
    return b;
}

// The hit test of a child reads its bounds as last computed: compute them first.
inline bool holds(sprite::Sprite& s, int x, int y) {
    s.getBounding();
    return s.hittest(x, y);
}

} // namespace jigsaw::panel_parts
