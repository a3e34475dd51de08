// The Cairo A8 canvas that shapes and text are rasterised on.
#include "host/CoverageCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

using host::CoverageCanvas;

TEST(CoverageCanvas, HandsBackWhatWasDrawnRowByRow) {
    // 13 pixels wide: Cairo pads each row to a stride of 16 bytes, which the copy leaves out.
    CoverageCanvas canvas(13, 4);
    ASSERT_TRUE(canvas.ready());
    cairo_set_antialias(canvas.context(), CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(canvas.context(), 2, 1, 10, 2);
    cairo_fill(canvas.context());
    std::vector<uint8_t> coverage = canvas.coverage();
    ASSERT_EQ(coverage.size(), 13u * 4u);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 13; ++x)
            EXPECT_EQ(coverage[size_t(y) * 13 + size_t(x)],
                      (x >= 2 && x < 12 && y >= 1 && y < 3) ? 255 : 0)
                << x << ", " << y;
}

TEST(CoverageCanvas, SizesThatMakeNoSurfaceLeaveItNotReady) {
    struct Case {
        int width, height;
    } const cases[] = {{0, 5}, {5, 0}, {-1, 5}, {5, INT_MIN}, {INT_MAX, 2}, {40000, 40000}};
    for (Case const& c : cases) {
        CoverageCanvas canvas(c.width, c.height);
        EXPECT_FALSE(canvas.ready()) << c.width << " x " << c.height;
        EXPECT_EQ(canvas.context(), nullptr);
        EXPECT_TRUE(canvas.coverage().empty());
    }
}
