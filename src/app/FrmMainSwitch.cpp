// The page switch: resolve unsaved work on the page being left, tear the
// shared controls down, build the requested page.
#include "app/FrmMain.h"

#include "app/AccessibleNames.h"
#include "app/Hourglass.h"
#include "app/ModMSGBox.h"
#include "app/PackText.h"
#include "app/Page.h"
#include "app/PageSwitch.h"
#include "app/ReadMeWindow.h"
#include "app/SettingsPage.h"
#include "app/VerticalMenu.h"
#include "app/frmSplash.h"
#include "platform/ProgramFolder.h"
#include "platform/Shell.h"
#include "storage/RecordCursor.h"
#include "widgets/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>
#include <optional>
#include <set>

namespace
{

constexpr int kFilms = PageNumber(PageId::Films);
constexpr int kEditor = PageNumber(PageId::Editor);
constexpr int kNew = PageNumber(PageId::New);
constexpr int kCover = PageNumber(PageId::Cover);
constexpr int kPeople = PageNumber(PageId::People);
constexpr int kSettings = PageNumber(PageId::Settings);
constexpr int kAbout = PageNumber(PageId::About);
constexpr int kExit = PageNumber(PageId::Exit);

} // namespace

void FrmMain::ShowGuide()
{
    const QString path = ProgramFile(QStringLiteral("read.me"));
    if (TheShell().OpenInTextEditor(path))
        return;
    if (m_guide)
    {
        m_guide->raise();
        m_guide->activateWindow();
        return;
    }
    QFile file(path);
    // Only a regular file is opened: a device or a pipe could block or never end.
    const QFileInfo info(path);
    const bool mayOpen = !info.exists() || info.isFile();
    if (!mayOpen || !file.open(QIODevice::ReadOnly))
    {
        const QString reason = mayOpen ? file.errorString() : QStringLiteral("not a regular file");
        TheDialogs().MsgBox(
            PackText(m_state, "ReadMe.Unreadable", QStringLiteral("Файл %1 не прочитан: %2"))
                .arg(QDir::toNativeSeparators(path), reason),
            Dialogs::vbOKOnly | Dialogs::vbExclamation);
        return;
    }
    // No program of the system opens text files: the guide is shown here.
    auto *window =
        new ReadMeWindow(this, QFileInfo(path).fileName(), QString::fromUtf8(file.readAll()));
    m_guide = window;
    window->show();
}

void FrmMain::ShowPage(PageId page)
{
    const int item = PageNumber(page);
    AppState &s = m_state;
    if (s.g_bNoCatalog)
        s.g_sCatalogPath.clear();
    m_settings->FoldExportFields();
    if (item != kNew && item == s.g_iCurPage)
        return;
    if (item == kAbout)
    {
        const int answer =
            TheDialogs().MsgBox(VersionCaption() + s.g_asMsg[kMsgAbout], Dialogs::vbOKCancel);
        if (answer == Dialogs::vbOK)
            ShowGuide();
        return;
    }
    // Without a people file the People page is not shown and the page stays.
    if (item == kPeople && s.g_sPeoplePath.isEmpty())
        return;
    if (!ResolveSettingsLeave(item))
        return;
    if (!ResolvePendingEdits())
        return;
    TearDown();
    if (s.g_sCatalogPath.isEmpty() && item <= kAbout)
    {
        m_settings->Controls().ComCompact->setEnabled(false);
        if (s.m_bSettingsSaved)
        {
            FrameOption->show();
            ShowMessage(s, kMsgNoCatalogue, Dialogs::vbInformation);
            m_settings->Controls().ComOpenBD->setFocus();
        }
        BuildPage(kSettings);
        return;
    }
    if ((item == kEditor || item == kNew) && !GuardEditorPage(item))
        return;
    BuildPage(item);
}

bool FrmMain::ResolveSettingsLeave(int page)
{
    if (page != kSettings && m_state.g_iCurPage == kSettings && !m_state.m_bSettingsSaved)
    {
        if (ShowMessage(m_state, kMsgSaveChanges, Dialogs::vbYesNo) == Dialogs::vbYes)
            m_settings->SavePageSettings();
    }
    return true;
}

// Asked by every way off a page (the switch, closing the window): false when
// the user chose to stay.
bool FrmMain::ResolvePendingEdits()
{
    return ResolvePendingEdit(kPeople, true) && ResolvePendingEdit(kEditor, false);
}

// Message 6 with Yes, No and Cancel for a pending person (People page) or
// film (Editor page) record. Returns false when the user chose Cancel.
bool FrmMain::ResolvePendingEdit(int pageNumber, bool people)
{
    Page *page = PageFor(pageNumber);
    if (!page || !page->HasPendingEdit())
        return true;
    page->PreparePendingQuestion();
    switch (ShowMessage(m_state, kMsgSaveChanges, Dialogs::vbYesNoCancel))
    {
    case Dialogs::vbYes:
        page->SavePendingEdit();
        // A save that failed (its box has been shown) leaves the edit pending:
        // stay on the page with everything typed.
        if (page->HasPendingEdit())
        {
            page->KeepPendingEdit();
            return false;
        }
        if (people)
            m_state.g_bActerEdit = false;
        else if (m_state.m_rsCatalog)
            Notice().FilmChanged(m_state.m_rsCatalog->Key());
        return true;
    case Dialogs::vbNo:
        page->CancelPendingEdit();
        return true;
    default:
        page->KeepPendingEdit();
        return false;
    }
}

void FrmMain::TearDown()
{
    if (m_state.m_cFrames)
        (void)m_state.m_cFrames->setFilename(QString()); // closes; nothing to report
    std::set<Page *> done;
    for (size_t n = 1; n < m_pages.size(); ++n)
    {
        Page *page = m_pages[n];
        if (page && done.insert(page).second)
            page->TearDown();
    }
    for (QGroupBox *frame : {FrameView, FrameAdd, FrameCover, FrameActer, FrameOption})
        frame->hide();
}

// The guards of the Editor and New pages; false when they fell back to Films.
bool FrmMain::GuardEditorPage(int page)
{
    AppState &s = m_state;
    bool refused = (page == kEditor && s.g_bMultiSel);
    if (!refused && s.g_bCatalogReadOnly)
    {
        ShowMessage(s, kMsgCatalogueReadOnly, Dialogs::vbInformation);
        refused = true;
    }
    else if (!refused && s.g_bCatalogLocked)
    {
        ShowMessage(s, kMsgCatalogueLocked, Dialogs::vbInformation);
        refused = true;
    }
    if (!refused)
        return true;
    // Set first so that the switch to Films is not taken for a repeat.
    s.g_iCurPage = page;
    ShowPage(PageId::Films);
    return false;
}

void FrmMain::BuildPage(int page)
{
    if (page == kExit)
    {
        close();
        return;
    }
    std::optional<Hourglass> busy;
    if (page >= kNew && page <= kSettings)
        busy.emplace();
    if (page == kEditor || page == kNew)
        emit ListMultiSelectOff();
    if (page == kFilms || page == kEditor || page == kNew)
        m_state.m_cFrames = std::make_unique<cAVIFrameExtract>();
    if (Page *owner = PageFor(page))
        owner->Build(page);
    else if (page == kFilms)
        FrameView->show();
    else if (page == kEditor || page == kNew)
        FrameAdd->show();
    else if (page == kCover)
        FrameCover->show();
    else if (page == kPeople)
        FrameActer->show();
    m_state.g_iCurPage = page;
    VerticalMenu->SetMenuItemCur(page);
    // A page may have made its boxes only now.
    NameInputsByLabels(*this, m_state);
}
