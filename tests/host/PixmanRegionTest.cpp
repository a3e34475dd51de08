/*
 * Checks that subtracting a rectangle cuts only its own cells from a region, that a zero-width
 * rectangle removes nothing, and that covering everything leaves the region empty.
 */
#include "host/PixmanRegion.h"

#include <gtest/gtest.h>

using host::PixmanRegion;

TEST(PixmanRegion, SubtractRectCutsAHole) {
    PixmanRegion r;
    r.setRect(0, 0, 10, 10);
    EXPECT_TRUE(r.subtractRect(2, 2, 3, 3));
    EXPECT_FALSE(r.meetsRect(2, 2, 3, 3));
    EXPECT_TRUE(r.meetsRect(1, 1, 1, 1));
    // Cell (5,5) lies just past the hole, since a width of 3 from 2 covers cells 2 to 4 only.
    EXPECT_TRUE(r.meetsRect(5, 5, 1, 1));
    PixmanRegion::Box e = r.extents();
    EXPECT_EQ(e.left, 0);
    EXPECT_EQ(e.right, 10);

    r.subtractRect(0, 0, 0, 10); // empty: nothing removed
    EXPECT_TRUE(r.meetsRect(0, 0, 1, 1));
    r.subtractRect(-100, -100, 1000, 1000);
    EXPECT_TRUE(r.isEmpty());
}
