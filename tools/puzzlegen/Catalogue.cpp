/*
 * Lists the sample puzzles that the generator makes: three categories, each with its folder, pack
 * identity, pack name, tab icon and six puzzles. Each puzzle carries a painter that takes a width
 * and a height. Landscape and pattern makers are wrapped by scene() and seeded() so that every
 * painter has the same (int, int) form, while the fractal makers go in as they are. catalogue()
 * builds the whole list anew on each call, in the order landscapes, fractals, patterns.
 */
#include "tools/puzzlegen/Catalogue.h"

#include "tools/puzzlegen/fractal/Fractal.h"
#include "tools/puzzlegen/landscape/Landscape.h"
#include "tools/puzzlegen/pattern/Pattern.h"

namespace puzzlegen {

namespace {

// A painter for a landscape scene.
std::function<resgen::Picture(int, int)> scene(landscape::Scene (*make)()) {
    // make() runs on each call of the painter, so painting the same entry twice starts from a
    // freshly made scene each time.
    return [make](int w, int h) { return landscape::paint(make(), w, h); };
}

// A painter for a seeded pattern.
std::function<resgen::Picture(int, int)> seeded(resgen::Picture (*make)(int, int, std::uint64_t),
                                                std::uint64_t seed) {
    // The seed is captured in the painter, so each call passes the same seed for that entry.
    return [make, seed](int w, int h) { return make(w, h, seed); };
}

CategoryEntry landscapes() {
    // Six puzzles, listed alphabetically by file name; four of them may become the desktop
    // picture.
    return {"Landscapes",
            "TESSLAND",
            "Tessaloon Landscapes",
            LabelIcon::Landscape,
            {{"autumn-valley.jig", "Autumn Valley",
              "Golden woods line a quiet lake on a clear autumn morning.", true,
              scene(landscape::autumnValley)},
             {"moonlit-fjord.jig", "Moonlit Fjord",
              "A full moon rises over snowy peaks and still, dark water.", true,
              scene(landscape::moonlitFjord)},
             {"mountain-lake-at-dawn.jig", "Mountain Lake at Dawn",
              "First light turns the peaks pink above a misty mountain lake.", true,
              scene(landscape::mountainLakeAtDawn)},
             {"summer-meadow.jig", "Summer Meadow",
              "Wild flowers, round green trees and white clouds on a summer day.", false,
              scene(landscape::summerMeadow)},
             {"sunset-bay.jig", "Sunset Bay",
              "The sun sets behind the headland and paints a path across the bay.", true,
              scene(landscape::sunsetBay)},
             {"winter-evening.jig", "Winter Evening",
              "Snow-covered hills and pines glow in the last light of a winter day.", false,
              scene(landscape::winterEvening)}}};
}

CategoryEntry fractals() {
    // The fractal makers already take (width, height), so they need no wrapper; three of the six
    // may become the desktop picture.
    return {"Fractals",
            "TESSFRAC",
            "Tessaloon Fractals",
            LabelIcon::Fractal,
            {{"dragon-julia.jig", "Dragon Curls",
              "A Julia set whose arms curl like a dragon's tail.", true, fractal::dragonJulia},
             {"coral-spirals.jig", "Coral Spirals",
              "Spirals branch like coral along the edge of the Mandelbrot set.", false,
              fractal::coralSpirals},
             {"golden-spiral.jig", "Golden Spiral",
              "Deep inside the Mandelbrot set, spirals wind within spirals.", true,
              fractal::goldenSpiral},
             {"lightning-julia.jig", "Lightning Branches",
              "A branching Julia set, fine as lightning over a green sky.", false,
              fractal::lightningJulia},
             {"newton-star.jig", "Newton's Star",
              "Five colours meet in petals where Newton's method cannot decide.", false,
              fractal::newtonStar},
             {"seahorse-valley.jig", "Seahorse Valley",
              "Curling seahorse tails in the famous valley of the Mandelbrot set.", true,
              fractal::seahorseValley}}};
}

CategoryEntry patterns() {
    // Each pattern has a fixed seed of its own, 3101 up to 3606, so it gets the same seed on every
    // run; two of the six may become the desktop picture.
    return {"Patterns",
            "TESSPATT",
            "Tessaloon Patterns",
            LabelIcon::Pattern,
            {{"courtyard-tiles.jig", "Courtyard Tiles",
              "Glazed tiles of stars and crosses in blue, white and terracotta.", false,
              seeded(pattern::courtyardTiles, 3101)},
             {"kaleidoscope.jig", "Kaleidoscope",
              "Coloured glass beads mirrored twelve times round the centre.", true,
              seeded(pattern::kaleidoscope, 3202)},
             {"marbled-paper.jig", "Marbled Paper",
              "Swirls of ink combed across paper, as inside an old book.", true,
              seeded(pattern::marbledPaper, 3303)},
             {"patchwork-quilt.jig", "Patchwork Quilt",
              "Pinwheels, stars and log cabins sewn from cheerful prints.", false,
              seeded(pattern::patchworkQuilt, 3404)},
             {"roman-mosaic.jig", "Roman Mosaic",
              "A flower medallion and a wave border set in thousands of small stones.", false,
              seeded(pattern::romanMosaic, 3505)},
             {"rose-window.jig", "Rose Window",
              "Light shines through rings of coloured glass held in lead.", false,
              seeded(pattern::roseWindow, 3606)}}};
}

} // namespace

std::vector<CategoryEntry> catalogue() {
    // Each call builds fresh entries, so a caller may change or move the list without affecting
    // later calls.
    return {landscapes(), fractals(), patterns()};
}

} // namespace puzzlegen
