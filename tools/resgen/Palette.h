#pragma once

#include "tools/resgen/Colour.h"

// The colours of the game's look, one warm palette with the light from above: panels of dark
// stained walnut with brass fittings, a walnut gallery with a green felt table, cream text on
// dark ground and ink text on brass. (The "slate" names are the panels' dark wood.)
namespace resgen::palette {

constexpr Rgba kWoodDark = Rgba::hex(0x3A2314);
constexpr Rgba kWood = Rgba::hex(0x5A3720);
constexpr Rgba kWoodLight = Rgba::hex(0x7B4E2C);

constexpr Rgba kFelt = Rgba::hex(0x1F4D47);
constexpr Rgba kFeltDark = Rgba::hex(0x173B36);

constexpr Rgba kBrassLight = Rgba::hex(0xF3E2B5);
constexpr Rgba kBrass = Rgba::hex(0xD6B26C);
constexpr Rgba kBrassDark = Rgba::hex(0x9A7437);
constexpr Rgba kBrassDeep = Rgba::hex(0x5E4520);

constexpr Rgba kSlateLight = Rgba::hex(0x5B4333);
constexpr Rgba kSlate = Rgba::hex(0x3F2E23);
constexpr Rgba kSlateDark = Rgba::hex(0x251A13);

constexpr Rgba kCream = Rgba::hex(0xF6EEDB);
constexpr Rgba kInk = Rgba::hex(0x3C2814);
constexpr Rgba kGreyText = Rgba::hex(0x9A9188);

constexpr Rgba kAccent = Rgba::hex(0xFFBB00);
constexpr Rgba kAccentDeep = Rgba::hex(0xE07F00);
constexpr Rgba kGo = Rgba::hex(0x3E9E4F);

constexpr Rgba kDisabledLight = Rgba::hex(0xA7A9AC);
constexpr Rgba kDisabled = Rgba::hex(0x7E8185);
constexpr Rgba kDisabledText = Rgba::hex(0x55585C);

constexpr Rgba kShadow = Rgba::hex(0x000000, 0.45);
constexpr Rgba kTransparent = Rgba::hex(0x000000, 0.0);

// The board colours that the options panel offers, in the game's colour-table order (1 to 15).
constexpr std::uint32_t kBoardColours[15] = {0x797979, 0xFFFFFF, 0x5866BF, 0x9999CC, 0x795EB9,
                                             0xFF9900, 0xCC3300, 0xE35F33, 0xFF9999, 0x8AC2BB,
                                             0x379425, 0xFFCC00, 0x5B6D31, 0x69492C, 0x000000};

} // namespace resgen::palette
