#include "platform/ViewportBars.h"

#include <gtest/gtest.h>

TEST(ViewportBarFor, GivesTheOverflowInPixelsAndALargeChangePerViewport)
{
    const struct
    {
        int picture;
        int inner;
        double perPixel;
        bool visible;
        int max;
        int largeChange;
    } cases[] = {
        // The cover sheet (16860 twips) in its 7365-twip viewport at 96 dpi.
        {16860, 7365, 15, true, 633, 633 / (633 / 491 + 1)},
        // Several viewports of overflow.
        {30000, 3000, 15, true, 1800, 1800 / (1800 / 200 + 1)},
        // Less than one pixel over, equal, smaller: no bar.
        {7379, 7365, 15, false, 0, 1},
        {7365, 7365, 15, false, 0, 1},
        {3000, 7365, 15, false, 0, 1},
        // 120 dpi: 12 twips per pixel.
        {16860, 7365, 12, true, 791, 791 / (791 / 613 + 1)},
    };
    for (const auto &c : cases)
    {
        const ViewportBar bar = ViewportBarFor(c.picture, c.inner, c.perPixel);
        EXPECT_EQ(bar.visible, c.visible) << c.picture << " in " << c.inner;
        EXPECT_EQ(bar.max, c.max) << c.picture << " in " << c.inner;
        EXPECT_EQ(bar.largeChange, c.largeChange) << c.picture << " in " << c.inner;
    }
}
