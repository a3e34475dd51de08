#include "game/BackgroundSprite.h"

#include "game/PieceSprite.h"

namespace jigsaw {

void BackgroundSprite::drawChildSprites(window::Graphics* g, util::Region* clipRegion) {
    if (!visibleNow())
        return;
    enum class Pass { kOthers, kShadows, kCarried };
    for (Pass pass : {Pass::kOthers, Pass::kShadows, Pass::kCarried}) {
        for (int i = 0; i < children.size(); ++i) {
            auto* child = static_cast<sprite::SpriteBase*>(children.elementAtUnsafe(i));
            if (!child || !child->visibleNow() || !clipRegion->inRegion(*child->getBounding()))
                continue;
            PieceSprite* piece =
                child->typeof(PieceSprite::type()) ? static_cast<PieceSprite*>(child) : nullptr;
            bool const carried = piece && piece->hasShadow();
            if (pass == Pass::kOthers && !carried)
                child->drawSprite(*g);
            else if (pass == Pass::kShadows && carried)
                piece->drawShadow(*g);
            else if (pass == Pass::kCarried && carried)
                piece->drawSprite(*g);
        }
    }
}

} // namespace jigsaw
