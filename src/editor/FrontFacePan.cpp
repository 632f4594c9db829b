/*
 * Pans a picture inside a canvas. Reset derives the lowest offset on each axis, MouseDown stores
 * the gap between offset and pointer, and MouseMove adds the pointer to that gap and limits the
 * sum until MouseUp.
 */
#include "editor/FrontFacePan.h"

float LimitFaceOffset(float offset, float lowest)
{
    if (offset > 0)
        offset = 0;
    if (lowest < 0 && offset < lowest)
        offset = lowest;
    return offset;
}

void FrontFacePan::Reset(float w, float h, float canvasW, float canvasH)
{
    m_sngFaceW = w;
    m_sngFaceH = h;
    // A picture 300 wide in a canvas of 200 gives -100, so its offset runs from -100 to 0.
    m_sngFaceMinX = canvasW - w;
    m_sngFaceMinY = canvasH - h;
    m_sngFaceX = 0;
    m_sngFaceY = 0;
}

void FrontFacePan::MouseDown(float x, float y)
{
    m_bDragFace = true;
    m_sngDragDX = m_sngFaceX - x;
    m_sngDragDY = m_sngFaceY - y;
}

bool FrontFacePan::MouseMove(float x, float y)
{
    if (!m_bDragFace)
        return false;
    m_sngFaceX = LimitFaceOffset(m_sngDragDX + x, m_sngFaceMinX);
    m_sngFaceY = LimitFaceOffset(m_sngDragDY + y, m_sngFaceMinY);
    return true;
}

void FrontFacePan::MouseUp()
{
    m_bDragFace = false;
}
