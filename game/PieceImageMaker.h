#pragma once

#include "core/Ref.h"

#include <cstdint>
#include <vector>

namespace window {
class Image;
}

namespace jigsaw {

class PieceSprite;

// Makes the images of one piece: the puzzle picture cut along the piece's outline (its four
// sides around its cell, the cell's top-left corner at (gMaxLobe, gMaxLobe) of the sprite's
// box), with a bevelled rim and an anti-aliased edge, and that image turned by the piece's
// rotation. The outline is filled at three times the sprite's size; reducing it by the area
// average of each 3 x 3 block gives the edge and the two rims their alpha.
//
// A maker reads the piece (size, cell, sides, rotation) and PieceSprite's cut statics as they
// are when it runs, and changes neither: the piece installs what it answers. It is made and
// used on one thread, by a caller that holds what PieceSprite's contract asks for the statics.
class PieceImageMaker {
public:
    explicit PieceImageMaker(PieceSprite const& piece) : piece(piece) {}

    // The rotation 0 image over the picture, with the band beyond the sprite's W x H cleared;
    // null when it cannot be made.
    lang::Ref<window::Image> buildUnrotated(window::Image& picture, int smoothness) const;
    // The W x H part of the unrotated image turned by the piece's rotation, in an image of its
    // size with the band transparent; null when it cannot be made.
    lang::Ref<window::Image> turned(window::Image& unrotated) const;

private:
    // The outline filled black on white at three times the sprite's size; null when the
    // scratch image cannot be made.
    lang::Ref<window::Image> drawOutline(int smoothness) const;
    // The alpha of the outline and of the two bevel rims at the sprite's size: the 3x outline
    // (less its copy moved by (2, 2) or (-2, -2)) reduced by the area average of each 3 x 3
    // block, which is what BitmapScaler's area average gives for a 3:1 reduction.
    struct Masks {
        std::vector<uint8_t> outline;
        std::vector<uint8_t> light;
        std::vector<uint8_t> dark;
    };
    Masks outlineMasks(window::Image& outline) const;

    PieceSprite const& piece;
};

} // namespace jigsaw
