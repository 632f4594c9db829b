// Taking a film in from its AVI file, adding further parts, clearing the pictures.
#include "editor/EditorPage.h"

#include "app/AppState.h"
#include "app/FailureReport.h"
#include "app/FrameSource.h"
#include "app/FrmMain.h"
#include "app/Hourglass.h"
#include "app/PackText.h"
#include "editor/CoverCanvas.h"
#include "editor/TrackBar.h"
#include "media/FilmIntake.h"
#include "media/TechnicalTexts.h"
#include "media/cAVIFrameExtract.h"
#include "media/clsAVIInfo.h"
#include "storage/PictureFields.h"
#include "storage/RecordCursor.h"
#include "widgets/Dialogs.h"
#include "widgets/PictureBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

namespace
{

// Size of a film file: always the full 64-bit size on this platform.
int64_t FileBytes(const QString &path)
{
    return QFileInfo(path).size();
}

} // namespace

QString EditorPage::AskAviFile()
{
    Dialogs::FileRequest request;
    request.filter = FilmOpenFilter(m_state);
    request.filterIndex = 1;
    request.defaultExt = QStringLiteral("AVI");
    request.fileMustExist = true;
    const QString path = TheDialogs().GetOpenFileName(request);
    m_form.activateWindow();
    return path;
}

void EditorPage::ComOpen_Click()
{
    m_c.movie->RemovePicture();
    m_c.movie->Cls();
    m_c.movie->Refresh();
    m_lPreviewFrame = -1;
    g_sAviPath = AskAviFile();
    if (g_sAviPath.isEmpty())
        return;
    StartEditIfNone();
    m_state.g_bMovieOpen = true;
    Hourglass wait;
    QApplication::processEvents();
    ComProcessHid_Click();
}

void EditorPage::SetFileNameText(const QString &text)
{
    // Typing stops at the column's width; a longer path set here is kept whole
    // until Save cuts it to its last 255 characters.
    m_c.TextFileName->setMaxLength(std::max<int>(kFileNameWidth, int(text.size())));
    if (m_c.TextFileName->text() != text)
        m_c.TextFileName->setText(text);
    m_c.TextFileName->setMaxLength(
        std::max<int>(kFileNameWidth, int(m_c.TextFileName->text().size())));
}

void EditorPage::SetUpSliders()
{
    const CoarseSliderSetup coarse = CoarseSliderFor(g_lFrameCount);
    SetSliderRange(m_c.Position, coarse.minimum, coarse.maximum);
    m_c.Position->setTickInterval(coarse.tickFrequency);
    m_c.Position->setTickPosition(QSlider::TicksBelow);
    m_c.Position->setSingleStep(coarse.smallChange);
    m_c.Position->setPageStep(coarse.largeChange);
    m_c.Position->SetValue(0);
    const SliderRange fine = FineRangeAround(m_c.Position->value(), g_lFrameCount);
    g_lFineMin = fine.minimum;
    g_lFineMax = fine.maximum;
    SetSliderRange(m_c.PositionP, g_lFineMin, g_lFineMax);
    m_c.PositionP->setSingleStep(kFineSmallChange);
    m_c.PositionP->setPageStep(kFineLargeChange);
}

// The preview geometry of the film's frame size, as showing a screenshot sets it.
void EditorPage::SetPreviewSize()
{
    SetPreviewGeometry(m_state, g_iVideoWidth, g_iVideoHeight);
    m_c.movie->SizeTo(m_state.g_iPreviewW, m_state.g_iPreviewH);
}

// Opens g_sAviPath in the frame source; on failure closes it again.
bool EditorPage::OpenFrameSource()
{
    const Status opened = m_form.FrameSource().setFilename(g_sAviPath);
    if (!opened)
    {
        ReportFrameSourceFailure(m_state, opened);
        (void)Frames()->setFilename(QString()); // closes; nothing to report
        return false;
    }
    return true;
}

void EditorPage::EnableCapture()
{
    DrawPreview(1);
    m_c.Position->SetValue(0);
    m_c.PositionP->SetValue(0);
    for (QWidget *w :
         {static_cast<QWidget *>(m_c.Position), static_cast<QWidget *>(m_c.PositionP),
          static_cast<QWidget *>(m_c.ComKeyNext), static_cast<QWidget *>(m_c.ComKeyPrev)})
        w->setEnabled(true);
    for (QPushButton *cap : m_c.ComCap)
        cap->setEnabled(true);
}

void EditorPage::EnableRandomCapture()
{
    m_c.ComAdd->setEnabled(true);
    for (QPushButton *rnd : m_c.ComRND)
        rnd->setEnabled(true);
    m_c.ComAutoScrShots->setEnabled(true);
}

void EditorPage::ComProcessHid_Click()
{
    clsAVIInfo reader;
    const bool read = reader.ReadFile(g_sAviPath);
    g_lFrameCount = int32_t(reader.numFrames());
    if (!read || g_lFrameCount <= 0)
    {
        // Not a film: said so, and the record keeps the file it named.
        if (Frames())
            (void)Frames()->setFilename(QString()); // closes; nothing to report
        ShowUnreadableVideo(m_state, g_sAviPath);
        return;
    }
    if (RelinkMovedFilm(g_sAviPath))
        return;
    SetFileNameText(g_sAviPath);
    const TechnicalTexts texts = MakeTechnicalTexts(reader);
    m_sTime = texts.m_sTime;
    m_sTimeMS = texts.m_sTimeMS;
    m_sFPS = texts.m_sFPS;
    m_state.m_sFileLen = FileLenText(FileBytes(g_sAviPath));
    m_sAudioFormat = texts.m_sAudioFormat;
    m_state.g_sVideo = texts.g_sVideo;
    g_iVideoWidth = int32_t(reader.Width());
    g_iVideoHeight = int32_t(reader.Height());
    m_sResolution = texts.m_sResolution;
    SetUpSliders();
    SetPreviewSize();
    if (!OpenFrameSource())
        return;
    EnableCapture();
    m_c.TextCDN->setText(QStringLiteral("1"));
    EnableRandomCapture();
    TakeNfo(g_sAviPath);
}

void EditorPage::ComAdd_Click()
{
    g_sAviPath = AskAviFile();
    if (g_sAviPath.isEmpty())
        return;
    RecordCursor *rs = m_state.m_rsCatalog.get();
    if (rs && rs->EditMode() != RecordCursor::dbEditNone)
    {
        // The values in the editor are written by the next Save; the record
        // is stored as it is so that the part is added to a saved film.
        const bool adding = rs->EditMode() == RecordCursor::dbEditAdd;
        if (const Status updated = rs->Update(); !updated)
        {
            ReportFailure(m_state, updated, Dialogs::vbOKOnly | Dialogs::vbCritical);
            return;
        }
        if (adding)
        {
            rs->MoveLast();
            m_form.Notice().FilmAdded(rs->Key());
            m_bStoredForParts = true;
        }
        (void)rs->Edit(); // a refusal surfaces when the record is saved
    }
    m_state.g_bMovieOpen = true;
    Hourglass wait;
    QApplication::processEvents();
    AddPart();
}

void EditorPage::AddPart()
{
    clsAVIInfo reader;
    const bool read = reader.ReadFile(g_sAviPath);
    m_c.Position->SetValue(0);
    m_c.PositionP->SetValue(0);
    for (QPushButton *cap : m_c.ComCap)
        cap->setEnabled(true);
    g_lFrameCount = int32_t(reader.numFrames());
    if (!read || g_lFrameCount < 1)
    {
        ShowUnreadableVideo(m_state, g_sAviPath);
        return;
    }
    const PartTotals totals = AddPartTotals(m_sTimeMS, m_state.m_sFileLen, m_c.TextCDN->text(),
                                            reader.PlayLength(), FileBytes(g_sAviPath));
    m_sTimeMS = QString::number(totals.timeMS);
    m_sTime = clsAVIInfo::FormatTime(totals.timeMS);
    m_state.m_sFileLen = QString::number(totals.fileLen);
    m_c.TextCDN->setText(QString::number(totals.cdn));
    g_iVideoWidth = int32_t(reader.Width());
    g_iVideoHeight = int32_t(reader.Height());
    SetUpSliders();
    SetPreviewSize();
    if (Frames())
        (void)Frames()->setFilename(QString()); // closes; nothing to report
    if (!OpenFrameSource())
        return;
    EnableCapture();
    EnableRandomCapture();
}

void EditorPage::ClearPictures()
{
    for (PictureBox *box : {m_c.movie, m_c.PicSS[0], m_c.PicSS[1], m_c.PicSS[2], m_c.PicSSBig[0],
                            m_c.PicSSBig[1], m_c.PicSSBig[2], m_c.PicFrontFace})
    {
        box->RemovePicture();
        box->Cls();
        box->Refresh();
    }
    m_c.picCanvas->Cls();
    m_lPreviewFrame = -1;
    g_lShotFrame.fill(0);
    for (QPushButton *rnd : m_c.ComRND)
        rnd->setEnabled(false);
    m_c.ComAutoScrShots->setEnabled(false);
    if (Frames())
        (void)Frames()->setFilename(QString()); // closes; nothing to report
}
