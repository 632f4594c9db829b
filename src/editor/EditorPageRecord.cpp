// The record in the editor: loading, clearing, change tracking, Save, Delete.
#include "editor/EditorPage.h"

#include "app/FailureReport.h"
#include "app/FilmNotice.h"
#include "app/FrmMain.h"

#include "app/AppState.h"
#include "app/ModMSGBox.h"
#include "app/PictureFieldBoxes.h"
#include "editor/BackColour.h"
#include "platform/Jpeg.h"
#include "platform/MainMod.h"
#include "platform/Shell.h"
#include "storage/CatalogFiles.h"
#include "storage/CatalogSchema.h"
#include "storage/RecordCursor.h"
#include "widgets/Dialogs.h"
#include "widgets/PictureBox.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

namespace
{

// Column positions of the pictures: SnapShot1-3 and FrontFace.
constexpr std::array<int, 3> kShotColumns{FilmColumn::SnapShot1, FilmColumn::SnapShot2,
                                          FilmColumn::SnapShot3};
constexpr int kFrontFaceColumn = FilmColumn::FrontFace;

// The two pickers keep their lists sorted whatever order the items come in.
void KeepSorted(QComboBox *combo)
{
    QAbstractItemModel *model = combo->model();
    auto sorting = std::make_shared<bool>(false);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, combo, [model, sorting] {
        if (*sorting)
            return;
        *sorting = true;
        model->sort(0);
        *sorting = false;
    });
}

void SetIfDifferent(QLineEdit *box, const QString &text)
{
    if (box->text() != text)
        box->setText(text);
}

} // namespace

void EditorPage::ConnectFieldHandlers()
{
    for (QLineEdit *box :
         {m_c.TextMName, m_c.TextLabel, m_c.TextGenre, m_c.TextYear, m_c.TextAuthor, m_c.TextRole,
          m_c.TextUser, m_c.TextCDN, m_c.TextFileName})
        connect(box, &QLineEdit::textChanged, this, &EditorPage::Field_Change);
    connect(m_c.TextAnnotation, &QPlainTextEdit::textChanged, this, &EditorPage::Field_Change);
    // Typing in the country box is a change, and so is picking from its list.
    connect(m_c.ComboCountry->lineEdit(), &QLineEdit::textEdited, this, &EditorPage::Field_Change);
    connect(m_c.ComboCountry, &QComboBox::activated, this, &EditorPage::Field_Change);
    connect(m_c.ComPlusHid, &QPushButton::clicked, this, &EditorPage::ComPlusHid_Click);
    connect(m_c.ComSaveRec, &QPushButton::clicked, this, &EditorPage::ComSaveRec_Click);
    connect(m_c.ComDel, &QPushButton::clicked, this, &EditorPage::ComDel_Click);
    connect(m_c.ComCancel, &QPushButton::clicked, this, &EditorPage::ComCancel_Click);
    connect(m_c.ComInterGoHid, &QPushButton::clicked, this, &EditorPage::ComInterGoHid_Click);
    KeepSorted(m_c.ComboGenre);
    KeepSorted(m_c.ComboCountry);
}

void EditorPage::Field_Change()
{
    StartEditIfNone();
    SetSaveColour(kSavePending);
}

void EditorPage::SetCountryText(const QString &text)
{
    if (m_c.ComboCountry->currentText() == text)
        return;
    m_c.ComboCountry->setEditText(text.left(kCountryWidth));
    Field_Change();
}

FilmFields EditorPage::FieldsShown() const
{
    FilmFields f;
    f.MovieName = m_c.TextMName->text();
    f.Label = m_c.TextLabel->text();
    f.Janr = m_c.TextGenre->text();
    f.Country = m_c.ComboCountry->currentText();
    f.Year = m_c.TextYear->text();
    f.Regisser = m_c.TextAuthor->text();
    f.Role = m_c.TextRole->text();
    f.User = m_c.TextUser->text();
    f.CDN = m_c.TextCDN->text();
    f.FileName = m_c.TextFileName->text();
    f.Annotation = m_c.TextAnnotation->toPlainText();
    f.FileLen = m_state.m_sFileLen;
    f.Time = m_sTime;
    f.Video = m_state.g_sVideo;
    f.FPS = m_sFPS;
    f.Resolution = m_sResolution;
    f.AudioFormat = m_sAudioFormat;
    f.TimeMS = m_sTimeMS;
    return f;
}

void EditorPage::ShowFields(const FilmFields &f)
{
    m_state.m_sFileLen = f.FileLen;
    m_sTime = f.Time;
    m_state.g_sVideo = f.Video;
    m_sFPS = f.FPS;
    m_sResolution = f.Resolution;
    m_sAudioFormat = f.AudioFormat;
    m_sTimeMS = f.TimeMS;
    SetIfDifferent(m_c.TextMName, f.MovieName);
    SetIfDifferent(m_c.TextLabel, f.Label);
    SetIfDifferent(m_c.TextGenre, f.Janr);
    SetCountryText(f.Country);
    SetIfDifferent(m_c.TextYear, f.Year);
    SetIfDifferent(m_c.TextAuthor, f.Regisser);
    SetIfDifferent(m_c.TextRole, f.Role);
    SetIfDifferent(m_c.TextUser, f.User);
    ShowLendButton();
    SetIfDifferent(m_c.TextCDN, f.CDN);
    SetFileNameText(f.FileName);
    if (m_c.TextAnnotation->toPlainText() != f.Annotation)
        m_c.TextAnnotation->setPlainText(f.Annotation);
}

void EditorPage::LoadFilmFields()
{
    if (const RecordCursor *rs = m_state.m_rsCatalog.get())
        ShowFields(LoadFilmFieldsFrom(*rs));
}

void EditorPage::LoadFilmPictures()
{
    // What a box shows of a record becomes its picture, as after a capture
    // or a paste; an empty column leaves the box as it was.
    for (size_t n = 0; n < 3; ++n)
    {
        if (ShowPictureField(*m_cPictureHost, *m_c.PicSS[n], 1, kShotColumns[n]))
            m_c.PicSS[n]->Commit();
    }
    if (ShowPictureField(*m_cPictureHost, *m_c.PicFrontFace, 1, kFrontFaceColumn))
        m_c.PicFrontFace->Commit();
    ShowFrontFaceCanvas();
}

void EditorPage::ClearFilmFields()
{
    ShowFields(ClearedFilmFields());
}

Status EditorPage::StoreFilmFields()
{
    RecordCursor *rs = m_state.m_rsCatalog.get();
    if (!rs)
        return Status::Error(QStringLiteral("No catalogue is open."));
    FilmFields f = FieldsShown();
    const Status stored = StoreFilmFieldsInto(*rs, f);
    // A file name longer than its column was cut to its last 255 characters.
    SetFileNameText(f.FileName);
    return stored;
}

bool &EditorPage::NoShotFlag(int slot)
{
    return slot == 0 ? m_state.m_bNoShot1 : slot == 1 ? m_state.m_bNoShot2 : m_state.m_bNoShot3;
}

// A shown picture that cannot be stored is said so; the column keeps its old
// value and the rest of the film is saved.
void EditorPage::StorePicture(PictureBox &box, int column)
{
    const Status stored = StorePictureField(*m_cPictureHost, box, 1, column);
    if (stored || !box.HasPicture())
        return;
    ReportFailure(m_state,
                  stored.error.isEmpty()
                      ? Status::Error(QStringLiteral("the picture cannot be encoded"))
                      : stored,
                  Dialogs::vbOKOnly | Dialogs::vbExclamation);
}

void EditorPage::ComSaveRec_Click()
{
    RecordCursor *rs = m_state.m_rsCatalog.get();
    if (!rs)
        return;
    TidyFocusedField();
    StartEditIfNone();
    const bool adding = rs->EditMode() == RecordCursor::dbEditAdd;
    for (int n = 0; n < 3; ++n)
    {
        if (!g_bShotChanged[size_t(n)])
            continue;
        if (NoShotFlag(n))
            rs->SetField(kShotColumns[size_t(n)], QByteArray());
        else
        {
            // The full-size frame when one was taken, else what the slot shows.
            PictureBox *box = m_c.PicSS[size_t(n)];
            if (m_state.m_bSaveBigPix && m_c.PicSSBig[size_t(n)]->HasPicture())
                box = m_c.PicSSBig[size_t(n)];
            StorePicture(*box, kShotColumns[size_t(n)]);
        }
    }
    if (g_bCoverChanged)
    {
        if (m_state.m_bNoCover)
            rs->SetField(kFrontFaceColumn, QByteArray());
        else
            StorePicture(*m_c.PicFrontFace, kFrontFaceColumn);
    }
    // A field the record refused saves nothing: a film half written is worse.
    const Status stored = StoreFilmFields();
    if (const Status updated = stored ? rs->Update() : stored; !updated)
    {
        // Disk full, a damaged file: the record stays in edit mode with all
        // that was typed, and the pictures are written again by the next Save.
        ReportFailure(m_state, updated, Dialogs::vbOKOnly | Dialogs::vbCritical);
        return;
    }
    g_bShotChanged.fill(false);
    g_bCoverChanged = false;
    m_bStoredForParts = false;
    // Keys only grow, so the film just added is the last record.
    if (adding)
        rs->MoveLast();
    RecordFilmDisc(rs->Key(), rs->Field(FilmColumnName(FilmColumn::FileName)).toString());
    adding ? m_form.Notice().FilmAdded(rs->Key()) : m_form.Notice().FilmChanged(rs->Key());
    m_c.ComDel->setEnabled(true);
    SetSaveColour(kSaveDone);
}

void EditorPage::ComDel_Click()
{
    RecordCursor *rs = m_state.m_rsCatalog.get();
    if (!rs || ShowMessage(m_state, kMsgDeleteRecord, Dialogs::vbOKCancel) != Dialogs::vbOK)
        return;
    ClearPictures();
    // What was captured, pasted or removed belonged to the deleted film; the
    // neighbour shown next must not take it over on its next Save.
    DiscardChanges();
    const int64_t key = rs->Key();
    int64_t blankKey = -1;
    if (const Status deleted = rs->Delete(); !deleted)
    {
        ReportFailure(m_state, deleted, Dialogs::vbOKOnly | Dialogs::vbCritical);
        return;
    }
    rs->MoveNext();
    if (rs->IsEOF())
    {
        rs->MovePrevious();
        if (rs->IsBOF())
        {
            // The catalogue never stays empty.
            const Status blank = ApplyBlankRecordRule(*rs);
            if (!blank)
                ReportFailure(m_state, blank, Dialogs::vbOKOnly | Dialogs::vbCritical);
            m_c.ComDel->setEnabled(false);
            blankKey = rs->Key();
        }
    }
    m_form.Notice().FilmRemoved(key);
    if (blankKey >= 0)
        m_form.Notice().FilmAdded(blankKey);
    // The list selects the film the editor shows now.
    m_state.KeepLastItem(CurrentRecordNumber());
    LoadFilmPictures();
    LoadFilmFields();
}

void EditorPage::ComPlusHid_Click()
{
    const QString genre = m_c.ComboGenre->currentText();
    if (m_c.TextGenre->text().trimmed().isEmpty())
        m_c.TextGenre->setText(genre);
    else
        m_c.TextGenre->setText(m_c.TextGenre->text() + QStringLiteral(", ") + genre);
}

int32_t EditorPage::CurrentRecordNumber()
{
    RecordCursor *rs = m_state.m_rsCatalog.get();
    return rs ? RecordNumberOf(*rs) : 0;
}

void EditorPage::ComInterGoHid_Click()
{
    // Only a web address goes to the browser; any other text (a local path,
    // a command) has no program to open it here.
    const QString address = m_c.ComboSites->currentText();
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
    {
        ShowMessage(m_state, kMsgNoBrowser, Dialogs::vbOKOnly | Dialogs::vbInformation);
        return;
    }
    TheShell().Open(address);
}
