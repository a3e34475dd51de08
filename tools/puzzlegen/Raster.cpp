/*
 * Paints a Cairo image surface pixel by pixel from a shader, and reads, writes and samples single
 * pixels. shadeRows first samples every pixel centre on a few threads. It then marks the pixels
 * whose colour differs sharply from a right or lower neighbour and adds four more samples for
 * those. Finally it copies the result into the surface as opaque pixels. The surface is flushed
 * before shading and marked dirty after, so that Cairo drawing stays in step with these direct
 * writes.
 */
#include "tools/puzzlegen/Raster.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace puzzlegen::raster {

namespace {

// A row is found by the surface's stride, not by width × 4, and its pixels are read as 32-bit
// words.
std::uint32_t* rowOf(resgen::Picture const& p, int y) {
    unsigned char* data = cairo_image_surface_get_data(p.surface());
    return reinterpret_cast<std::uint32_t*>(data + y * cairo_image_surface_get_stride(p.surface()));
}

std::uint32_t opaque(Rgb const& c) {
    Rgb k = c.clamped();
    auto channel = [](double v) { return std::uint32_t(std::lround(v * 255.0)); };
    // Alpha is 255, so premultiplied and plain colour are the same; each channel is clamped and
    // rounded, so 0.5 becomes 128.
    return 0xFF000000u | channel(k.r) << 16 | channel(k.g) << 8 | channel(k.b);
}

// Runs work(row) for every row, the rows shared out among a few threads. Each row is written by
// one thread only, so the result does not depend on how the rows are shared.
void forRows(int rows, std::function<void(int)> const& work) {
    // At least one thread and at most four; hardware_concurrency may report 0, and that becomes 1.
    int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, 4);
    std::atomic<int> next{0};
    auto worker = [&] {
        // Each thread takes the next row number from the shared counter until the rows run out;
        // the calling thread works as well.
        for (int row = next++; row < rows; row = next++)
            work(row);
    };
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i)
        pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool)
        t.join();
}

// The sum of the three channel differences, so a step from black to white scores 3.
double difference(Rgb const& a, Rgb const& b) {
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}

} // namespace

void shade(resgen::Picture& picture, Shader const& shader, double edgeThreshold) {
    shadeRows(picture, 0, picture.height(), shader, edgeThreshold);
}

void shadeRows(resgen::Picture& picture, int y0, int y1, Shader const& shader,
               double edgeThreshold) {
    // The band is clamped to the picture, and y1 is never below y0, so an empty or reversed range
    // gives h = 0 and shades nothing.
    y0 = std::clamp(y0, 0, picture.height());
    y1 = std::clamp(y1, y0, picture.height());
    int w = picture.width(), h = y1 - y0;
    cairo_surface_flush(picture.surface()); // the shader may read what Cairo drew
    // Centre samples for the band only, indexed from its first row.
    std::vector<Rgb> centre(std::size_t(w) * std::size_t(h));
    auto at = [&](int x, int y) -> Rgb& { return centre[std::size_t(y) * std::size_t(w) + x]; };
    forRows(h, [&](int y) {
        for (int x = 0; x < w; ++x)
            at(x, y) = shader(x + 0.5, y0 + y + 0.5);
    });

    // Both pixels on either side of a sharp step are marked; this pass runs on one thread because
    // neighbours write the same flags.
    std::vector<std::uint8_t> refine(centre.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::size_t i = std::size_t(y) * std::size_t(w) + x;
            if (x + 1 < w && difference(at(x, y), at(x + 1, y)) > edgeThreshold)
                refine[i] = refine[i + 1] = 1;
            if (y + 1 < h && difference(at(x, y), at(x, y + 1)) > edgeThreshold)
                refine[i] = refine[i + std::size_t(w)] = 1;
        }

    // Four more samples on a rotated grid, which catches both near-level and near-upright edges.
    static constexpr double kOffsets[4][2] = {
        {0.125, 0.375}, {0.625, 0.125}, {0.875, 0.625}, {0.375, 0.875}};
    std::vector<std::uint32_t> out(centre.size());
    forRows(h, [&](int y) {
        for (int x = 0; x < w; ++x) {
            Rgb c = at(x, y);
            if (refine[std::size_t(y) * std::size_t(w) + x]) {
                for (auto const& o : kOffsets)
                    c += shader(x + o[0], y0 + y + o[1]);
                // The centre plus the four offsets makes five samples, and 0.2 averages them.
                c = c * 0.2;
            }
            out[std::size_t(y) * std::size_t(w) + x] = opaque(c);
        }
    });
    // The surface is written only after both passes, so a shader that reads the picture sees the
    // old pixels throughout.
    for (int y = 0; y < h; ++y)
        std::copy_n(out.begin() + std::ptrdiff_t(y) * w, w, rowOf(picture, y0 + y));
    cairo_surface_mark_dirty(picture.surface());
}

Rgb pixel(resgen::Picture const& picture, int x, int y) {
    x = std::clamp(x, 0, picture.width() - 1);
    y = std::clamp(y, 0, picture.height() - 1);
    std::uint32_t p = rowOf(picture, y)[x];
    unsigned a = p >> 24;
    // A fully transparent pixel has no colour to recover, so it reads as Rgb{}.
    if (a == 0)
        return {};
    // Premultiplied: divide the alpha back out.
    double k = 1.0 / a;
    // A premultiplied channel never exceeds alpha, so each channel ends up in [0, 1]; for example,
    // 255 at alpha 255 gives 1.
    return {((p >> 16) & 0xFF) * k, ((p >> 8) & 0xFF) * k, (p & 0xFF) * k};
}

void setPixel(resgen::Picture& picture, int x, int y, Rgb const& colour) {
    // Writes outside the picture are ignored.
    if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height())
        return;
    rowOf(picture, y)[x] = opaque(colour);
}

Rgb sample(resgen::Picture const& picture, double x, double y) {
    // Pixel centres lie at half-integers, so x = 0.5 lands exactly on pixel 0 and x = 1.0 lies
    // halfway between pixels 0 and 1. Near the edges, pixel() clamps, which repeats the border
    // pixels.
    double fx = x - 0.5, fy = y - 0.5;
    int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    double tx = fx - x0, ty = fy - y0;
    Rgb top = pixel(picture, x0, y0).mix(pixel(picture, x0 + 1, y0), tx);
    Rgb bottom = pixel(picture, x0, y0 + 1).mix(pixel(picture, x0 + 1, y0 + 1), tx);
    return top.mix(bottom, ty);
}

} // namespace puzzlegen::raster
