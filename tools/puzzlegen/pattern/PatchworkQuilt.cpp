// A patchwork quilt: blocks of traditional designs sewn from printed fabrics, stitched and
// gently puffed.
#include "tools/puzzlegen/Random.h"
#include "tools/puzzlegen/Rgb.h"
#include "tools/puzzlegen/pattern/Pattern.h"
#include "tools/resgen/Draw.h"

#include <cmath>
#include <vector>

namespace puzzlegen::pattern {

namespace {

// Side of one square block in pixels; the logCabin ring sizes, the star's quarters and the grid of
// blocks all derive from it.
constexpr double kBlock = 128;

enum class Print { Plain, Dots, Stripes, Gingham, Sprigs };

// A fabric: a small repeating picture used as a fill.
class Fabric {
public:
    // Draws one 16-pixel tile, the ground over all of it and then the print in ink, and wraps it
    // in a repeating pattern. The pattern lives in user space, so every patch cut from one fabric
    // shows a single continuous print anchored at the canvas origin.
    Fabric(Rgb ground, Rgb ink, Print print, double turn) {
        constexpr int kSize = 16;
        m_tile = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
        cairo_t* cr = cairo_create(m_tile);
        resgen::setColour(cr, ground.rgba());
        cairo_paint(cr);
        resgen::setColour(cr, ink.rgba());
        switch (print) {
        case Print::Plain:
            // Plain cloth gets only two faint weave lines, at rows 0 and 8, in ink at 8% opacity.
            resgen::setColour(cr, ink.rgba(0.08));
            cairo_rectangle(cr, 0, 0, kSize, 1);
            cairo_rectangle(cr, 0, 8, kSize, 1);
            cairo_fill(cr);
            break;
        case Print::Dots:
            cairo_arc(cr, 4, 4, 1.8, 0, 2 * M_PI);
            cairo_arc(cr, 12, 12, 1.8, 0, 2 * M_PI);
            cairo_fill(cr);
            break;
        case Print::Stripes:
            cairo_rectangle(cr, 0, 0, 3, kSize);
            cairo_rectangle(cr, 8, 0, 1.5, kSize);
            cairo_fill(cr);
            break;
        case Print::Gingham:
            // Both half-tile bands are one path, so their overlap is filled once: the top-left
            // quarter shows the same 45% ink as the bands.
            resgen::setColour(cr, ink.rgba(0.45));
            cairo_rectangle(cr, 0, 0, 8, kSize);
            cairo_rectangle(cr, 0, 0, kSize, 8);
            cairo_fill(cr);
            break;
        case Print::Sprigs:
            for (int i = 0; i < 2; ++i) {
                double cx = 4 + i * 8, cy = 5 + i * 7;
                for (int p = 0; p < 4; ++p) {
                    cairo_arc(cr, cx + std::cos(p * M_PI / 2) * 1.6,
                              cy + std::sin(p * M_PI / 2) * 1.6, 1.2, 0, 2 * M_PI);
                    // Filling after every circle clears the path, so no segment is drawn from one
                    // circle to the next.
                    cairo_fill(cr);
                }
            }
            break;
        }
        cairo_destroy(cr);
        m_pattern = cairo_pattern_create_for_surface(m_tile);
        // REPEAT tiles the 16x16 surface across the whole plane; without it only the one tile at
        // the origin would paint.
        cairo_pattern_set_extend(m_pattern, CAIRO_EXTEND_REPEAT);
        cairo_matrix_t m;
        // The pattern matrix maps user space to pattern space, so this rotation tilts the print by
        // turn; 0 leaves it square.
        cairo_matrix_init_rotate(&m, turn);
        cairo_pattern_set_matrix(m_pattern, &m);
    }
    // Takes both cairo handles and nulls them in the source so only one destructor releases them;
    // std::vector uses this noexcept move when emplace_back reallocates.
    Fabric(Fabric&& o) noexcept : m_tile(o.m_tile), m_pattern(o.m_pattern) {
        o.m_tile = nullptr;
        o.m_pattern = nullptr;
    }
    Fabric(Fabric const&) = delete;
    Fabric& operator=(Fabric const&) = delete;
    Fabric& operator=(Fabric&&) = delete;
    // Null handles come from moved-from fabrics.
    ~Fabric() {
        if (m_pattern)
            cairo_pattern_destroy(m_pattern);
        if (m_tile)
            cairo_surface_destroy(m_tile);
    }
    // Consumes the current path, as cairo_fill does.
    void fill(cairo_t* cr) const {
        cairo_set_source(cr, m_pattern);
        cairo_fill(cr);
    }

private:
    cairo_surface_t* m_tile;
    cairo_pattern_t* m_pattern;
};

// Stitching just inside the current path (which it keeps).
void stitch(cairo_t* cr) {
    // The save/restore pair undoes the clip, dash, width and source, but not the path, which is
    // not part of cairo's saved state.
    cairo_save(cr);
    // Clipping to the shape hides the outer half of the 2.2-pixel stroke, so the dashed thread
    // lies 1.1 pixels inside the edge.
    cairo_clip_preserve(cr);
    double dash[] = {3, 2.5};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, 2.2);
    cairo_set_source_rgba(cr, 1, 0.97, 0.9, 0.55);
    cairo_stroke_preserve(cr);
    cairo_restore(cr);
}

// points holds x, y pairs in order; a trailing odd value is ignored. The first cairo_line_to on an
// empty path acts as a move.
void patch(cairo_t* cr, std::vector<double> const& points, Fabric const& fabric) {
    cairo_new_path(cr);
    for (std::size_t i = 0; i + 1 < points.size(); i += 2)
        cairo_line_to(cr, points[i], points[i + 1]);
    cairo_close_path(cr);
    // fill consumes the path, so a copy is kept and appended back for the stitching and seam
    // strokes.
    cairo_path_t* path = cairo_copy_path(cr);
    fabric.fill(cr);
    cairo_append_path(cr, path);
    stitch(cr);
    // A seam line between patches.
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    // This stroke consumes the path that stitch preserved, leaving no path behind for the next
    // patch.
    cairo_stroke(cr);
    cairo_path_destroy(path);
}

void rect(cairo_t* cr, double x, double y, double w, double h, Fabric const& f) {
    patch(cr, {x, y, x + w, y, x + w, y + h, x, y + h}, f);
}

void pinwheel(cairo_t* cr, double x, double y, Fabric const& a, Fabric const& b) {
    double h = kBlock / 2;
    for (int q = 0; q < 4; ++q) {
        // Quadrants go row by row: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right, each h
        // = 64 pixels wide.
        double qx = x + (q % 2) * h, qy = y + (q / 2) * h;
        // Quadrants 0 and 3 are cut from top-left to bottom-right corner, 1 and 2 along the other
        // diagonal; fabric a always takes the triangle on the quadrant's top edge.
        bool flip = q == 1 || q == 2;
        if (flip) {
            patch(cr, {qx, qy, qx + h, qy, qx, qy + h}, a);
            patch(cr, {qx + h, qy, qx + h, qy + h, qx, qy + h}, b);
        } else {
            patch(cr, {qx, qy, qx + h, qy, qx + h, qy + h}, a);
            patch(cr, {qx, qy, qx + h, qy + h, qx, qy + h}, b);
        }
    }
}

void ninePatch(cairo_t* cr, double x, double y, Fabric const& a, Fabric const& b) {
    double s = kBlock / 3;
    // Odd cells, the four edge middles, take b; the corners and centre take a, giving a
    // checkerboard of 42.7-pixel squares.
    for (int i = 0; i < 9; ++i)
        rect(cr, x + (i % 3) * s, y + (i / 3) * s, s, s, (i % 2) ? b : a);
}

void logCabin(cairo_t* cr, double x, double y, Fabric const& a, Fabric const& b,
              Fabric const& centre) {
    double s = 16;
    double cx = x + kBlock / 2 - s / 2, cy = y + kBlock / 2 - s / 2, w = s, h = s;
    rect(cr, cx, cy, w, h, centre);
    // Each ring wraps the square clockwise from the top with logs s/2 thick, a on top and right, b
    // below and left, then grows s by half. From the 16-pixel centre the square grows to 32, 56,
    // 92 and 146: the fourth ring passes the block, so the caller clips log cabins to their block.
    for (int ring = 0; ring < 4 && w < kBlock; ++ring) {
        // Light logs on two sides, dark on the other two.
        rect(cr, cx, cy - s / 2 * 1.0 - 0, w, s / 2 * 1.0, a);
        cy -= s / 2;
        h += s / 2;
        rect(cr, cx + w, cy, s / 2, h, a);
        w += s / 2;
        rect(cr, cx, cy + h, w, s / 2, b);
        h += s / 2;
        rect(cr, cx - s / 2, cy, s / 2, h, b);
        cx -= s / 2;
        w += s / 2;
        s *= 1.5;
    }
}

void star(cairo_t* cr, double x, double y, Fabric const& ground, Fabric const& points,
          Fabric const& centre) {
    double q = kBlock / 4;
    // The ground fills the whole block first; later patches paint over it, leaving ground only in
    // the corners and beside the points.
    rect(cr, x, y, kBlock, kBlock, ground);
    rect(cr, x + q, y + q, 2 * q, 2 * q, centre);
    // Flying-geese points on each side of the centre square.
    patch(cr, {x + q, y + q, x + 2 * q, y, x + 2 * q, y + q}, points);
    patch(cr, {x + 2 * q, y + q, x + 2 * q, y, x + 3 * q, y + q}, points);
    patch(cr, {x + q, y + 3 * q, x + 2 * q, y + 4 * q, x + 2 * q, y + 3 * q}, points);
    patch(cr, {x + 2 * q, y + 3 * q, x + 2 * q, y + 4 * q, x + 3 * q, y + 3 * q}, points);
    patch(cr, {x + q, y + q, x, y + 2 * q, x + q, y + 2 * q}, points);
    patch(cr, {x + q, y + 2 * q, x, y + 2 * q, x + q, y + 3 * q}, points);
    patch(cr, {x + 3 * q, y + q, x + 4 * q, y + 2 * q, x + 3 * q, y + 2 * q}, points);
    patch(cr, {x + 3 * q, y + 2 * q, x + 4 * q, y + 2 * q, x + 3 * q, y + 3 * q}, points);
}

} // namespace

resgen::Picture patchworkQuilt(int width, int height, std::uint64_t seed) {
    Random random(seed);
    static Rgb const kGrounds[] = {Rgb::hex(0xF3E9D2), Rgb::hex(0xC8553D), Rgb::hex(0x2F6690),
                                   Rgb::hex(0x88A65E), Rgb::hex(0xF2C14E), Rgb::hex(0x7B4B94),
                                   Rgb::hex(0xE08E9B), Rgb::hex(0x3A7D44), Rgb::hex(0x1F3A5F)};
    std::vector<Fabric> fabrics;
    // Grounds cycle through the nine palette colours, so among the 24 fabrics six grounds occur
    // three times and three occur twice.
    for (int i = 0; i < 24; ++i) {
        Rgb ground = kGrounds[i % 9];
        // Light grounds take another palette colour, darkened to 90%, as ink; darker grounds take
        // their own colour mixed 60% toward white.
        Rgb ink =
            ground.luma() > 0.6 ? kGrounds[(i * 5 + 1) % 9] * 0.9 : ground.mix(Rgb{1, 1, 1}, 0.6);
        fabrics.emplace_back(ground, ink, Print(random.below(5)),
                             random.chance(0.5) ? 0 : M_PI / 4);
    }
    // The returned references point into fabrics, which stays unchanged from here on; adding
    // fabrics later could reallocate and leave them dangling.
    auto pick = [&]() -> Fabric const& { return fabrics[std::size_t(random.below(24))]; };
    resgen::Picture picture(width, height);
    cairo_t* cr = picture.cr();
    // Rounds up so partial blocks cover the right and bottom margins; those blocks are drawn past
    // the picture's edge.
    int cols = int(std::ceil(width / kBlock)), rows = int(std::ceil(height / kBlock));
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            double x = i * kBlock, y = j * kBlock;
            // Three fabrics are drawn for every block even when the design uses two, so each block
            // takes the same draws; the order of these draws and the one below fixes the picture
            // for a given seed.
            Fabric const& a = pick();
            Fabric const& b = pick();
            Fabric const& c = pick();
            // The design index steps by 3 across and 5 down, plus a random 0 or 1: block (0, 0) is
            // a pinwheel or nine-patch, block (1, 0) a star or pinwheel.
            switch ((i * 3 + j * 5 + random.below(2)) % 4) {
            case 0:
                pinwheel(cr, x, y, a, b);
                break;
            case 1:
                ninePatch(cr, x, y, a, b);
                break;
            case 2:
                cairo_save(cr);
                cairo_rectangle(cr, x, y, kBlock, kBlock);
                cairo_clip(cr);
                logCabin(cr, x, y, a, b, c);
                cairo_restore(cr);
                break;
            default:
                star(cr, x, y, a, b, c);
                break;
            }
            // Each block is quilted round its edge and puffs up a little in the middle.
            cairo_pattern_t* puff =
                cairo_pattern_create_radial(x + kBlock * 0.42, y + kBlock * 0.4, kBlock * 0.1,
                                            x + kBlock / 2, y + kBlock / 2, kBlock * 0.75);
            // The highlight sits off-centre toward the top left, fades to clear at 60%, and
            // darkens to 30% black toward the outer circle of radius 96, which encloses the
            // corners about 90.5 pixels from the centre.
            cairo_pattern_add_color_stop_rgba(puff, 0, 1, 1, 1, 0.12);
            cairo_pattern_add_color_stop_rgba(puff, 0.6, 0, 0, 0, 0);
            cairo_pattern_add_color_stop_rgba(puff, 1, 0, 0, 0, 0.3);
            cairo_rectangle(cr, x, y, kBlock, kBlock);
            cairo_set_source(cr, puff);
            cairo_fill(cr);
            cairo_pattern_destroy(puff);
        }
    return picture;
}

} // namespace puzzlegen::pattern
