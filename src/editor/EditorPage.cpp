// The page's life: building the Editor and New pages, tearing down, the
// pending-edit answers of the page switch, and the keyboard and focus rules.
#include "editor/EditorPage.h"

#include "app/FailureReport.h"
#include "app/FrmMain.h"
#include "app/PictureFieldBoxes.h"
#include "app/PictureViewer.h"
#include "app/TextMenu.h"
#include "editor/BackColour.h"
#include "editor/CoverCanvas.h"
#include "editor/TrackBar.h"
#include "media/cAVIFrameExtract.h"
#include "widgets/Dialogs.h"
#include "platform/MainMod.h"
#include "storage/RecordCursor.h"
#include "widgets/PictureBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace
{

// Typed or pasted line breaks on this platform are LF alone; the list rule
// works on CR LF.
QString WithCrLf(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    out.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return out;
}

bool IsCharacterKey(const QKeyEvent *key)
{
    return !key->text().isEmpty() && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab;
}

} // namespace

EditorPage::EditorPage(FrmMain &form) : m_form(form), m_state(form.State())
{
    m_c.FrameAdd = form.FrameAdd;
    BuildControls();
    m_cTextMenu = new TextMenu(&form);
    m_cPictureHost.reset(
        new PictureFieldHost{m_state, *m_c.PicTempHid, m_state.g_lJpegQuality, m_state.m_bNoCover});
    ConnectFieldHandlers();
    ConnectCaptureHandlers();
    ConnectCoverHandlers();
    // Esc on an open list belongs to the list (see eventFilter).
    for (QComboBox *combo : {m_c.ComboGenre, m_c.ComboCountry, m_c.ComboSites})
        combo->view()->installEventFilter(this);
}

EditorPage::~EditorPage() = default;

void EditorPage::Build(int number)
{
    if (number == 3)
        BuildNewPage();
    else
        BuildEditorPage();
}

// Page 2: the current record of the catalogue.
void EditorPage::BuildEditorPage()
{
    m_form.SetEditorPages(false, true);
    m_c.movie->show();
    m_c.ComDel->show();
    m_c.ComAddFolder->hide();
    // Disabled only while the blank record left by deleting the last film is
    // shown; another visit (perhaps of another catalogue) may delete again.
    m_c.ComDel->setEnabled(true);
    DiscardChanges();
    m_state.KeepLastItem(CurrentRecordNumber());
    // An empty picture column leaves its box as it was: start from empty boxes.
    ClearPictures();
    LoadFilmPictures();
    LoadFilmFields();
    // Further parts can be added to a film that has a size, judged on the
    // record just loaded rather than on whatever the editor held before.
    m_c.ComAdd->setEnabled(!m_state.m_sFileLen.isEmpty());
    m_c.FrameAdd->show();
    SetSaveColour(kSavePending);
}

// Page 3: a new record.
void EditorPage::BuildNewPage()
{
    m_form.SetEditorPages(true, false);
    m_c.movie->show();
    m_c.ComAddFolder->show();
    m_c.ComAdd->setEnabled(false);
    DiscardChanges();
    if (RecordCursor *rs = m_state.m_rsCatalog.get())
        (void)rs->AddNew(); // a refusal surfaces when the record is saved
    ClearPictures();
    ClearFilmFields();
    m_state.m_bNoCover = m_state.m_bNoShot1 = m_state.m_bNoShot2 = m_state.m_bNoShot3 = true;
    m_c.FrameAdd->show();
    SetSaveColour(kSavePending);
}

// The switch itself closes the frame source's video.
void EditorPage::TearDown()
{
    m_c.movie->hide();
    m_c.ComDel->hide();
    m_c.ComAddFolder->hide();
    m_c.Position->setEnabled(false);
    m_c.PositionP->setEnabled(false);
    m_c.ComKeyNext->setEnabled(false);
    m_c.ComKeyPrev->setEnabled(false);
    for (QPushButton *cap : m_c.ComCap)
        cap->setEnabled(false);
}

cAVIFrameExtract *EditorPage::Frames() const
{
    return m_state.m_cFrames.get();
}

bool EditorPage::HasPendingEdit() const
{
    const RecordCursor *rs = m_state.m_rsCatalog.get();
    return rs && rs->EditMode() != RecordCursor::dbEditNone;
}

void EditorPage::SavePendingEdit()
{
    ComSaveRec_Click();
}

void EditorPage::DiscardChanges()
{
    if (HasPendingEdit())
        m_state.m_rsCatalog->CancelUpdate();
    m_bStoredForParts = false;
    g_bShotChanged.fill(false);
    g_bCoverChanged = false;
}

void EditorPage::CancelPendingEdit()
{
    RecordCursor *rs = m_state.m_rsCatalog.get();
    if (!rs)
        return;
    rs->CancelUpdate();
    if (!m_bStoredForParts)
        return;
    // The new film was stored without its values only so that parts could be
    // added to it; dropping the film drops that row too.
    m_bStoredForParts = false;
    const int64_t key = rs->Key();
    if (const Status deleted = rs->Delete(); !deleted)
        ReportFailure(m_state, deleted, Dialogs::vbOKOnly | Dialogs::vbCritical);
    rs->MoveLast();
    m_form.Notice().FilmRemoved(key);
}

std::vector<LangComboRule> EditorPage::LangComboRules() const
{
    // Genre and country keep an empty item in its place; the sites list skips it.
    return {
        {QStringLiteral("ComboGenre"), 1, 22, true, false},
        {QStringLiteral("ComboCountry"), 1, 20, true, false},
        {QStringLiteral("ComboSites"), 1, 5, false, false},
    };
}

void EditorPage::Shutdown()
{
    ClearPictures();
}

void EditorPage::ComCancel_Click()
{
    if (!m_c.FrameAdd->isVisible())
        return;
    // A typed film is asked about (message 6) as on any other way off the page.
    m_form.ShowPage(PageId::Films);
    if (!m_c.FrameAdd->isVisible())
    {
        m_state.g_bMovieOpen = false;
        m_form.SetEditorPages(false, m_state.g_bEditPage);
    }
}

void EditorPage::StartEditIfNone()
{
    RecordCursor *rs = m_state.m_rsCatalog.get();
    if (rs && rs->EditMode() == RecordCursor::dbEditNone)
        (void)rs->Edit(); // a refusal surfaces when the record is saved
}

void EditorPage::SetSaveColour(uint32_t vbColour)
{
    SetBackColour(m_c.ComSaveRec, vbColour);
}

bool EditorPage::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusOut)
    {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Menus, drop-down lists and other windows do not take the field's focus for good.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
        {
            QWidget *field = qobject_cast<QWidget *>(watched);
            if (watched == m_c.ComboCountry->lineEdit())
                field = m_c.ComboCountry;
            if (field && field != m_c.ComboGenre && field != m_c.TextAnnotation)
                Field_LostFocus(field);
        }
        return false;
    }
    if (type == QEvent::ShortcutOverride)
    {
        // An open list closes on Esc, and the key must not go on to the page's
        // cancel shortcut, which would leave the page.
        auto *key = static_cast<QKeyEvent *>(event);
        for (QComboBox *combo : {m_c.ComboGenre, m_c.ComboCountry, m_c.ComboSites})
        {
            if (watched == combo->view() && key->key() == Qt::Key_Escape &&
                combo->view()->isVisible())
            {
                combo->hidePopup();
                key->accept();
                return true;
            }
        }
        return false;
    }
    if (type == QEvent::KeyPress)
        return KeyPressFilter(watched, static_cast<QKeyEvent *>(event));
    if (type == QEvent::MouseButtonPress)
    {
        for (int slot = 0; slot < 3; ++slot)
        {
            if (watched == m_c.PicSS[size_t(slot)] &&
                static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            {
                PicSS_Click(slot);
                return false;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

// Ctrl+A in the annotation; any key opens the pickers' lists.
bool EditorPage::KeyPressFilter(QObject *watched, QKeyEvent *key)
{
    if (watched == m_c.TextAnnotation && key->modifiers() == Qt::ControlModifier &&
        key->key() == Qt::Key_A)
    {
        m_c.TextAnnotation->selectAll();
        return true;
    }
    if ((watched == m_c.ComboGenre || watched == m_c.ComboCountry ||
         watched == m_c.ComboCountry->lineEdit()) &&
        IsCharacterKey(key))
    {
        QComboBox *combo = watched == m_c.ComboGenre ? m_c.ComboGenre : m_c.ComboCountry;
        // The key takes effect first, then the list opens.
        QTimer::singleShot(0, combo, [combo] {
            if (!combo->view()->isVisible())
                combo->showPopup();
        });
        return false;
    }
    if (watched == m_c.ComboCountry->view() && IsCharacterKey(key) &&
        key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter && key->key() != Qt::Key_Escape)
    {
        // Typing goes on in the box while its list is open.
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
        QCoreApplication::sendEvent(m_c.ComboCountry->lineEdit(), &copy);
        return true;
    }
    return false;
}

// The buttons and the page menu take no focus, so a list field can still
// hold it when its record is saved: it is tidied as if it had been left.
void EditorPage::TidyFocusedField()
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return;
    if (focus == m_c.ComboCountry->lineEdit())
        focus = m_c.ComboCountry;
    for (QWidget *field :
         {static_cast<QWidget *>(m_c.TextMName), static_cast<QWidget *>(m_c.TextLabel),
          static_cast<QWidget *>(m_c.ComboCountry), static_cast<QWidget *>(m_c.TextYear),
          static_cast<QWidget *>(m_c.TextAuthor), static_cast<QWidget *>(m_c.TextRole)})
    {
        if (focus == field)
            Field_LostFocus(field);
    }
}

void EditorPage::Field_LostFocus(QWidget *field)
{
    if (auto *line = qobject_cast<QLineEdit *>(field))
    {
        QString text = WithCrLf(line->text());
        const QString tidy = TidyList(text, QStringLiteral("\r\n"));
        if (tidy != line->text())
            line->setText(tidy);
    }
    else if (field == m_c.ComboCountry)
    {
        QString text = WithCrLf(m_c.ComboCountry->currentText());
        SetCountryText(TidyList(text, QStringLiteral("\r\n")));
    }
}
