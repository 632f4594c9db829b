#include "platform/PreviewGeometry.h"

#include "platform/Rounding.h"

float PreviewAspect(int width, int height)
{
    if (width <= 0 || height <= 0)
        return kTallAspect;
    const float aspect = float(double(width) / double(height));
    return aspect < 1.0f ? kTallAspect : aspect;
}

int16_t PreviewHeight(float aspect)
{
    if (!(aspect >= 1.0f))
        aspect = kTallAspect;
    // Divided in single precision like the aspect itself, so that a frame whose
    // height is exactly half way (512 x 104 gives 45.5) rounds to even.
    const float height = float(kPreviewWidth) / aspect;
    return int16_t(RoundHalfEven(double(height)));
}
