#include "sprite/SpriteBase.h"

namespace sprite {

void SpriteBase::handleAction(lang::Object*, lang::String const&) {}

bool SpriteBase::nextFrame(int, util::RectangleNM&, util::Region&) {
    return false;
}

bool SpriteBase::action(window::Event*) {
    return false;
}

} // namespace sprite
