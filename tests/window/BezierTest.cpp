/*
 * Checks the Bezier helpers of Graphics. calcBezier evaluates a curve of a given degree at
 * parameter t and scales the result. bezierPoints turns control points into a path: the start
 * point, one evaluated point per smoothness step, then the exact end point. The step count is a
 * static setting shared by all callers, so tests change it only through Smoothness, which puts
 * back the value it found when it goes out of scope.
 */
#include "window/Graphics.h"

#include "core/Polygon.h"

#include <gtest/gtest.h>

#include <vector>

using window::Graphics;

namespace {

// Restores the shared smoothness when a test ends.
struct Smoothness {
    explicit Smoothness(int s) : saved(Graphics::getBezierSmoothness()) {
        Graphics::setBezierSmoothness(s);
    }
    ~Smoothness() { Graphics::setBezierSmoothness(saved); }
    int saved;
};

std::vector<tagPOINT> pathOf(tagPOINT const* points, int count, int x, int y, int scale) {
    util::Polygon path;
    Graphics::bezierPoints(points, count, x, y, scale, path);
    return std::vector<tagPOINT>(path.getPoints(), path.getPoints() + path.getCount());
}

} // namespace

TEST(Bezier, CalcBezierAtWorkedValues) {
    tagPOINT const line[] = {{0, 0}, {100, 50}};
    tagPOINT const bend[] = {{0, 0}, {100, 0}, {100, 100}};
    tagPOINT const down[] = {{0, 0}, {-10, -10}};
    tagPOINT const cubic[] = {{0, 0}, {0, 30}, {30, 30}, {30, 0}};
    struct Case {
        tagPOINT const* points;
        int degree;
        double t;
        int scale;
        int x, y;
    };
    // Degree is one less than the number of control points read. Traced for the cubic at t = 0.25,
    // the weights are 0.421875, 0.421875, 0.140625 and 0.015625. So x = (0.140625 + 0.015625) x 30
    // = 4.6875 and y = (0.421875 + 0.140625) x 30 = 16.875, cut to 4 and 16.
    Case const cases[] = {
        {line, 1, 0.5, 1, 50, 25},       {bend, 2, 0.5, 1, 75, 25}, // 0.25 P0 + 0.5 P1 + 0.25 P2
        {bend, 2, 0.5, 3, 225, 75},                                 // scaled after summing
        {bend, 2, 0.0, 1, 0, 0},                                    // t = 0 is the first point
        {down, 1, 0.25, 1, -2, -2}, // -2.5 truncates toward zero, not down
        {cubic, 3, 0.5, 1, 15, 22}, // y = 0.75 x 30 = 22.5
        {cubic, 3, 0.25, 1, 4, 16}, // x = 4.6875, y = 16.875
        {bend, 0, 0.7, 2, 0, 0},    // degree 0: the one point
        {line + 1, 0, 0.3, 2, 200, 100},
    };
    for (Case const& c : cases) {
        tagPOINT p = Graphics::calcBezier(c.points, c.degree, c.t, c.scale);
        EXPECT_EQ(p.x, c.x) << "degree " << c.degree << " t " << c.t << " scale " << c.scale;
        EXPECT_EQ(p.y, c.y) << "degree " << c.degree << " t " << c.t << " scale " << c.scale;
    }
}

TEST(Bezier, PathVisitsEachStepThenTheEndPoint) {
    Smoothness s(50);
    tagPOINT const bend[] = {{0, 0}, {100, 0}, {100, 100}};
    std::vector<tagPOINT> path = pathOf(bend, 3, 0, 0, 1);
    // The first point, t = 0, 0.02 ... 0.98, the last point.
    ASSERT_EQ(path.size(), 52u);
    // Point i of the path is the curve at t = (i - 1) / 50, so index 26 further down is t = 0.5.
    double t = 0;
    for (size_t i = 1; i + 1 < path.size(); ++i, t += 1.0 / 50) {
        tagPOINT c = Graphics::calcBezier(bend, 2, t, 1);
        EXPECT_EQ(path[i].x, c.x) << i;
        EXPECT_EQ(path[i].y, c.y) << i;
    }
    EXPECT_EQ(path.back().x, 100);
    EXPECT_EQ(path.back().y, 100);

    // Moved by (x, y) before scaling; the curve points too.
    std::vector<tagPOINT> moved = pathOf(bend, 3, 10, -4, 3);
    ASSERT_EQ(moved.size(), 52u);
    EXPECT_EQ(moved.front().x, 30);
    EXPECT_EQ(moved.front().y, -12);
    // The start (0, 0) becomes ((0 + 10) x 3, (0 - 4) x 3) = (30, -12) and the end (100, 100)
    // becomes (330, 288). The midpoint is 30 plus the scaled curve value 225, that is 255.
    EXPECT_EQ(moved[26].x, 3 * 10 + Graphics::calcBezier(bend, 2, 0.5, 3).x);
    EXPECT_EQ(moved.back().x, 330);
    EXPECT_EQ(moved.back().y, 288);
}

TEST(Bezier, TwoPointsEndExactlyOnTheSecondWhateverTheSmoothness) {
    tagPOINT const line[] = {{3, 7}, {40, -9}};
    // Even with one step, whose only evaluated point is t = 0, the path ends on (40, -9), so the
    // end point is appended rather than reached by stepping t.
    for (int steps : {1, 3, 10, 50, 500}) {
        Smoothness s(steps);
        std::vector<tagPOINT> path = pathOf(line, 2, 0, 0, 1);
        ASSERT_GE(path.size(), 3u) << steps;
        EXPECT_EQ(path.front().x, 3);
        EXPECT_EQ(path.back().x, 40) << steps;
        EXPECT_EQ(path.back().y, -9) << steps;
    }
}

TEST(Bezier, SmoothnessBelowOneOrNoPointsStillEnds) {
    tagPOINT const line[] = {{3, 7}, {40, -9}};
    for (int steps : {0, -1, -50}) {
        Smoothness s(steps);
        std::vector<tagPOINT> path = pathOf(line, 2, 0, 0, 1);
        // As with one step: the start, the curve at t = 0, the end.
        ASSERT_EQ(path.size(), 3u) << steps;
        EXPECT_EQ(path[1].x, 3);
        EXPECT_EQ(path[2].x, 40);
    }
    // A count of zero or less, or no points at all, gives an empty path with not even a start
    // point.
    EXPECT_TRUE(pathOf(line, 0, 0, 0, 1).empty());
    EXPECT_TRUE(pathOf(line, -3, 0, 0, 1).empty());
    EXPECT_TRUE(pathOf(nullptr, 2, 0, 0, 1).empty());
    // One point: the curve stays on it.
    Smoothness s(4);
    // The single point (3, 7) is moved by (1, 1) and doubled to (8, 16), and every step and the
    // end land there too.
    for (tagPOINT p : pathOf(line, 1, 1, 1, 2)) {
        EXPECT_EQ(p.x, 8);
        EXPECT_EQ(p.y, 16);
    }
}

TEST(Bezier, SmoothnessIsSharedAndStartsAtFifty) {
    // Holds only if no earlier test left the setting changed, which the Smoothness guards see to.
    EXPECT_EQ(Graphics::getBezierSmoothness(), 50);
    {
        Smoothness s(21);
        EXPECT_EQ(Graphics::getBezierSmoothness(), 21);
    }
    EXPECT_EQ(Graphics::getBezierSmoothness(), 50);
}
