#pragma once

#include "core/ClassDecl.h"
#include "sprite/FancyContainer.h"

namespace jigsaw {

// The board: a container of the background layers, the pieces and the gadgets. The carried
// group (the pieces with a shadow) is drawn above every other child, over its own shadows.
//
// Threads: as FancyContainer; drawChildSprites runs on the main thread with the children lock
// held, and takes each shadowed piece's lock while it draws that piece's shadow.
class BackgroundSprite : public sprite::FancyContainer {
public:
    TESS_CLASS(BackgroundSprite, FancyContainer);

    BackgroundSprite(int width, int height) : FancyContainer(width, height) {}

    // Nothing while the board is hidden; otherwise three passes over the children in their
    // order, each child only where its bounds meet the region: every child but the shadowed
    // pieces, then the shadows of those pieces, then the pieces.
    void drawChildSprites(window::Graphics* g, util::Region* clipRegion) override;
};

} // namespace jigsaw
