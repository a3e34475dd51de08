#pragma once

#include <string>
#include <vector>

namespace makepack {

// What the game makes of a pack's picture, told to the person who makes the pack: the size
// the board plays it at (fitted into the board's 640 x 480 picture box as the game fits it,
// its shape kept), whether that is too small to play, and whether the picture is far from the
// board's 4:3 shape or smaller than the box.
class PictureShape {
public:
    // The board's picture box, the size a 4:3 picture is played at.
    static constexpr int kBoxWidth = 640;
    static constexpr int kBoxHeight = 480;
    // The smallest picture played: three of the start panel's smallest cells (24 x 18) each
    // way, so that its slider offers more than one puzzle and the picture preview's two
    // 16-pixel buttons stand apart over the picture rather than covering it.
    static constexpr int kMinWidth = 72;
    static constexpr int kMinHeight = 54;

    PictureShape(int width, int height);

    int playedWidth() const { return m_playedWidth; }
    int playedHeight() const { return m_playedHeight; }
    // Why a pack of this picture is refused, or "" when it is not.
    std::string refusal() const;
    // What the person should know about the picture: one sentence each, none when it is at
    // least 640 x 480 and near 4:3.
    std::vector<std::string> warnings() const;

private:
    // Wider than 16:9 or taller than wide: played at less than three quarters of the box.
    bool farFromFourByThree() const;
    std::string size() const;
    std::string played() const;

    int m_width;
    int m_height;
    int m_playedWidth = 0;
    int m_playedHeight = 0;
};

} // namespace makepack
