#include "window/Graphics.h"

#include "core/Polygon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace window {

namespace {

// Truncation toward zero that stays defined for values beyond 32 bits.
int32_t truncated(double v) {
    if (std::isnan(v))
        return 0;
    return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

int32_t clamped(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

std::atomic<int> Graphics::gBezierSmoothness{50};

// After the named colours (priority 1000), before the ordinary statics.
[[gnu::init_priority(1001)]] lang::Object gMutex;

tagPOINT Graphics::calcBezier(tagPOINT const* points, int degree, double t, int scale) {
    // Single precision throughout, as the curves of saved puzzles were cut with it: the
    // weights start from (1 - t)^degree and trade one (1 - t) for one t per term.
    float const oneMinusT = float(1.0 - t);
    float const tf = float(t);
    float falling = float(std::pow(1.0 - t, degree));
    float rising = 1.0f;
    float binomial = 1.0f;
    float sumX = 0.0f, sumY = 0.0f;
    for (int i = 0; i <= degree; ++i) {
        float weight = binomial * rising * falling;
        sumX += weight * float(points[i].x);
        sumY += weight * float(points[i].y);
        rising *= tf;
        falling /= oneMinusT;
        binomial = binomial * float(degree - i) / float(i + 1);
    }
    return tagPOINT{truncated(sumX * float(scale)), truncated(sumY * float(scale))};
}

namespace {

template <class Steps>
void appendBezier(tagPOINT const* points, int count, int x, int y, int scale, Steps steps,
                  util::Polygon& path) {
    if (points == nullptr || count < 1)
        return;
    auto place = [&](tagPOINT const& p) {
        path.addPoint(clamped(int64_t(scale) * (int64_t(x) + p.x)),
                      clamped(int64_t(scale) * (int64_t(y) + p.y)));
    };
    place(points[0]);
    double t = 0;
    while (t < 1) {
        tagPOINT c = Graphics::calcBezier(points, count - 1, t, scale);
        path.addPoint(clamped(int64_t(scale) * x + c.x), clamped(int64_t(scale) * y + c.y));
        // A smoothness below 1 would never reach the end of the curve.
        int s = steps();
        t += 1.0 / (s < 1 ? 1 : s);
    }
    place(points[count - 1]);
}

} // namespace

void Graphics::bezierPoints(tagPOINT const* points, int count, int x, int y, int scale,
                            util::Polygon& path) {
    appendBezier(
        points, count, x, y, scale,
        [] { return gBezierSmoothness.load(std::memory_order_relaxed); }, path);
}

void Graphics::bezierPoints(tagPOINT const* points, int count, int x, int y, int scale,
                            int smoothness, util::Polygon& path) {
    appendBezier(
        points, count, x, y, scale, [smoothness] { return smoothness; }, path);
}

} // namespace window
