// The fractal pack's views: where each looks, and its colours.
#include "tools/puzzlegen/fractal/EscapeTime.h"
#include "tools/puzzlegen/fractal/Fractal.h"

namespace puzzlegen::fractal {

namespace {

// Warm golds and deep blues.
constexpr CosinePalette kGoldAndBlue{
    {0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}, {1.0, 1.0, 1.0}, {0.0, 0.10, 0.20}};
// Sea greens, teal and coral.
constexpr CosinePalette kReef{{0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}, {1.0, 1.0, 0.5}, {0.8, 0.9, 0.3}};
// Fire: reds, oranges and pale yellow.
constexpr CosinePalette kEmber{
    {0.6, 0.4, 0.3}, {0.45, 0.35, 0.3}, {1.0, 1.0, 1.0}, {0.0, 0.12, 0.28}};
// Violet, magenta and ice.
constexpr CosinePalette kAurora{
    {0.5, 0.45, 0.6}, {0.5, 0.45, 0.4}, {1.0, 1.0, 1.0}, {0.3, 0.2, 0.2}};
// Spring greens and sky.
constexpr CosinePalette kMeadow{
    {0.5, 0.55, 0.45}, {0.45, 0.4, 0.45}, {0.9, 1.0, 1.1}, {0.55, 0.35, 0.15}};

} // namespace

// Each view sets only the fields it needs and leaves the rest of EscapeView at their defaults. The
// narrower views use more iterations: goldenSpiral, 0.00046 wide, uses 2200, while seahorseValley,
// 0.0065 wide, uses 900.
resgen::Picture seahorseValley(int width, int height) {
    EscapeView v;
    v.centre = {-0.7453, 0.1127};
    // width is the plane's extent across the picture, so at 1000 pixels each pixel covers
    // 0.0000065 units.
    v.width = 0.0065;
    v.rotation = 0.2;
    v.maxIterations = 900;
    v.palette = kReef;
    v.colourScale = 0.09;
    // renderEscape uses inside for points that never escape, scaled by how close their orbit came
    // to the origin.
    v.inside = Rgb::hex(0x0E2030);
    return renderEscape(v, width, height);
}

resgen::Picture coralSpirals(int width, int height) {
    EscapeView v;
    v.centre = {-0.77568377, 0.13646737};
    v.width = 0.0035;
    v.maxIterations = 900;
    v.palette = kGoldAndBlue;
    v.colourScale = 0.08;
    v.colourOffset = 0.3;
    v.inside = Rgb::hex(0x141A38);
    return renderEscape(v, width, height);
}

resgen::Picture goldenSpiral(int width, int height) {
    EscapeView v;
    v.centre = {-0.743643887, 0.131825904};
    v.width = 0.00046;
    v.rotation = -0.6;
    v.maxIterations = 2200;
    v.palette = kEmber;
    v.colourScale = 0.07;
    v.inside = Rgb::hex(0x2A0E08);
    // Moves the relief light from the default 0.8 radians to 2.2, so the shading falls from
    // another side.
    v.lightAngle = 2.2;
    return renderEscape(v, width, height);
}

// A Julia view: each pixel's point is where z starts, c stays fixed at {-0.8, 0.156}, and a
// 2.9-wide window around the origin is shown.
resgen::Picture dragonJulia(int width, int height) {
    EscapeView v;
    v.centre = {0, 0};
    v.width = 2.9;
    v.julia = true;
    v.c = {-0.8, 0.156};
    v.maxIterations = 600;
    v.palette = kAurora;
    v.colourScale = 0.11;
    v.inside = Rgb::hex(0x241038);
    return renderEscape(v, width, height);
}

resgen::Picture lightningJulia(int width, int height) {
    EscapeView v;
    v.centre = {0.05, 0.0};
    v.width = 2.2;
    v.rotation = 0.5;
    v.julia = true;
    v.c = {-0.7269, 0.1889};
    v.maxIterations = 700;
    v.palette = kMeadow;
    v.colourScale = 0.12;
    v.inside = Rgb::hex(0x10301C);
    v.lightAngle = 2.6;
    return renderEscape(v, width, height);
}

} // namespace puzzlegen::fractal
