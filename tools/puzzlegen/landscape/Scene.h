#pragma once

#include "tools/puzzlegen/Rgb.h"

#include <cstdint>
#include <vector>

// What one landscape picture shows: its sky, its ranges of hills from far to near, its water
// and its foreground. Landscape.cpp paints a scene; Scenes.cpp holds the scenes of the packs.
namespace puzzlegen::landscape {

enum class TreeKind { None, Pine, Broadleaf };
enum class Foreground { None, Meadow, Reeds, Rocks, Snow };

struct Sky {
    Rgb zenith, horizon;
    double gradientPower = 1.6; // above 1: the horizon colour keeps lower
    // The sun (or the moon when moon is set): centre as fractions of the width and the
    // height above the water line, radius in pixels.
    double sunX = 0.5, sunHeight = 0.3, sunRadius = 22;
    Rgb sunColour, glowColour;
    double glow = 0.5;
    bool moon = false;
    bool stars = false;
    double cloudCover = 0.4; // 0: clear, 1: overcast
    Rgb cloudLit, cloudShade;
};

// One range of hills. Ranges are listed from the farthest to the nearest.
struct Range {
    double baseline;  // fraction of the height above the water line where the ridge averages
    double amplitude; // fraction of the height
    double roughness; // 0 smooth hills, 1 jagged peaks
    double frequency; // ridge features across the width
    Rgb lit, shade;   // sunlit and shaded slopes before haze
    double snow = 0;  // 0: none; else the top fraction of the range that is white
    TreeKind trees = TreeKind::None;
    double treeDensity = 0; // trees per 100 pixels of ridge
    Rgb treeColour;
    Rgb treeColour2; // each tree takes a colour between the two
};

struct Scene {
    std::uint64_t seed = 1;
    Sky sky;
    Rgb haze;          // the colour that distance fades to
    double hazeAmount; // at the farthest range
    double mist = 0;   // low mist over the water line, 0 to 1
    double waterLine;  // fraction of the height where land meets the water
    Rgb water;         // the water's own colour where it reflects little
    double waveScale = 1;
    double glitter = 1;           // strength of the sun's path on the water
    Rgb sunlight{1.25, 1.2, 1.0}; // what the light does to sunlit leaves
    std::vector<Range> ranges;
    Foreground foreground = Foreground::None;
    Rgb foregroundColour;
    std::vector<Rgb> flowers; // colours of flowers, for a meadow
};

} // namespace puzzlegen::landscape
