/*
 * Shades the sky above the water line pixel by pixel and can draw stars on top with cairo. The
 * constructor turns the Sky fractions into pixel positions for the horizon and the sun or moon.
 * colourAt layers the gradient, the halo and horizon glow, the disc and clouds; cloudDensity
 * supplies the clouds both for shading and to dim stars. The painter holds a reference to
 * scene.sky, so the scene must outlive it, and drawStars must follow the shading.
 */
#include "tools/puzzlegen/landscape/Sky.h"

#include "tools/puzzlegen/Random.h"
#include "tools/resgen/Draw.h"

#include <algorithm>
#include <cmath>

namespace puzzlegen::landscape {

namespace {

// A Hermite ramp: 0 at or below e0, 1 at or above e1, and smooth in between, for example v halfway
// between the two gives 0.5.
double smoothstep(double e0, double e1, double v) {
    double t = std::clamp((v - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

} // namespace

// sunHeight 0 puts the sun on the water line and 1 at y = 0. With horizonY 600 and sunHeight 0.3,
// the sun's y is 420. Each noise has its own seed derived from the scene seed.
SkyPainter::SkyPainter(Scene const& scene, int width, int height)
    : m_sky(scene.sky), m_seed(scene.seed), m_width(width), m_horizonY(scene.waterLine * height),
      m_sunX(scene.sky.sunX * width), m_sunY(m_horizonY * (1 - scene.sky.sunHeight)),
      m_clouds(scene.seed * 31 + 7), m_moonFace(scene.seed * 17 + 3) {}

double SkyPainter::cloudDensity(double x, double y) const {
    // Clouds lie on a plane above the viewer: toward the horizon they flatten and shrink.
    double h = std::max(1.0, m_horizonY - y);
    // Depth is 1 at 190 px above the horizon and about 7 at the horizon, so clouds near the water
    // line get squeezed sideways and stretched out.
    double depth = 220.0 / (h + 30);
    double u = (x - m_width / 2.0) * (0.6 + depth) / 260.0;
    double v = depth * 2.2;
    double n = 0.5 + 0.5 * m_clouds.fbm(u, v, 6, 2.1, 0.52);
    double cover = m_sky.cloudCover;
    // cloudCover 0.4 gives an edge of 0.52, so noise above 0.72 is solid cloud.
    double edge = 0.72 - cover * 0.5;
    double density = smoothstep(edge, edge + 0.2, n);
    // Clouds fade out between 70 px and 4 px above the horizon.
    return density * smoothstep(4, 70, h);
}

Rgb SkyPainter::colourAt(double x, double y) const {
    double h = m_horizonY - y;
    double t = std::clamp(h / m_horizonY, 0.0, 1.0);
    // t is 0 at the horizon and 1 at the top of the picture. With gradientPower 1.6, t = 0.5
    // becomes about 0.65, already closer to the zenith colour.
    Rgb c = m_sky.horizon.mix(m_sky.zenith, std::pow(t, 1 / m_sky.gradientPower));

    double dx = x - m_sunX, dy = y - m_sunY;
    double d = std::sqrt(dx * dx + dy * dy);
    double r = m_sky.sunRadius;
    double halo = m_sky.moon ? std::exp(-d / (r * 2.5)) * 0.5 + std::exp(-d / 140) * 0.25
                             : std::exp(-d / (r * 3)) * 0.6 + std::exp(-d / 230) * 0.45;
    c += m_sky.glowColour * (m_sky.glow * halo);
    // The horizon glows below the sun.
    c += m_sky.glowColour *
         (m_sky.glow * 0.45 * std::exp(-std::fabs(dx) / 380) * std::exp(-std::max(0.0, h) / 80));

    if (d < r + 1) {
        Rgb disc = m_sky.sunColour;
        if (m_sky.moon) {
            // Seas on the moon's face, and a darker rim.
            double face = m_moonFace.fbm(dx / 9, dy / 9, 4);
            // The rim darkens only toward the edge: the factor is 1 at the centre and 0.82 at d =
            // r.
            disc = disc * (0.86 + 0.12 * face) * (1 - 0.18 * std::pow(d / r, 4));
        }
        // Antialiased edge: the disc is full up to r - 0.5 and gone at r + 0.5.
        c = c.mix(disc, std::clamp(r + 0.5 - d, 0.0, 1.0));
    }

    if (m_sky.cloudCover > 0) {
        double density = cloudDensity(x, y);
        if (density > 0.001) {
            // Brighter where the cloud thins toward the sun.
            double len = std::max(1.0, d);
            // Samples 7 px from this point toward the sun, because dx and dy point away from it.
            double toward = cloudDensity(x - dx / len * 7, y - dy / len * 7);
            // When the cloud on the sun's side of this point is thinner, this point counts as lit.
            double lit = std::clamp(0.55 + (density - toward) * 2.2, 0.0, 1.0);
            Rgb cloud = m_sky.cloudShade.mix(m_sky.cloudLit, lit);
            // Thin cloud near the sun picks up the most glow.
            cloud += m_sky.glowColour * (m_sky.glow * 0.8 * std::exp(-d / 160) * (1 - density));
            c = c.mix(cloud, density * 0.95);
        }
    }
    return c;
}

void SkyPainter::drawStars(resgen::Picture& picture) const {
    if (!m_sky.stars)
        return;
    cairo_t* cr = picture.cr();
    // A fixed seed built from the scene seed gives the same stars every time the scene is painted.
    Random random(m_seed * 7919 + 11);
    for (int i = 0; i < 520; ++i) {
        double x = random.uniform(0, m_width);
        // More stars high up, where the sky is darkest.
        double y = m_horizonY * std::pow(random.unit(), 1.6) * 0.92;
        double brightness = std::pow(random.unit(), 2.5);
        double dx = x - m_sunX, dy = y - m_sunY;
        // No stars within four disc radii of the sun or moon. A skipped star has already taken
        // three random values, and later stars still depend on that.
        if (dx * dx + dy * dy < std::pow(m_sky.sunRadius * 4, 2))
            continue;
        // Stars fade near the horizon and behind cloud.
        double fade = smoothstep(10, 120, m_horizonY - y) * (1 - cloudDensity(x, y));
        double radius = 0.45 + 1.1 * brightness;
        Rgb tint = Rgb{1, 0.95, 0.85}.mix(Rgb{0.8, 0.88, 1}, random.unit());
        cairo_arc(cr, x, y, radius, 0, 2 * M_PI);
        resgen::setColour(cr, tint.rgba((0.35 + 0.65 * brightness) * fade));
        cairo_fill(cr);
        if (brightness > 0.8) {
            // The brightest stars twinkle with a faint cross.
            cairo_set_line_width(cr, 0.7);
            cairo_move_to(cr, x - 5, y);
            cairo_line_to(cr, x + 5, y);
            cairo_move_to(cr, x, y - 5);
            cairo_line_to(cr, x, y + 5);
            resgen::setColour(cr, tint.rgba(0.35 * fade));
            cairo_stroke(cr);
        }
    }
}

} // namespace puzzlegen::landscape
