// The picture-box side of cAVIFrameExtract, apart so that the rest of the
// frame source includes no widget header.
#include "media/cAVIFrameExtract.h"
#include "widgets/PictureBox.h"

void cAVIFrameExtract::DrawFrame(PictureBox &target, int32_t frame, int x, int y, int width,
                                 int height, bool /*transparent*/)
{
    const QImage image = Picture(frame);
    if (!image.isNull())
        target.DrawStretched(image, x, y, width, height);
}
