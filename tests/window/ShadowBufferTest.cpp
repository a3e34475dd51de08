/*
 * Tests ShadowBuffer, an ARGB pixel array that records changed areas in a util::Region. takeDirty
 * hands that region over and clears it. invalidate clips each rectangle to the buffer. resize
 * keeps the overlapping pixels, and a negative side empties the buffer.
 */
#include "window/ShadowBuffer.h"

#include "core/Region.h"

#include <gtest/gtest.h>

using window::ShadowBuffer;

TEST(ShadowBuffer, StartsBlackAndAllChangedAndRecordsOnlyItsOwnArea) {
    ShadowBuffer sb(4, 3);
    // Index 11 is the last pixel of a 4x3 buffer, at (3, 2).
    EXPECT_EQ(sb.getPixels()[11], 0xFF000000u);
    util::Region dirty;
    sb.takeDirty(dirty);
    EXPECT_TRUE(dirty.inRegion(util::RectangleNM(3, 2, 1, 1)));
    EXPECT_FALSE(sb.isDirty());

    sb.invalidate(-5, -5, 6, 6); // only (0, 0) lies inside
    sb.invalidate(10, 10, 5, 5);
    util::Region part;
    sb.takeDirty(part);
    EXPECT_TRUE(part.inRegion(util::RectangleNM(0, 0, 1, 1)));
    EXPECT_FALSE(part.inRegion(util::RectangleNM(1, 0, 3, 3)));
}

TEST(ShadowBuffer, ResizeKeepsTheSharedPixelsAndMarksEverything) {
    ShadowBuffer sb(3, 2);
    for (int i = 0; i < 6; ++i)
        sb.getPixels()[i] = 0xFF000000u + uint32_t(i);
    util::Region dropped;
    sb.takeDirty(dropped);
    sb.resize(2, 3);
    EXPECT_EQ(sb.getRowWords(), 2);
    // The old rows were 0 1 2 and 3 4 5. At width 2 the top-left overlap gives 0 1 and 3 4, and
    // the new third row is opaque black.
    uint32_t const expected[] = {0xFF000000, 0xFF000001, 0xFF000003,
                                 0xFF000004, 0xFF000000, 0xFF000000};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(sb.getPixels()[i], expected[i]) << i;
    util::Region dirty;
    sb.takeDirty(dirty);
    EXPECT_TRUE(dirty.inRegion(util::RectangleNM(1, 2, 1, 1)));

    // A negative width leaves an empty buffer with no pixels and nothing dirty.
    sb.resize(-4, 7);
    EXPECT_EQ(sb.getWidth(), 0);
    EXPECT_EQ(sb.getPixels(), nullptr);
    EXPECT_FALSE(sb.isDirty());
}
