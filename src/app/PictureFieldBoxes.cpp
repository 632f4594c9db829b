/*
 * Moves pictures between the fields of the current record and the boxes of a page. The storage
 * overloads that take a CatalogState do the reading, encoding and decoding; the functions here
 * unpack the host for them and handle sizing and drawing.
 */
#include "app/PictureFieldBoxes.h"

#include "storage/CatalogState.h"
#include "widgets/PictureBox.h"

namespace
{

bool IsScreenshotBox(const PictureBox &box)
{
    const QString name = box.objectName();
    return name == QLatin1String("Image0") || name == QLatin1String("PicSS1") ||
           name == QLatin1String("PicSS2") || name == QLatin1String("PicSS3");
}

// The geometry is set first because both the box size and the stretched drawing read it from the
// state. The full-size image must be in PicTempHid before the last step, which scales that box's
// picture into the visible one.
void ShowScreenshot(PictureFieldHost &host, PictureBox &box, const QImage &image)
{
    CatalogState &state = host.state;
    SetPreviewGeometry(state, image.width(), image.height());
    box.SizeTo(state.g_iPreviewW, state.g_iPreviewH);
    host.PicTempHid.SizeTo(image.width(), image.height());
    host.PicTempHid.Cls();
    host.PicTempHid.DrawImage(image, 0, 0);
    host.PicTempHid.Commit();
    box.DrawStretched(host.PicTempHid.Picture(), 0, 0, state.g_iPreviewW, state.g_iPreviewH);
    box.Refresh();
}

} // namespace

Status StorePictureField(PictureFieldHost &host, PictureBox &box, int target, int column)
{
    return StorePictureField(host.state, box.Picture(), host.g_lJpegQuality, target, column);
}

bool ShowPictureField(PictureFieldHost &host, PictureBox &box, int source, int column)
{
    bool empty = true;
    const QImage image = ShowPictureField(host.state, source, column, &empty);
    // Recorded before the early returns, so a missing cover sets the flag and a present one clears
    // it.
    if (source == kPictureCatalog && box.objectName() == QLatin1String("PicFaceV"))
        host.m_bNoCover = empty;
    if (empty)
        return false;
    // Bytes that do not decode arrive here: not empty, yet no image.
    if (image.isNull())
        return false;
    if (IsScreenshotBox(box))
    {
        ShowScreenshot(host, box, image);
    }
    else
    {
        box.SizeTo(image.width(), image.height());
        host.PicTempHid.SizeTo(box.width(), box.height());
        box.DrawImage(image, 0, 0);
    }
    return true;
}

QImage DecodePictureField(PictureFieldHost &host, int source, int column)
{
    return DecodePictureField(host.state, source, column);
}
