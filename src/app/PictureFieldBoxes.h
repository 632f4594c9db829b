#pragma once

#include "storage/PictureFields.h"

#include <cstdint>

class PictureBox;
struct CatalogState;

// The picture fields as the pages show them in their boxes: storage gives
// bytes and images, these draw them with the screenshot geometry.

// The main window's parts these routines use besides CatalogState; a page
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

// Encodes the box's committed picture into the column of the current record
// (see the storage routine of the same name).
Status StorePictureField(PictureFieldHost &host, PictureBox &box, int target, int column);

// Shows the column of the current record in the box: a screenshot box
// (Image0, PicSS1-3) at 224 x g_iPreviewH with the full-size picture left in
// PicTempHid; any other box at the picture's own size. An empty column or
// undecodable bytes leave the box as it was; true when something was drawn.
// Showing the Films page cover (PicFaceV) records whether it was empty.
bool ShowPictureField(PictureFieldHost &host, PictureBox &box, int source, int column);

// The column decoded for saving to a file (see the storage routine of the same name).
QImage DecodePictureField(PictureFieldHost &host, int source, int column);
