#pragma once

#include <cstdint>

// The scroll scheme of the picture viewports larger than their container
// (cover pane, person photo, cover sheet): per direction, the picture's
// overflow in screen pixels is the bar's maximum.
struct ViewportBar
{
    bool visible = false;
    int32_t max = 0;
    int32_t largeChange = 1;
};

// One direction of a viewport: the picture's and the viewport's inner size in
// twips, and the screen's twips per pixel in that direction. Below one pixel of
// overflow the bar is hidden (the picture's edge then goes to 0); otherwise
// max = overflow and large change = overflow \ (overflow \ inner pixels + 1).
ViewportBar ViewportBarFor(int32_t pictureTwips, int32_t innerTwips, double twipsPerPixel);
