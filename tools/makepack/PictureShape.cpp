/*
 * Judges whether a picture's size makes a good puzzle, using the game's own fitting of a picture
 * into the board box to find the size it is played at. The refusal applies when that played size
 * falls below the smallest puzzle picture. The warnings flag a shape far from 4:3 and a picture
 * smaller than the box on both sides.
 */
#include "tools/makepack/PictureShape.h"

#include "game/PieceSprite.h"

#include <cstdint>

namespace makepack {

// The played size is computed once, with the game's fitting, and used by both refusal and
// warnings.
PictureShape::PictureShape(int width, int height) : m_width(width), m_height(height) {
    jigsaw::PieceSprite::fitToBox(width, height, kBoxWidth, kBoxHeight, m_playedWidth,
                                  m_playedHeight);
}

bool PictureShape::farFromFourByThree() const {
    // Wider than 16:9, or taller than wide: 1920 x 1080 is not far, since 9 x 1920 equals 16 x
    // 1080, but 1921 x 1080 is.
    return 9 * int64_t(m_width) > 16 * int64_t(m_height) || m_width < m_height;
}

std::string PictureShape::size() const {
    return std::to_string(m_width) + " x " + std::to_string(m_height);
}

std::string PictureShape::played() const {
    return std::to_string(m_playedWidth) + " x " + std::to_string(m_playedHeight);
}

std::string PictureShape::refusal() const {
    if (m_playedWidth >= kMinWidth && m_playedHeight >= kMinHeight)
        return "";
    std::string why = "the picture is " + size();
    // The played size is named only when the game changes it.
    if (m_playedWidth != m_width || m_playedHeight != m_height)
        why += ", which the game plays at " + played();
    why += ": that is smaller than the smallest puzzle picture, " + std::to_string(kMinWidth) +
           " x " + std::to_string(kMinHeight) + " pixels";
    why += farFromFourByThree() ? "; use a larger picture, or one nearer to 4:3"
                                : "; use a larger picture";
    return why;
}

std::vector<std::string> PictureShape::warnings() const {
    std::vector<std::string> out;
    std::string const box = std::to_string(kBoxWidth) + " x " + std::to_string(kBoxHeight);
    // Both warnings can apply to one picture, and they are given in this order.
    if (farFromFourByThree())
        out.push_back("the picture is " + size() + ", far from the board's 4:3 shape: it is " +
                      "played at " + played() + ", a smaller puzzle than a 4:3 picture's " + box);
    if (m_width < kBoxWidth && m_height < kBoxHeight)
        out.push_back("the picture is " + size() + ", smaller than " + box +
                      ": it is played at its own size, with smaller pieces than a " + box +
                      " picture gives");
    return out;
}

} // namespace makepack
