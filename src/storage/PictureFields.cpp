#include "storage/PictureFields.h"

#include "platform/Jpeg.h"
#include "widgets/PictureBox.h"
#include "storage/CatalogState.h"
#include "storage/RecordCursor.h"

namespace
{

RecordCursor *CursorOf(CatalogState &state, int source)
{
    RecordCursor *cursor = source == kPictureCatalog  ? state.m_rsCatalog.get()
                           : source == kPicturePeople ? state.m_rsPeople.get()
                                                      : nullptr;
    if (!cursor || !(cursor->IsEOF() || cursor->IsBOF()))
        return cursor;
    // A record being added has no position yet but holds its fields.
    return cursor->EditMode() == RecordCursor::dbEditAdd ? cursor : nullptr;
}

bool IsScreenshotBox(const PictureBox &box)
{
    const QString name = box.objectName();
    return name == QLatin1String("Image0") || name == QLatin1String("PicSS1") ||
           name == QLatin1String("PicSS2") || name == QLatin1String("PicSS3");
}

// The column's bytes, empty when the column is empty or there is no record.
QByteArray ColumnBytes(RecordCursor *cursor, int column)
{
    if (!cursor)
        return QByteArray();
    const int64_t length = cursor->FieldSize(column);
    if (length <= 0)
        return QByteArray();
    return cursor->FieldBytes(column, 0, length);
}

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

void SetPreviewGeometry(CatalogState &state, int width, int height)
{
    state.g_iPreviewW = kPreviewWidth;
    state.g_sngAspect = PreviewAspect(width, height);
    state.g_iPreviewH = PreviewHeight(state.g_sngAspect);
}

bool StorePictureField(PictureFieldHost &host, PictureBox &box, int target, int column,
                       JpegError *error)
{
    RecordCursor *cursor = CursorOf(host.state, target);
    if (!cursor || cursor->EditMode() == RecordCursor::dbEditNone)
        return false;
    QByteArray jpeg;
    int64_t size = 0;
    if (!EncodeJpegBuffer(box.Picture(), jpeg, size, host.g_lJpegQuality, error))
        return false;
    return cursor->SetField(column, jpeg);
}

bool ShowPictureField(PictureFieldHost &host, PictureBox &box, int source, int column)
{
    CatalogState &state = host.state;
    const QByteArray bytes = ColumnBytes(CursorOf(state, source), column);
    if (source == kPictureCatalog && box.objectName() == QLatin1String("PicFaceV"))
        host.m_bNoCover = bytes.isEmpty();
    if (source == kPicturePeople)
        state.m_bNoFoto = bytes.isEmpty();
    if (bytes.isEmpty())
        return false;
    if (!DecodeJpegBuffer(state.m_cDecodedImage, bytes))
        return false;
    const QImage &image = state.m_cDecodedImage;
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
    state.m_cDecodedImage = QImage();
    return true;
}

bool DecodePictureField(PictureFieldHost &host, int source, int column)
{
    const QByteArray bytes = ColumnBytes(CursorOf(host.state, source), column);
    if (bytes.isEmpty())
        return false;
    return DecodeJpegBuffer(host.state.m_cDecodedImage, bytes);
}
