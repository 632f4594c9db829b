// The cover pane: a window onto the whole cover held by PicFrontFace.
#include "editor/EditorPage.h"

#include "app/AppState.h"
#include "editor/BackColour.h"
#include "editor/CoverCanvas.h"
#include "widgets/PictureBox.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>

// Lets the user paste a cover and drag it about inside the pane. The pasted picture goes whole
// into PicFrontFace, ShowFrontFaceCanvas restarts m_cPan from the picture and pane sizes, and
// PaintFrontFaceCanvas draws at the offset m_cPan holds. The mouse handlers change only the pan,
// so dragging neither alters the stored cover nor marks the film as changed.
void EditorPage::ConnectCoverHandlers()
{
    m_c.PicFrontFace->SetAutoSize(true);
    connect(m_c.ComFrontFace, &QPushButton::clicked, this, &EditorPage::ComFrontFace_Click);
    connect(m_c.picCanvas, &CoverCanvas::MouseDown, this, &EditorPage::picCanvas_MouseDown);
    connect(m_c.picCanvas, &CoverCanvas::MouseMove, this, &EditorPage::picCanvas_MouseMove);
    connect(m_c.picCanvas, &CoverCanvas::MouseUp, this, &EditorPage::picCanvas_MouseUp);
}

void EditorPage::ComFrontFace_Click()
{
    const QImage pasted = QApplication::clipboard()->image();
    // A clipboard without a picture changes nothing.
    if (pasted.isNull())
        return;
    m_state.m_bNoCover = false;
    StartEditIfNone();
    // RGB888 has no alpha channel, so any transparency in the pasted picture is dropped here.
    m_c.PicFrontFace->SetPicture(pasted.convertToFormat(QImage::Format_RGB888));
    g_bCoverChanged = true;
    ShowFrontFaceCanvas();
    SetSaveColour(kSavePending);
}

// Call it after PicFrontFace gets another picture; painting alone would keep the offset worked out
// for the previous one.
void EditorPage::ShowFrontFaceCanvas()
{
    const QImage &face = m_c.PicFrontFace->Picture();
    m_cPan.Reset(float(face.width()), float(face.height()), float(m_c.picCanvas->width()),
                 float(m_c.picCanvas->height()));
    PaintFrontFaceCanvas();
}

void EditorPage::PaintFrontFaceCanvas()
{
    // Not cleared first: a small picture dragged about leaves its trail.
    m_c.picCanvas->PaintPicture(m_c.PicFrontFace->Picture(), int(m_cPan.m_sngFaceX),
                                int(m_cPan.m_sngFaceY));
}

void EditorPage::picCanvas_MouseDown(int x, int y)
{
    m_cPan.MouseDown(float(x), float(y));
}

void EditorPage::picCanvas_MouseMove(int x, int y)
{
    if (m_cPan.MouseMove(float(x), float(y)))
        PaintFrontFaceCanvas();
}

void EditorPage::picCanvas_MouseUp(int, int)
{
    m_cPan.MouseUp();
}
