/*
 * Moves JPEG pictures between the binary columns of two record cursors and QImage, and keeps the
 * preview size and the no-photo flag in the shared CatalogState. Readers get the bytes through one
 * helper, which yields nothing without a usable record, and then decode them. Storing only fills
 * the cursor's edit buffer, so the caller must start the edit before and call Update after.
 */
#include "storage/PictureFields.h"

#include "platform/Jpeg.h"
#include "storage/CatalogState.h"
#include "storage/RecordCursor.h"

namespace
{

RecordCursor *CursorOf(CatalogState &state, int source)
{
    // An unknown source gives null, which callers treat like having no record.
    RecordCursor *cursor = source == kPictureCatalog  ? state.m_rsCatalog.get()
                           : source == kPicturePeople ? state.m_rsPeople.get()
                                                      : nullptr;
    if (!cursor || !(cursor->IsEOF() || cursor->IsBOF()))
        return cursor;
    // A record being added has no position yet but holds its fields.
    return cursor->EditMode() == RecordCursor::dbEditAdd ? cursor : nullptr;
}

} // namespace

void SetPreviewGeometry(CatalogState &state, int width, int height)
{
    state.g_iPreviewW = kPreviewWidth;
    // The width is fixed and the height follows from the aspect, so the aspect must be set first.
    state.g_sngAspect = PreviewAspect(width, height);
    state.g_iPreviewH = PreviewHeight(state.g_sngAspect);
}

void ResetPreviewAspect(CatalogState &state)
{
    state.g_sngAspect = 1;
}

void MarkPhotoCleared(CatalogState &state)
{
    state.m_bNoFoto = true;
}

QByteArray PictureFieldBytes(CatalogState &state, int source, int column)
{
    RecordCursor *cursor = CursorOf(state, source);
    if (!cursor)
        return QByteArray();
    const int64_t length = cursor->FieldSize(column);
    if (length <= 0)
        return QByteArray();
    return cursor->FieldBytes(column, 0, length);
}

Status StorePictureField(CatalogState &state, const QImage &picture, int32_t quality, int target,
                         int column)
{
    RecordCursor *cursor = CursorOf(state, target);
    // Tested before encoding, so a cursor that cannot take the bytes costs no JPEG work.
    if (!cursor || cursor->EditMode() == RecordCursor::dbEditNone)
        return Status::Error(QString());
    QByteArray jpeg;
    int64_t size = 0;
    const Status encoded = EncodeJpegBuffer(picture, jpeg, size, quality);
    if (!encoded)
        return encoded;
    return cursor->SetField(column, jpeg) ? Status::Ok() : Status::Error(QString());
}

QImage ShowPictureField(CatalogState &state, int source, int column, bool *empty)
{
    const QByteArray bytes = PictureFieldBytes(state, source, column);
    if (empty)
        *empty = bytes.isEmpty();
    // Set before decoding: bytes that do not decode still count as a photo. A catalogue read
    // leaves the flag alone.
    if (source == kPicturePeople)
        state.m_bNoFoto = bytes.isEmpty();
    if (bytes.isEmpty())
        return QImage();
    QImage image;
    if (!DecodeJpegBuffer(image, bytes))
        return QImage();
    return image;
}

QImage DecodePictureField(CatalogState &state, int source, int column)
{
    const QByteArray bytes = PictureFieldBytes(state, source, column);
    QImage image;
    if (bytes.isEmpty() || !DecodeJpegBuffer(image, bytes))
        return QImage();
    return image;
}
