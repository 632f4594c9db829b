#pragma once

#include "platform/PreviewGeometry.h"
#include "platform/Status.h"

#include <QByteArray>
#include <QImage>
#include <cstdint>

struct CatalogState;

// Pictures kept in long binary columns as the bytes of one JPEG stream
// (empty = length 0). Source or target 1 is the catalogue cursor, 2 the
// people register's; columns are addressed by position. These routines work
// on bytes and images only; the pages draw the images into their boxes.
enum PictureSource
{
    kPictureCatalog = 1,
    kPicturePeople = 2,
};

// The column's bytes in the current record; empty when the column is empty or
// there is no record (a record being added counts).
QByteArray PictureFieldBytes(CatalogState &state, int source, int column);

// Encodes `picture` as JPEG at `quality` into the column of the current record,
// which must be in edit or add mode (no Update). A null picture, a failed
// encode or a cursor not editing leaves the column as it was and is a failure;
// only the encoder's failure has a text.
Status StorePictureField(CatalogState &state, const QImage &picture, int32_t quality, int target,
                         int column);

// The column of the current record decoded; null when the column is empty
// (`empty` then true) or its bytes do not decode. A people column records
// whether it was empty in m_bNoFoto.
QImage ShowPictureField(CatalogState &state, int source, int column, bool *empty = nullptr);

// The column of the current record decoded at its own size, for saving to a
// file; null when the column is empty or its bytes do not decode.
QImage DecodePictureField(CatalogState &state, int source, int column);

// Sets g_iPreviewW, g_sngAspect and g_iPreviewH for a picture of width x height.
void SetPreviewGeometry(CatalogState &state, int width, int height);
// The aspect a start begins with, before any picture has been shown.
void ResetPreviewAspect(CatalogState &state);
// The shown person's photo was cleared: nothing is left to save or copy.
void MarkPhotoCleared(CatalogState &state);
