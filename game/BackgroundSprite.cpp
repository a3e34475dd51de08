/*
 * Draws the board's children in three passes over a single list of the children that meet the clip
 * region, so each carried piece's shadow lands above every other child and below every carried
 * piece.
 */
#include "game/BackgroundSprite.h"

#include "game/PieceSprite.h"

#include <vector>

namespace jigsaw {

void BackgroundSprite::drawChildSprites(window::Graphics* g, util::Region* clipRegion) {
    if (!visibleNow())
        return;
    // The children that meet the region, found once: a redraw meets a few of hundreds.
    std::vector<sprite::SpriteBase*> const meeting = childrenMeeting(*clipRegion);
    enum class Pass { kOthers, kShadows, kCarried };
    for (Pass pass : {Pass::kOthers, Pass::kShadows, Pass::kCarried}) {
        for (sprite::SpriteBase* child : meeting) {
            // A child that is not a PieceSprite never counts as carried, so it is drawn in the
            // first pass only.
            PieceSprite* piece =
                child->typeof(PieceSprite::type()) ? static_cast<PieceSprite*>(child) : nullptr;
            bool const carried = piece && piece->hasShadow();
            // Each child is drawn once, in the first or the third pass; within a pass the children
            // keep their order.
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
