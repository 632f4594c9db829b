// Browsing the frames and taking the three screenshots.
#include "editor/EditorPage.h"

#include "app/AppState.h"
#include "app/FailureReport.h"
#include "app/Hourglass.h"
#include "app/ModMSGBox.h"
#include "app/PackText.h"
#include "app/pSaveDialog.h"
#include "editor/BackColour.h"
#include "editor/CoverCanvas.h"
#include "editor/TrackBar.h"
#include "media/FilmIntake.h"
#include "media/FrameDib.h"
#include "media/cAVIFrameExtract.h"
#include "storage/RecordCursor.h"
#include "widgets/Dialogs.h"
#include "widgets/PictureBox.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>

void EditorPage::ConnectCaptureHandlers()
{
    connect(m_c.Position, &TrackBar::Scroll, this, &EditorPage::Position_Scroll);
    connect(m_c.Position, &TrackBar::MouseUp, this, &EditorPage::Position_MouseUp);
    connect(m_c.Position, &TrackBar::KeyUp, this, &EditorPage::Position_KeyUp);
    connect(m_c.PositionP, &TrackBar::Scroll, this, &EditorPage::PositionP_Scroll);
    connect(m_c.PositionP, &TrackBar::MouseUp, this, &EditorPage::PositionP_MouseUp);
    connect(m_c.PositionP, &TrackBar::KeyUp, this, &EditorPage::PositionP_KeyUp);
    connect(m_c.ComKeyNext, &QPushButton::clicked, this, &EditorPage::ComKeyNext_Click);
    connect(m_c.ComKeyPrev, &QPushButton::clicked, this, &EditorPage::ComKeyPrev_Click);
    for (int n = 0; n < 3; ++n)
    {
        connect(m_c.ComCap[size_t(n)], &QPushButton::clicked, this, [this, n] { ComCap_Click(n); });
        connect(m_c.ComRND[size_t(n)], &QPushButton::clicked, this, [this, n] { ComRND_Click(n); });
    }
    for (int n = 0; n < 4; ++n)
    {
        QPushButton *x = m_c.ComX[size_t(n)];
        connect(x, &QPushButton::clicked, this, [this, n] { ComX_Click(n); });
        connect(x, &QPushButton::pressed, this, [this, n] { ComX_Pressed(n, true); });
        connect(x, &QPushButton::released, this, [this, n] { ComX_Pressed(n, false); });
    }
    connect(m_c.ComAutoScrShots, &QPushButton::clicked, this, &EditorPage::ComAutoScrShots_Click);
    connect(m_c.movie, &QWidget::customContextMenuRequested, this, &EditorPage::ShowMovieMenu);
    connect(m_c.mnuMovieSaveFrame, &QAction::triggered, this, &EditorPage::mnuMovieSaveFrame_Click);
    connect(m_c.mnuMovieCopyClip, &QAction::triggered, this, &EditorPage::mnuMovieCopyClip_Click);
    connect(m_c.ComOpen, &QPushButton::clicked, this, &EditorPage::ComOpen_Click);
    connect(m_c.ComProcessHid, &QPushButton::clicked, this, &EditorPage::ComProcessHid_Click);
    connect(m_c.ComAdd, &QPushButton::clicked, this, &EditorPage::ComAdd_Click);
    connect(m_c.ComAddFolder, &QPushButton::clicked, this, &EditorPage::ComAddFolder_Click);
}

// The sliders run over the header's frame count; a file's index can hold one
// frame less, and the end of the film then shows its last decodable frame.
int32_t EditorPage::DecodableFrame(int32_t frame) const
{
    const cAVIFrameExtract *frames = Frames();
    if (!frames || !frames->IsOpen())
        return frame;
    const int32_t length = frames->AVIStreamLength();
    // With a length of 1000, frame 1000 becomes 999 and frame 999 stays. A length of 0 or less
    // gives no usable bound, so the number passes unchanged.
    return length > 0 && frame >= length ? length - 1 : frame;
}

// Gives a null image when there is no frame source, so callers test isNull before they draw.
QImage EditorPage::FrameAt(int32_t frame)
{
    return Frames() ? Frames()->FrameImage(DecodableFrame(frame)) : QImage();
}

void EditorPage::DrawPreview(int32_t frame)
{
    if (!Frames())
        return;
    const QImage image = FrameAt(frame);
    if (!image.isNull())
        m_c.movie->DrawStretched(image, 0, 0, m_state.g_iPreviewW, m_state.g_iPreviewH);
    // What the preview shows now is an earlier frame: no screenshot of it.
    m_lPreviewFrame = image.isNull() ? -1 : frame;
    m_c.movie->Refresh();
}

// A random shot is the frame right after a key frame; a damaged key frame
// smears into it, so both must decode.
ShotFrameSource EditorPage::ShotFrames()
{
    ShotFrameSource film;
    film.nextKey = [this](int32_t p) {
        return Frames() ? Frames()->AVIStreamNearestNextKeyFrame(p) : 0;
    };
    film.prevKey = [this](int32_t p) {
        return Frames() ? Frames()->AVIStreamNearestPrevKeyFrame(p) : -1;
    };
    film.usable = [this](int32_t frame) {
        return !FrameAt(frame).isNull() && (frame == 0 || !FrameAt(frame - 1).isNull());
    };
    return film;
}

void EditorPage::Position_Scroll()
{
    if (m_c.ChLockFHid->isChecked())
        DrawPreview(m_c.Position->value());
}

void EditorPage::Position_MouseUp()
{
    UpdateFineSlider();
}

void EditorPage::Position_KeyUp()
{
    UpdateFineSlider();
}

void EditorPage::PositionP_Scroll()
{
    m_c.Position->SetValue(m_c.PositionP->value());
    if (m_c.ChLockSHid->isChecked())
        DrawPreview(m_c.Position->value());
}

void EditorPage::PositionP_MouseUp()
{
    m_c.Position->SetValue(m_c.PositionP->value());
    DrawPreview(m_c.Position->value());
}

void EditorPage::PositionP_KeyUp()
{
    PositionP_Scroll();
}

// The ends are set one after the other, so for a moment a new end stands beside an old one. Going
// from 0..100 to 500..600, the minimum first would pass through 500..100, while the maximum first
// passes through 0..600. FineMaximumFirst picks the order from the new and the previous range.
void EditorPage::SetSliderRange(TrackBar *bar, int32_t minimum, int32_t maximum)
{
    const SliderRange previous{bar->minimum(), bar->maximum()};
    if (FineMaximumFirst({minimum, maximum}, previous))
    {
        bar->SetMaximum(maximum);
        bar->SetMinimum(minimum);
    }
    else
    {
        bar->SetMinimum(minimum);
        bar->SetMaximum(maximum);
    }
}

void EditorPage::UpdateFineSlider()
{
    const int32_t coarse = m_c.Position->value();
    const SliderRange fine = FineRangeAround(coarse, g_lFrameCount);
    g_lFineMax = fine.maximum;
    g_lFineMin = fine.minimum;
    SetSliderRange(m_c.PositionP, fine.minimum, fine.maximum);
    m_c.PositionP->SetValue(coarse);
    Hourglass wait;
    DrawPreview(coarse == 0 ? 1 : coarse);
}

void EditorPage::ComKeyNext_Click()
{
    if (!Frames())
        return;
    m_c.Position->SetValue(Frames()->AVIStreamNearestNextKeyFrame(m_c.Position->value() + 10));
    UpdateFineSlider();
}

void EditorPage::ComKeyPrev_Click()
{
    if (!Frames())
        return;
    // -1 (no earlier key frame) takes the slider to its start.
    m_c.Position->SetValue(Frames()->AVIStreamNearestPrevKeyFrame(m_c.Position->value() - 10));
    UpdateFineSlider();
}

// The slot's full-size box gets the frame at the video's own size; a frame
// that cannot be decoded leaves it empty, so Save keeps the column as it was.
void EditorPage::DrawShotBig(int slot, int32_t frame)
{
    PictureBox *big = m_c.PicSSBig[size_t(slot)];
    big->RemovePicture();
    const QImage image = FrameAt(frame);
    // The frame's own size as decoded: a header may claim a height of 0 or
    // sizes no picture can have.
    big->SizeTo(image.width(), image.height());
    big->Cls();
    if (image.isNull())
        return;
    big->DrawImage(image, 0, 0);
    big->Commit();
}

void EditorPage::ComCap_Click(int index)
{
    const size_t slot = size_t(index);
    const int32_t frame = m_c.Position->value();
    // The preview would keep the last frame it could show; that is not this one.
    if (m_lPreviewFrame < 0 || FrameAt(frame).isNull())
    {
        TheDialogs().MsgBox(
            PackText(m_state, "Capture.Damaged",
                     QStringLiteral("Кадр %1 не декодируется (поврежден); снимок не сделан."))
                .arg(frame),
            Dialogs::vbOKOnly | Dialogs::vbInformation);
        return;
    }
    StartEditIfNone();
    NoShotFlag(index) = false;
    g_lShotFrame[slot] = m_c.Position->value();
    if (m_state.m_bSaveBigPix)
        DrawShotBig(index, m_c.Position->value());
    // Exactly what the preview shows.
    m_c.PicSS[slot]->SetPicture(m_c.movie->Image());
    m_c.PicSS[slot]->Refresh();
    g_bShotChanged[slot] = true;
    SetSaveColour(kSavePending);
}

// A random shot for one slot: the box is emptied first, so a frame that
// cannot be decoded leaves it empty.
void EditorPage::DrawShot(int slot, int32_t frame)
{
    if (m_state.m_bSaveBigPix)
        DrawShotBig(slot, frame);
    PictureBox *box = m_c.PicSS[size_t(slot)];
    const QImage image = FrameAt(frame);
    if (!image.isNull())
    {
        box->DrawStretched(image, 0, 0, m_state.g_iPreviewW, m_state.g_iPreviewH);
        box->Commit();
    }
    box->Refresh();
    g_lShotFrame[size_t(slot)] = frame;
    g_bShotChanged[size_t(slot)] = true;
    NoShotFlag(slot) = false;
    // A new shot changes the film, also right after a Save.
    StartEditIfNone();
    SetSaveColour(kSavePending);
}

void EditorPage::ComRND_Click(int index)
{
    Hourglass wait;
    PictureBox *box = m_c.PicSS[size_t(index)];
    box->RemovePicture();
    box->SizeTo(m_c.movie->width(), m_c.movie->height());
    box->Cls();
    DrawShot(index, TakeRandomShotFrame(m_cRandom, g_lFrameCount, ShotFrames()));
}

void EditorPage::ComAutoScrShots_Click()
{
    Hourglass wait;
    for (PictureBox *box : m_c.PicSS)
    {
        box->RemovePicture();
        box->SizeTo(m_c.movie->width(), m_c.movie->height());
        box->Cls();
    }
    const auto frames = TakeRandomShotFrames(m_cRandom, g_lFrameCount, ShotFrames());
    for (int n = 0; n < 3; ++n)
        DrawShot(n, frames[size_t(n)]);
}

void EditorPage::ComX_Pressed(int index, bool down)
{
    if (down)
        SetBackColour(m_c.ComX[size_t(index)], kXPressed);
    else
        ResetBackColour(m_c.ComX[size_t(index)]);
}

void EditorPage::ComX_Click(int index)
{
    if (ShowMessage(m_state, kMsgRemovePicture, Dialogs::vbOKCancel) != Dialogs::vbOK)
        return;
    StartEditIfNone();
    SetSaveColour(kSavePending);
    if (index < 3)
    {
        // The full-size box keeps its picture; the empty flag makes Save ignore it.
        m_c.PicSS[size_t(index)]->RemovePicture();
        m_c.PicSS[size_t(index)]->Refresh();
        NoShotFlag(index) = true;
        g_bShotChanged[size_t(index)] = true;
        return;
    }
    m_c.PicFrontFace->RemovePicture();
    m_c.picCanvas->Cls();
    m_state.m_bNoCover = true;
    g_bCoverChanged = true;
}

void EditorPage::PicSS_Click(int slot)
{
    const int32_t frame = g_lShotFrame[size_t(slot)];
    if (frame == 0)
        return;
    m_c.Position->SetValue(frame);
    UpdateFineSlider();
}

void EditorPage::ShowMovieMenu(const QPoint &at)
{
    if (m_state.g_bMovieOpen)
        m_c.popMovieHid->popup(m_c.movie->mapToGlobal(at));
}

void EditorPage::mnuMovieCopyClip_Click()
{
    if (!Frames())
        return;
    const QImage frame = Frames()->FramePicture(DecodableFrame(m_c.Position->value()),
                                                g_iVideoWidth, g_iVideoHeight, -1);
    CopyPictureToClipboard(frame);
}

void EditorPage::mnuMovieSaveFrame_Click()
{
    if (!Frames())
        return;
    const QByteArray dib = Frames()->FrameDIB(DecodableFrame(m_c.Position->value()));
    if (!DibCanBeSaved(dib))
        return;
    const QString path = pSaveDialog(m_state.g_lJpegQuality);
    if (path.isEmpty())
        return;
    if (const Status saved = SaveFrameFile(dib, path, m_state.g_lJpegQuality); !saved)
        ReportFailure(m_state, saved, Dialogs::vbOKOnly | Dialogs::vbCritical);
}
