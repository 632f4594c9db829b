#pragma once

#include "platform/PreviewGeometry.h"

#include <cstdint>

class PictureBox;
struct CatalogState;
struct JpegError;

// Pictures kept in long binary columns as the bytes of one JPEG stream
// (empty = length 0). Source or target 1 is the catalogue cursor, 2 the
// people register's; columns are addressed by position.
enum PictureSource
{
    kPictureCatalog = 1,
    kPicturePeople = 2,
};

// The main window's parts these routines use besides CatalogState; FrmMain
// makes one with references to its own members and controls.
struct PictureFieldHost
{
    CatalogState &state;
    // Hidden box holding the last shown screenshot at full size.
    PictureBox &PicTempHid;
    const int32_t &g_lJpegQuality;
    // The cover of the Films page was empty when last loaded.
    bool &m_bNoCover;
};

// Encodes the box's picture as JPEG into the column of the current record,
// which must be in edit or add mode (no Update). An empty box, a failed encode
// or a cursor not editing leaves the column as it was and gives false.
bool StorePictureField(PictureFieldHost &host, PictureBox &box, int target, int column,
                       JpegError *error = nullptr);

// Shows the column of the current record in the box: a screenshot box
// (Image0, PicSS1-3) at 224 x g_iPreviewH with the full-size picture left in
// PicTempHid; any other box at the picture's own size. An empty column or
// undecodable bytes leave the box as it was; true when something was drawn.
bool ShowPictureField(PictureFieldHost &host, PictureBox &box, int source, int column);

// Decodes the column into state.m_cDecodedImage for saving to a file. An
// empty column leaves the image as it was; a failure leaves it null.
bool DecodePictureField(PictureFieldHost &host, int source, int column);

// Sets g_iPreviewW, g_sngAspect and g_iPreviewH for a picture of width x height.
void SetPreviewGeometry(CatalogState &state, int width, int height);
