/*
 * Turns one direction of a viewport from twips into scroll bar settings, counted in whole pixels.
 */
#include "platform/ViewportBars.h"

#include <algorithm>
#include <cmath>

ViewportBar ViewportBarFor(int32_t pictureTwips, int32_t innerTwips, double twipsPerPixel)
{
    const int32_t perPixel = std::max<int32_t>(1, int32_t(std::lround(twipsPerPixel)));
    const int32_t overflow = (pictureTwips - innerTwips) / perPixel;
    ViewportBar bar;
    if (overflow < 1)
        return bar;
    const int32_t innerPixels = std::max<int32_t>(1, innerTwips / perPixel);
    bar.visible = true;
    bar.max = overflow;
    // An overflow of 250 over 100 inner pixels gives 250 / (2 + 1) = 83.
    bar.largeChange = std::max<int32_t>(1, overflow / (overflow / innerPixels + 1));
    return bar;
}
