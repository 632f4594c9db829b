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
    movie->RemovePicture();
    movie->Cls();
    movie->Refresh();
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
    TextFileName->setMaxLength(std::max<int>(kFileNameWidth, int(text.size())));
    if (TextFileName->text() != text)
        TextFileName->setText(text);
    TextFileName->setMaxLength(std::max<int>(kFileNameWidth, int(TextFileName->text().size())));
}

void EditorPage::SetUpSliders()
{
    const CoarseSliderSetup coarse = CoarseSliderFor(g_lFrameCount);
    SetSliderRange(Position, coarse.minimum, coarse.maximum);
    Position->setTickInterval(coarse.tickFrequency);
    Position->setTickPosition(QSlider::TicksBelow);
    Position->setSingleStep(coarse.smallChange);
    Position->setPageStep(coarse.largeChange);
    Position->SetValue(0);
    const SliderRange fine = FineRangeAround(Position->value(), g_lFrameCount);
    g_lFineMin = fine.minimum;
    g_lFineMax = fine.maximum;
    SetSliderRange(PositionP, g_lFineMin, g_lFineMax);
    PositionP->setSingleStep(kFineSmallChange);
    PositionP->setPageStep(kFineLargeChange);
}

void EditorPage::SetPreviewSize()
{
    m_state.g_iPreviewW = kPreviewWidth;
    if (m_state.g_sngAspect < 1.0f)
        m_state.g_sngAspect = kTallAspect;
    m_state.g_iPreviewH = PreviewHeightOf(m_state.g_sngAspect);
    movie->SizeTo(m_state.g_iPreviewW, m_state.g_iPreviewH);
}

// Opens g_sAviPath in the frame source; on failure closes it again.
bool EditorPage::OpenFrameSource()
{
    if (!Frames())
        m_state.m_cFrames = std::make_unique<cAVIFrameExtract>();
    OpenFrameSourceFile(m_state, *Frames(), g_sAviPath);
    if (m_state.g_bFrameSourceFailed)
    {
        (void)Frames()->setFilename(QString()); // closes; nothing to report
        return false;
    }
    return true;
}

void EditorPage::EnableCapture()
{
    DrawPreview(1);
    Position->SetValue(0);
    PositionP->SetValue(0);
    for (QWidget *w : {static_cast<QWidget *>(Position), static_cast<QWidget *>(PositionP),
                       static_cast<QWidget *>(ComKeyNext), static_cast<QWidget *>(ComKeyPrev)})
        w->setEnabled(true);
    for (QPushButton *cap : ComCap)
        cap->setEnabled(true);
}

void EditorPage::EnableRandomCapture()
{
    ComAdd->setEnabled(true);
    for (QPushButton *rnd : ComRND)
        rnd->setEnabled(true);
    ComAutoScrShots->setEnabled(true);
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
    m_state.g_sngAspect = AspectOf(g_iVideoWidth, g_iVideoHeight);
    m_sResolution = texts.m_sResolution;
    SetUpSliders();
    SetPreviewSize();
    if (!OpenFrameSource())
        return;
    EnableCapture();
    TextCDN->setText(QStringLiteral("1"));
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
    Position->SetValue(0);
    PositionP->SetValue(0);
    for (QPushButton *cap : ComCap)
        cap->setEnabled(true);
    g_lFrameCount = int32_t(reader.numFrames());
    if (!read || g_lFrameCount < 1)
    {
        ShowUnreadableVideo(m_state, g_sAviPath);
        return;
    }
    const PartTotals totals = AddPartTotals(m_sTimeMS, m_state.m_sFileLen, TextCDN->text(),
                                            reader.PlayLength(), FileBytes(g_sAviPath));
    m_sTimeMS = QString::number(totals.timeMS);
    m_sTime = clsAVIInfo::FormatTime(totals.timeMS);
    m_state.m_sFileLen = QString::number(totals.fileLen);
    TextCDN->setText(QString::number(totals.cdn));
    g_iVideoWidth = int32_t(reader.Width());
    g_iVideoHeight = int32_t(reader.Height());
    m_state.g_sngAspect = AspectOf(g_iVideoWidth, g_iVideoHeight);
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
    for (PictureBox *box :
         {movie, PicSS[0], PicSS[1], PicSS[2], PicSSBig[0], PicSSBig[1], PicSSBig[2], PicFrontFace})
    {
        box->RemovePicture();
        box->Cls();
        box->Refresh();
    }
    picCanvas->Cls();
    m_lPreviewFrame = -1;
    g_lShotFrame.fill(0);
    for (QPushButton *rnd : ComRND)
        rnd->setEnabled(false);
    ComAutoScrShots->setEnabled(false);
    if (Frames())
        (void)Frames()->setFilename(QString()); // closes; nothing to report
}
