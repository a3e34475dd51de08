/*
 * Tests the util geometry types: RectangleNM add, intersection, inside, hashValue and equality;
 * Region as a union of boxes held in a host::PixmanRegion handle; and Dimension and Point as plain
 * values. R mirrors a rectangle's four fields as a comparable, printable struct, and fields and
 * rect convert between the two so table-driven cases can state expectations as R literals. A
 * Region with nothing in it usually has a null handle, except when only empty rectangles were
 * added to it.
 */
#include "core/Dimension.h"
#include "core/Point.h"
#include "core/RectangleNM.h"
#include "core/Region.h"

#include <gtest/gtest.h>

#include <ostream>

using util::RectangleNM;
using util::Region;

namespace {

// Defaulted operator== compares x, y, w and h member by member, so EXPECT_EQ works on whole
// rectangles.
struct R {
    int x, y, w, h;
    bool operator==(R const&) const = default;
};

std::ostream& operator<<(std::ostream& out, R const& r) {
    return out << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}

R fields(RectangleNM const& r) {
    return R{r.x, r.y, r.width, r.height};
}

RectangleNM rect(R const& r) {
    return RectangleNM(r.x, r.y, r.w, r.h);
}

} // namespace

// add makes the bounding box of both rectangles, and an empty rectangle is not skipped. Adding
// (0,0,0,0) to (10,10,5,5) stretches the box to the origin, giving (0,0,15,15). Each case runs
// through both the reference and the pointer overload.
TEST(Rectangle, AddGrowsToTheBoundingBoxEmptyRectanglesIncluded) {
    struct Case {
        R a, b, expected;
    } const cases[] = {
        {{10, 10, 5, 5}, {20, 0, 5, 5}, {10, 0, 15, 15}},
        {{10, 10, 5, 5}, {0, 0, 0, 0}, {0, 0, 15, 15}}, // the empty one pulls to its corner
        {{0, 0, 10, 10}, {2, 2, 3, 3}, {0, 0, 10, 10}},
        {{-5, -5, 2, 2}, {5, 5, 1, 1}, {-5, -5, 11, 11}},
    };
    for (auto const& c : cases) {
        RectangleNM r = rect(c.a);
        RectangleNM other = rect(c.b);
        r.add(other);
        EXPECT_EQ(fields(r), c.expected) << c.a << " add " << c.b;
        RectangleNM viaPointer = rect(c.a);
        viaPointer.add(&other);
        EXPECT_EQ(fields(viaPointer), c.expected);
    }
}

// Without an overlap, even when the edges touch, the result is all zeros, not a rectangle of
// negative size. With (-5,2,8,100): x runs from max(0,-5)=0 to min(10,3)=3, and y from 2 to
// min(10,102)=10, giving (0,2,3,8).
TEST(Rectangle, IntersectKeepsTheOverlapOrBecomesZero) {
    struct Case {
        R a, b, expected;
    } const cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {0, 0, 0, 0}}, // touching only
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},
        {{0, 0, 10, 10}, {-5, 2, 8, 100}, {0, 2, 3, 8}},
        {{0, 0, 10, 10}, {3, 20, 2, 2}, {0, 0, 0, 0}},
    };
    for (auto const& c : cases) {
        RectangleNM r = rect(c.a);
        RectangleNM result = r.intersection(rect(c.b));
        EXPECT_EQ(fields(result), c.expected) << c.a << " intersect " << c.b;
        EXPECT_EQ(fields(r), c.a); // intersection leaves its source alone
        r.intersect(rect(c.b));
        EXPECT_EQ(fields(r), c.expected);
    }
}

// inside is half-open, so x=10 on a width-10 rectangle at 0 is outside. hashValue packs one byte
// per field with x highest: (1,2,3,4) gives 0x01020304, and x=-1 fills the top byte with 0xFF.
TEST(Rectangle, InsideHashAndValueEquality) {
    RectangleNM r(0, 0, 10, 10);
    EXPECT_FALSE(r.inside(10, 5));
    EXPECT_TRUE(r.inside(9, 9));
    EXPECT_TRUE(r.inside(0, 0));
    EXPECT_FALSE(r.inside(-1, 0));
    EXPECT_EQ(RectangleNM(1, 2, 3, 4).hashValue(), 0x01020304);
    EXPECT_EQ(RectangleNM(-1, 0, 0, 0).hashValue(), int(0xFF000000));

    RectangleNM same(0, 0, 10, 10);
    RectangleNM const& sameValue = same;
    // The const Object overload compares the four fields and rejects another class such as
    // Dimension.
    EXPECT_TRUE(r.equals(static_cast<lang::Object const&>(sameValue)));
    EXPECT_FALSE(r.equals(static_cast<lang::Object&>(same))); // identity, as containers compare
    EXPECT_TRUE(r.equals(static_cast<lang::Object&>(r)));
    EXPECT_FALSE(r.equals(static_cast<lang::Object const&>(RectangleNM(0, 0, 10, 11))));
    util::Dimension d;
    EXPECT_FALSE(r.equals(static_cast<lang::Object const&>(d)));

    r.move(-3, 4);
    EXPECT_EQ(fields(r), (R{-3, 4, 10, 10}));
    // The pointer constructor copies the fields into a new object with its own single reference.
    RectangleNM copy(&r);
    EXPECT_EQ(fields(copy), fields(r));
    EXPECT_EQ(copy.refCount(), 1);
    EXPECT_STREQ(r.classname(), "Rectangle");
    EXPECT_TRUE(r.typeof("Rectangle"));
    EXPECT_TRUE(r.typeof("Object"));
}

// Operations on an empty region never create a handle, and intersecting down to zero width drops
// the handle again.
TEST(Region, EmptyAddIntersectAndMove) {
    Region r;
    EXPECT_TRUE(r.isEmpty());
    EXPECT_EQ(r.getHandle(), nullptr);
    r.move(5, 5);
    EXPECT_EQ(r.getHandle(), nullptr);
    r.intersectRect(0, 0, 5, 5);
    EXPECT_EQ(r.getHandle(), nullptr);

    r.addRect(0, 0, 10, 10);
    EXPECT_FALSE(r.isEmpty());
    EXPECT_TRUE(r.inRegion(RectangleNM(5, 5, 1, 1)));
    // inRegion needs an overlap with area: a zero-width rectangle, or one that only touches the
    // edge at x=10, is not in.
    EXPECT_FALSE(r.inRegion(RectangleNM(5, 5, 0, 1)));
    EXPECT_FALSE(r.inRegion(RectangleNM(10, 0, 5, 5))); // touching only
    r.move(5, 5);
    EXPECT_TRUE(r.inRegion(RectangleNM(14, 14, 1, 1)));
    EXPECT_FALSE(r.inRegion(RectangleNM(0, 0, 5, 5)));
    r.intersectRect(0, 0, 0, 5);
    EXPECT_TRUE(r.isEmpty());
    EXPECT_EQ(r.getHandle(), nullptr);
}

// Two separate boxes leave the gap from 10 to 20 out, but a rectangle crossing from the gap into a
// box counts as in.
TEST(Region, IsAUnionNotABoundingBox) {
    Region r;
    RectangleNM left(0, 0, 10, 10);
    r.addRect(&left);
    r.addRect(20, 0, 10, 10);
    EXPECT_FALSE(r.inRegion(RectangleNM(12, 2, 5, 5))); // the gap
    EXPECT_TRUE(r.inRegion(RectangleNM(8, 2, 5, 5)));
    EXPECT_TRUE(r.inRegion(RectangleNM(12, 2, 10, 5)));

    // The handle then holds exactly two boxes in left-to-right order, each cut to y from 0 to 5.
    r.intersectRect(5, 0, 20, 5); // keeps (5..10) and (20..25)
    auto boxes = r.getHandle()->boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].left, 5);
    EXPECT_EQ(boxes[0].right, 10);
    EXPECT_EQ(boxes[1].left, 20);
    EXPECT_EQ(boxes[1].right, 25);
    EXPECT_EQ(boxes[1].bottom, 5);

    Region other;
    other.addRegion(r);
    EXPECT_TRUE(other.inRegion(RectangleNM(21, 1, 1, 1)));
    EXPECT_FALSE(other.inRegion(RectangleNM(12, 1, 1, 1)));
    // Adding an empty region, even to itself, creates no handle.
    Region none;
    other.addRegion(none);
    none.addRegion(none);
    EXPECT_EQ(none.getHandle(), nullptr);
}

// Empty or negative-size rectangles still create a handle while isEmpty stays true; reset drops
// the handle.
TEST(Region, EmptyRectanglesMakeAHandleButNoArea) {
    Region r;
    r.addRect(3, 3, 0, 10);
    r.addRect(3, 3, -5, -5);
    EXPECT_NE(r.getHandle(), nullptr);
    EXPECT_TRUE(r.isEmpty());
    r.reset();
    EXPECT_EQ(r.getHandle(), nullptr);
}

// Coordinates are clamped to -32768..32767 on entry, so a huge rectangle is cut to that range and
// a query far beyond it finds nothing. Moving by 30000 shifts the left edge to -2768 and cuts the
// right edge at 32767.
TEST(Region, CoordinatesStayWithinSixteenBits) {
    Region r;
    r.addRect(-100000, -100000, 200000, 200000);
    auto e = r.getHandle()->extents();
    EXPECT_EQ(e.left, -32768);
    EXPECT_EQ(e.top, -32768);
    EXPECT_EQ(e.right, 32767);
    EXPECT_EQ(e.bottom, 32767);
    EXPECT_FALSE(r.inRegion(RectangleNM(2147483000, 0, 647, 1)));

    r.move(30000, 0); // what leaves the range is cut off
    e = r.getHandle()->extents();
    EXPECT_EQ(e.left, 30000 - 32768);
    EXPECT_EQ(e.right, 32767);
    r.move(2147483647, -2147483647 - 1); // no overflow: everything leaves
    EXPECT_TRUE(r.isEmpty());
    r.addRect(2147483000, 2147483000, 1000, 1000); // edges clamp to the limit: no area
    EXPECT_TRUE(r.isEmpty());
}

// Region takes ownership of the handle passed to it, and getHandle returns that same pointer.
TEST(Region, AdoptsTheHandleItIsGiven) {
    auto* handle = new host::PixmanRegion;
    handle->setRect(0, 0, 4, 4);
    Region r(handle);
    EXPECT_EQ(r.getHandle(), handle);
    EXPECT_TRUE(r.inRegion(RectangleNM(3, 3, 1, 1))); // freed by r
}

// Dimension starts at zero size. Copies are new objects with one reference each, and assignment
// copies the fields.
TEST(Geometry, SizesAndPointsAreValues) {
    util::Dimension d;
    EXPECT_EQ(d.width, 0);
    EXPECT_EQ(d.height, 0);
    d.width = 3;
    util::Dimension copy(d);
    EXPECT_EQ(copy.width, 3);
    EXPECT_EQ(copy.refCount(), 1);
    util::Point p;
    p.y = -2;
    util::Point q;
    q = p;
    EXPECT_EQ(q.y, -2);
    EXPECT_STREQ(d.classname(), "Dimension");
    EXPECT_STREQ(p.classname(), "Point");
    EXPECT_TRUE(p.typeof("Object"));
}
