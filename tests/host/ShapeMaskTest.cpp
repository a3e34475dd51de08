/*
 * Checks the coverage masks that ShapeMask builds for pens, polygons and ovals by drawing each
 * mask as a 12 x 8 text picture and comparing it with expected rows. Every shape is cut to the
 * shared kGrid window. The picture helper places the mask by its own left and top, so a mask
 * smaller than the grid still lands in the right cells. Other checks cover input that yields an
 * empty mask, and corners near the int limits that must still cover the whole window.
 */
#include "host/ShapeMask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using host::ShapeMask;

namespace {

// The window for every shape: columns 0 to 11 and rows 0 to 7. Right and bottom are excluded, as
// the loops in picture treat them, so each expected picture has 8 rows of 12 characters.
ShapeMask::Window const kGrid{0, 0, 12, 8};

// The mask over the 12 x 8 grid, one line per row: '#' full coverage, '.' none, '?' anything
// else (which a shape without anti-aliasing never leaves).
std::string picture(ShapeMask const& mask) {
    std::string out;
    for (int y = kGrid.top; y < kGrid.bottom; ++y) {
        for (int x = kGrid.left; x < kGrid.right; ++x) {
            // Mask pixels are indexed from the mask's own top-left corner. For example, a mask
            // with left 4 and top 2 is read at (0, 0) for grid cell (4, 2).
            int mx = x - mask.left(), my = y - mask.top();
            // A cell outside the mask's bounds, or any cell of an empty mask, counts as uncovered.
            // Checking empty() first keeps at() from being called on a mask that has no pixels.
            bool inside =
                !mask.empty() && mx >= 0 && my >= 0 && mx < mask.width() && my < mask.height();
            uint8_t c = inside ? mask.at(mx, my) : 0;
            out += c == 255 ? '#' : c == 0 ? '.' : '?';
        }
        out += '\n';
    }
    return out;
}

// Puts a newline after each expected row, the same layout picture produces, so a failing
// comparison prints as two pictures that line up.
std::string lines(std::vector<std::string> const& rows) {
    std::string out;
    for (std::string const& r : rows)
        out += r + '\n';
    return out;
}

} // namespace

// The expected pictures show that a pen of size n covers an n x n square whose top-left corner
// follows the line. With a pen of 2, the segment (1,1)-(5,1) covers x 1..6 and y 1..2. In the
// window case, a pen of 3 at y 7 would cover rows 7 to 9, but only row 7 lies inside the grid.
TEST(ShapeMask, PenCoversTheSquareSweptAlongEachSegment) {
    struct Case {
        char const* what;
        std::vector<ShapeMask::Point> points;
        bool closed;
        int pen;
        std::vector<std::string> expected;
    };
    Case const cases[] = {
        {"horizontal, both ends included",
         {{1, 1}, {5, 1}},
         false,
         1,
         {"............", ".#####......", "............", "............", "............",
          "............", "............", "............"}},
        {"a pen of 2 hangs right and down",
         {{1, 1}, {5, 1}},
         false,
         2,
         {"............", ".######.....", ".######.....", "............", "............",
          "............", "............", "............"}},
        {"45 degrees, one pixel per row",
         {{2, 1}, {6, 5}},
         false,
         1,
         {"............", "..#.........", "...#........", "....#.......", ".....#......",
          "......#.....", "............", "............"}},
        {"a single point stamps the pen once",
         {{4, 2}},
         false,
         3,
         {"............", "............", "....###.....", "....###.....", "....###.....",
          "............", "............", "............"}},
        {"closed back to the first point",
         {{1, 1}, {6, 1}, {6, 4}},
         true,
         1,
         {"............", ".######.....", "..##..#.....", "....###.....", ".....##.....",
          "............", "............", "............"}},
        {"cut by the window",
         {{-5, 7}, {20, 7}},
         false,
         3,
         {"............", "............", "............", "............", "............",
          "............", "............", "############"}},
    };
    // The case label is streamed into the failure message, so a mismatch names the case that
    // broke.
    for (Case const& c : cases)
        EXPECT_EQ(picture(ShapeMask::pen(c.points, c.closed, c.pen, kGrid)), lines(c.expected))
            << c.what;
}

// A pixel is filled when its centre lies inside the shape. For the rectangle from x 2 to 7, column
// 7 has its centre at 7.5, so only columns 2 to 6 fill. The doubled square and the crossing bow
// tie show that a part covered an even number of times stays empty.
TEST(ShapeMask, PolygonFillsThePixelsWhoseCentresAreInside) {
    EXPECT_EQ(picture(ShapeMask::polygon({{2, 1}, {7, 1}, {7, 4}, {2, 4}}, kGrid)),
              lines({"............", "..#####.....", "..#####.....", "..#####.....", "............",
                     "............", "............", "............"}));
    // Around the square twice: every part is covered an even number of times.
    EXPECT_TRUE(
        ShapeMask::polygon({{0, 0}, {8, 0}, {8, 8}, {0, 8}, {0, 0}, {8, 0}, {8, 8}, {0, 8}}, kGrid)
            .empty());
    // A bow tie: two triangles that meet in the middle.
    EXPECT_EQ(picture(ShapeMask::polygon({{0, 0}, {12, 8}, {12, 0}, {0, 8}}, kGrid)),
              lines({"#..........#", "##........##", "####....####", "#####..#####", "#####..#####",
                     "####....####", "##........##", "#..........#"}));
}

// In the expected picture the oval fills columns 1 to 10 and rows 1 to 6: it starts at (1, 1) and
// is 10 wide and 6 tall.
TEST(ShapeMask, OvalIsInscribedInItsRectangle) {
    std::string oval = picture(ShapeMask::oval(1, 1, 10, 6, kGrid));
    EXPECT_EQ(oval, lines({"............", "...######...", "..########..", ".##########.",
                           ".##########.", "..########..", "...######...", "............"}));
    // A zero width gives an empty mask, with no row of pixels.
    EXPECT_TRUE(ShapeMask::oval(1, 1, 0, 6, kGrid).empty());
}

// A pen of size 0, an empty point list, a polygon entirely outside the window and a two-point
// polygon each give an empty mask.
TEST(ShapeMask, NothingOutsideTheWindowOrWithoutAPen) {
    EXPECT_TRUE(ShapeMask::pen({{1, 1}, {5, 1}}, false, 0, kGrid).empty());
    EXPECT_TRUE(ShapeMask::pen({}, false, 1, kGrid).empty());
    EXPECT_TRUE(ShapeMask::polygon({{20, 20}, {30, 20}, {30, 30}}, kGrid).empty());
    EXPECT_TRUE(ShapeMask::polygon({{1, 1}, {5, 5}}, kGrid).empty())
        << "two points enclose nothing";
    // Far-away corners do not disturb the part inside the window.
    ShapeMask big = ShapeMask::polygon({{-2000000000, -2000000000},
                                        {2000000000, -2000000000},
                                        {2000000000, 2000000000},
                                        {-2000000000, 2000000000}},
                                       kGrid);
    // The polygon's corners are near the int limits, yet the mask comes out exactly the size of
    // the window and every cell is covered.
    ASSERT_FALSE(big.empty());
    EXPECT_EQ(big.width(), 12);
    EXPECT_EQ(big.height(), 8);
    EXPECT_EQ(picture(big).find('.'), std::string::npos);
}
