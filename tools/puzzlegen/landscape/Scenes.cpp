// The scenes of the landscapes pack. Heights are fractions of the picture's height; colours
// are chosen per scene for its time of day and season.
#include "tools/puzzlegen/landscape/Landscape.h"

namespace puzzlegen::landscape {

namespace {

// Shortens the colour literals in the scene tables below.
Rgb hex(std::uint32_t v) {
    return Rgb::hex(v);
}

// Builds a range with no trees, because Range's tree fields keep their defaults. A snow value of 0
// means no snow.
Range hills(double baseline, double amplitude, double roughness, double frequency, Rgb lit,
            Rgb shade, double snow = 0) {
    Range r;
    r.baseline = baseline;
    r.amplitude = amplitude;
    r.roughness = roughness;
    r.frequency = frequency;
    r.lit = lit;
    r.shade = shade;
    r.snow = snow;
    return r;
}

// Sets both tree colours to the same value, so every tree in the range gets one colour unless a
// scene overrides treeColour2 afterwards.
Range wooded(double baseline, double amplitude, double roughness, double frequency, Rgb lit,
             Rgb shade, double snow, TreeKind trees, double density, Rgb treeColour) {
    Range r = hills(baseline, amplitude, roughness, frequency, lit, shade, snow);
    r.trees = trees;
    r.treeDensity = density;
    r.treeColour = treeColour;
    r.treeColour2 = treeColour;
    return r;
}

} // namespace

// Each scene starts from Scene's defaults. hazeAmount and waterLine have no default, so every
// scene here sets both. Ranges go from far to near, and a range's index decides its depth and
// noise seeds in RangePainter.
Scene mountainLakeAtDawn() {
    Scene s;
    s.seed = 1101;
    // The Sky fields follow their declaration order: zenith, horizon, gradientPower, sunX,
    // sunHeight, sunRadius, sunColour, glowColour, glow, moon, stars, cloudCover, cloudLit,
    // cloudShade. With waterLine 0.6 on a picture 1000 px high, the horizon is at 600 and
    // sunHeight 0.05 puts the sun's centre at 600 × 0.95 = 570.
    s.sky = {hex(0x5C7FB8), hex(0xF6C49A), 1.5,  0.32,  0.05,  20,
             hex(0xFFF2D8), hex(0xFFB070), 0.55, false, false, 0.35,
             hex(0xFFE2C8), hex(0xA88AA8)};
    s.haze = hex(0xE8C6B8);
    s.hazeAmount = 0.75;
    s.mist = 0.55;
    s.waterLine = 0.6;
    s.water = hex(0x2F4660);
    s.waveScale = 0.8;
    s.glitter = 0; // the sun is still behind the peaks
    s.sunlight = {1.3, 1.15, 1.0};
    // For the first range, baseline 0.30 and amplitude 0.16 place the ridge between 0.14 and 0.46
    // of the height above the water line as the ridge shape runs from 0 to 1. The snow value 0.45
    // scales how far down from the crest the snow reaches.
    s.ranges = {
        hills(0.30, 0.16, 0.8, 3.0, hex(0xE9D3D6), hex(0x7D7FA8), 0.45),
        hills(0.20, 0.12, 0.85, 4.0, hex(0xC9B8C4), hex(0x5E6688), 0.25),
        wooded(0.09, 0.06, 0.35, 5.0, hex(0x6E8A74), hex(0x34483E), 0, TreeKind::Pine, 9,
               hex(0x3C5A42)),
        wooded(0.04, 0.04, 0.2, 6.0, hex(0x55704E), hex(0x243324), 0, TreeKind::Pine, 5,
               hex(0x2E4A30)),
    };
    // Only the foreground kind and its colour are set here, and any flowers list stays empty.
    s.foreground = Foreground::Reeds;
    s.foregroundColour = hex(0x5B6E38);
    return s;
}

Scene summerMeadow() {
    Scene s;
    s.seed = 1202;
    // sunX 0.78 places the sun well to the right of centre, and cloudCover 0.55 lowers the cloud
    // threshold in SkyPainter to 0.72 - 0.275 = 0.445.
    s.sky = {hex(0x2F6FC4), hex(0xBFDDF2), 1.2,  0.78,  0.62,  18,
             hex(0xFFFDF0), hex(0xFFF4D0), 0.35, false, false, 0.55,
             hex(0xFFFFFF), hex(0x93A7BF)};
    s.haze = hex(0xB9D3E6);
    s.hazeAmount = 0.6;
    s.mist = 0.1;
    s.waterLine = 0.62;
    s.water = hex(0x2C5870);
    s.waveScale = 1.0;
    // The first range gets no trees because it uses hills. The two nearer ranges are wooded.
    s.ranges = {
        hills(0.16, 0.08, 0.5, 3.0, hex(0x8FA9C0), hex(0x6D8AA6)),
        wooded(0.10, 0.06, 0.2, 3.5, hex(0x8DB060), hex(0x5A7A40), 0, TreeKind::Broadleaf, 8,
               hex(0x4E7A34)),
        wooded(0.05, 0.04, 0.1, 4.5, hex(0x9CC25E), hex(0x5E8A36), 0, TreeKind::Broadleaf, 4,
               hex(0x3F6E2A)),
    };
    // Each tree then takes a random colour between its range's treeColour and this one.
    s.ranges[1].treeColour2 = hex(0x7A9A36);
    s.ranges[2].treeColour2 = hex(0x2F5A2A);
    s.foreground = Foreground::Meadow;
    s.foregroundColour = hex(0x6E9E3A);
    // The colours that the meadow foreground uses for flowers.
    s.flowers = {hex(0xF5F0E8), hex(0xE94F4F), hex(0xF2C230), hex(0xB07CE0), hex(0xF08CC0)};
    return s;
}

Scene sunsetBay() {
    Scene s;
    s.seed = 1303;
    // The glow strength of 0.8 is the highest of these scenes, and gradientPower 1.9 keeps the
    // horizon colour low in the sky.
    s.sky = {hex(0x3B3370), hex(0xFF8A3D), 1.9, 0.62,  0.07,  30,
             hex(0xFFE9A8), hex(0xFF7A2A), 0.8, false, false, 0.45,
             hex(0xFFB46A), hex(0x6A3E6E)};
    s.haze = hex(0xD9785A);
    s.hazeAmount = 0.7;
    s.mist = 0.2;
    s.waterLine = 0.57;
    s.water = hex(0x2A2448);
    s.waveScale = 1.3;
    // This scene has only two ranges, so the first gets depth 1 and the second depth 0. glitter
    // and sunlight keep their defaults.
    s.ranges = {
        hills(0.10, 0.06, 0.4, 2.0, hex(0x8A5A78), hex(0x5A3A5E)),
        wooded(0.07, 0.09, 0.6, 2.5, hex(0x4A3048), hex(0x2C1E30), 0, TreeKind::Pine, 2,
               hex(0x231826)),
    };
    s.foreground = Foreground::Rocks;
    s.foregroundColour = hex(0x6A4A50);
    return s;
}

Scene moonlitFjord() {
    Scene s;
    s.seed = 1404;
    // With moon set, the disc uses sunColour and is drawn with a shaded face and darker rim. With
    // stars set, drawStars draws its stars.
    s.sky = {hex(0x070B22), hex(0x26406E), 1.3,  0.7,  0.55, 26,
             hex(0xF4F1DC), hex(0x9FB8E8), 0.45, true, true, 0.18,
             hex(0x8FA2C8), hex(0x1C2748)};
    s.haze = hex(0x2A3F68);
    s.hazeAmount = 0.6;
    s.mist = 0.3;
    s.waterLine = 0.63;
    s.water = hex(0x0A1426);
    s.waveScale = 0.9;
    s.glitter = 0.6;
    // Blue above red: sunlit leaves take a cool tint, because plantTrees multiplies tree colours
    // by this value.
    s.sunlight = {0.9, 1.0, 1.3};
    s.ranges = {
        hills(0.28, 0.2, 1.0, 2.6, hex(0x9AAAC8), hex(0x27345A), 0.35),
        hills(0.18, 0.14, 0.9, 3.4, hex(0x4A5A80), hex(0x16203C), 0.15),
        wooded(0.07, 0.05, 0.4, 5.0, hex(0x1E2A40), hex(0x0C1424), 0, TreeKind::Pine, 8,
               hex(0x0F1C24)),
    };
    // Left explicitly at None: the water and ranges reach the picture's edge.
    s.foreground = Foreground::None;
    return s;
}

Scene autumnValley() {
    Scene s;
    s.seed = 1505;
    s.sky = {hex(0x4D86C6), hex(0xEAD9B6), 1.4, 0.2,   0.42,  20,
             hex(0xFFF8E0), hex(0xFFD58A), 0.4, false, false, 0.45,
             hex(0xFFF6E6), hex(0x9A96A4)};
    s.haze = hex(0xD7CDB8);
    s.hazeAmount = 0.7;
    s.mist = 0.45;
    s.waterLine = 0.64;
    s.water = hex(0x2E3E3A);
    s.waveScale = 0.7;
    // Densities of 30 and 22 trees per 100 px mean 300 and 220 candidate trees across a picture
    // 1000 px wide, before plantTrees drops the ones in gaps between patches.
    s.ranges = {
        hills(0.22, 0.1, 0.6, 2.5, hex(0xA8A6B4), hex(0x7C7E94)),
        wooded(0.14, 0.08, 0.35, 3.5, hex(0xC0843E), hex(0x7A4A2A), 0, TreeKind::Broadleaf, 30,
               hex(0xC2642A)),
        wooded(0.07, 0.05, 0.25, 4.5, hex(0xD0903A), hex(0x7A3E22), 0, TreeKind::Broadleaf, 22,
               hex(0xD88A2A)),
        wooded(0.03, 0.03, 0.2, 6.0, hex(0x9A6A32), hex(0x4E3218), 0, TreeKind::Pine, 3,
               hex(0x2F4A2E)),
    };
    // Each of ranges 1 and 2 gets its own second colour, so its trees vary between two colours.
    s.ranges[1].treeColour2 = hex(0xB83A1E);
    s.ranges[2].treeColour2 = hex(0xE8B830);
    s.foreground = Foreground::Reeds;
    s.foregroundColour = hex(0xA08040);
    return s;
}

Scene winterEvening() {
    Scene s;
    s.seed = 1606;
    s.sky = {hex(0x44507E), hex(0xF2B8A8), 1.6,  0.7,   0.12,  18,
             hex(0xFFE6D0), hex(0xFF9C80), 0.45, false, false, 0.3,
             hex(0xF8D0C8), hex(0x8A80A0)};
    s.haze = hex(0xD8C0C8);
    s.hazeAmount = 0.7;
    s.mist = 0.35;
    s.waterLine = 0.6;
    s.water = hex(0x3A4868);
    s.waveScale = 0.6;
    s.glitter = 0.4;
    s.sunlight = {1.3, 1.15, 1.1};
    // Every range carries snow, including the two pine-wooded ones, so trees stand on white
    // slopes.
    s.ranges = {
        hills(0.24, 0.14, 0.9, 3.0, hex(0xF4E6EA), hex(0x8C90B8), 0.9),
        wooded(0.14, 0.09, 0.6, 3.8, hex(0xEEE4EC), hex(0x7A82A8), 0.8, TreeKind::Pine, 6,
               hex(0x30443C)),
        wooded(0.06, 0.04, 0.3, 5.0, hex(0xF6F0F4), hex(0x8A94B8), 0.9, TreeKind::Pine, 10,
               hex(0x22362E)),
    };
    // foregroundColour is set even though the foreground is Snow.
    s.foreground = Foreground::Snow;
    s.foregroundColour = hex(0x8A6A48);
    return s;
}

} // namespace puzzlegen::landscape
