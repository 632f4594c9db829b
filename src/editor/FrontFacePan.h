#pragma once

// Panning of the cover inside the editor's cover pane, in pixels: the picture
// lies at an offset of 0 or less and is dragged with the mouse. No window here.
struct FrontFacePan
{
    float m_sngFaceX = 0, m_sngFaceY = 0;
    float m_sngFaceW = 0, m_sngFaceH = 0;
    float m_sngFaceMinX = 0, m_sngFaceMinY = 0;
    float m_sngDragDX = 0, m_sngDragDY = 0;
    bool m_bDragFace = false;

    // A new picture of w x h in a canvas of canvasW x canvasH: offset back to (0, 0).
    void Reset(float w, float h, float canvasW, float canvasH);
    void MouseDown(float x, float y);
    // True when the offset was recomputed (a drag is in progress) and the canvas
    // must be painted again.
    bool MouseMove(float x, float y);
    void MouseUp();
};

// A positive offset becomes 0; one below the lowest offset becomes it, but only
// when that lowest offset is negative (a smaller picture is held only at 0).
float LimitFaceOffset(float offset, float lowest);
