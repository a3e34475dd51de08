#pragma once

#include "core/ClassDecl.h"
#include "core/Ref.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteArray.h"

#include <cstdint>

namespace jigsaw {

class PieceSprite;

// The puzzle picture above the start panel with the cut lines of the grid that the panel's
// settings would make. The board controller sets the picture as the image, builds a grid of
// pieces without images and hands it over with copyPieces; the preview keeps its own
// references, so the grid may be replaced afterwards without changing the lines.
//
// Ownership: the copied array and one reference to each piece in it.
// Threads: copyPieces and releasePieces run on the input thread, drawSprite on the main
// thread; the canvas lock serialises them. drawSprite sets the shared curve smoothness for its
// own drawing and restores it.
class PreviewSprite : public sprite::Sprite {
public:
    TESS_CLASS(PreviewSprite, Sprite);

    PreviewSprite() = default;
    ~PreviewSprite() override;
    PreviewSprite(PreviewSprite const&) = delete;
    PreviewSprite& operator=(PreviewSprite const&) = delete;

    // Copies the current grid, taking a reference to each piece; the lines are drawn with the
    // given number of segments per side.
    void copyPieces(int smoothness);
    // The copied piece at (row, column), or null.
    PieceSprite* getPiece(int row, int column) const;
    void releasePieces();
    // The picture, then every copied piece's cut lines relative to the sprite's position.
    void drawSprite(window::Graphics& g) override;

    int getRows() const { return rows; }
    int getColumns() const { return columns; }
    int getSmoothness() const { return smoothness; }

private:
    lang::Ref<sprite::SpriteArray> pieces; // row + (column - 1) x rows - 1
    int32_t rows = 0;
    int32_t columns = 0;
    int32_t smoothness = 0;
};

} // namespace jigsaw
