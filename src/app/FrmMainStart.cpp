// Start sequence, first activation, resize rules and shutdown of the main window.
#include "app/FrmMain.h"

#include "app/Page.h"
#include "app/SettingsPage.h"
#include "app/VerticalMenu.h"
#include "platform/AtomicFile.h"
#include "platform/MainMod.h"
#include "platform/ProgramFolder.h"
#include "platform/StartTrace.h"
#include "settings/INI.h"
#include "settings/Settings.h"
#include "storage/PictureFields.h"
#include "widgets/FirstPaintTrace.h"
#include "widgets/Twips.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QScreen>
#include <QTime>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <set>

namespace
{

// Calls f once for each page object, in order of page number. One object may be registered under
// several numbers, so the set of pages already done stops a second call; numbers without a page
// are skipped.
template <typename F> void ForEachPage(const std::array<Page *, 7> &pages, F f)
{
    std::set<Page *> done;
    for (Page *page : pages)
    {
        if (page && done.insert(page).second)
            f(page);
    }
}

} // namespace

void FrmMain::Form_Load()
{
    AppState &s = m_state;
    std::srand(unsigned(QTime::currentTime().msecsSinceStartOfDay()));
    emit ListMultiSelectOff();
    s.g_bFirstActivate = true;
    if (const QScreen *screen = this->screen())
    {
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - width()) / 2,
             area.top() + (area.height() - height()) / 2);
    }
    KeepFormOnScreen(this);
    Notice().CatalogReplaced();
    s.g_bWinNT = !qEnvironmentVariableIsEmpty("OS");
    // Cover font holders before the settings name their fonts.
    s.m_fontV.setFamily(SystemFontFamily());
    s.m_fontH.setFamily(SystemFontFamily());
    // The window system keeps the minimum size; there is no AutoPlay to refuse here.
    setMinimumSize(kMinWidthPx, kMinHeightPx);
    ResetPreviewAspect(s);
    // Files half written by runs that were killed (the verbs write here too).
    RemoveDeadTemporaries(ProgramFolder());
    PrepareFirstStart();
    ReadSettings(QStringLiteral("global"));
    s.g_bNoCatalog = false;
    if (!OpenCatalogAtStart())
        s.g_bNoCatalog = true;
    OpenPeopleAtStart();
    Settings().StartDailyBackup();
    GetDecimalSeparator();
    PageId first = PageId::Settings;
    if (s.m_bLoadLastBD && !s.g_bNoCatalog)
        first = PageId::Films;
    else
        Notice().CatalogReplaced();
    StartTrace::Mark("catalogue open");
    ShowPage(first);
    StartTrace::Mark("first page built");
    FirstPaintTrace::EndStartTrace();
}

void FrmMain::Form_Activate()
{
    AppState &s = m_state;
    // While a viewer is visible nothing is done and g_bFirstActivate stays set, so a later
    // activation still focuses the list and unloads the splash.
    bool viewerShown = false;
    ForEachPage(m_pages, [&](Page *page) { viewerShown = viewerShown || page->IsViewerVisible(); });
    if (viewerShown)
        return;
    Page *films = PageFor(1);
    if (!films || !films->IsListShown() || !s.g_bFirstActivate)
        return;
    // Cleared before the calls below, so an activation that arrives during them returns early.
    s.g_bFirstActivate = false;
    films->FocusList(s.g_lListIndex);
    UnloadSplash();
}

bool FrmMain::event(QEvent *e)
{
    const bool result = QWidget::event(e);
    // Form_Activate runs at each activation of the window; its own flag limits the work to the
    // first one that finds the film list shown.
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return result;
}

void FrmMain::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (isMinimized())
    {
        // A minimised window has no useful size, so the frames keep their last layout.
        ForEachPage(m_pages, [](Page *page) { page->WindowMinimised(); });
        return;
    }
    ApplyResizeRules();
}

void FrmMain::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && isMinimized())
        ForEachPage(m_pages, [](Page *page) { page->WindowMinimised(); });
}

void FrmMain::ApplyResizeRules()
{
    // At 15 twips to the pixel, an inner size of 800 x 600 gives w = 12000 + 120 = 12120 and h =
    // 9000 + 390 = 9390. FrameView then becomes (12120 - 1440) / 15 = 712 by (9390 - 450) / 15 =
    // 596 pixels.
    const int w = Twips::ToTwipsX(width()) + kNonClientWidth;
    const int h = Twips::ToTwipsY(height()) + kNonClientHeight;
    FrameView->resize(std::max(0, Twips::ToPixelsX(w - 1440)),
                      std::max(0, Twips::ToPixelsY(h - 450)));
    VerticalMenu->resize(VerticalMenu->width(), FrameView->height() + 10);
    FrameCover->resize(FrameView->size());
    // Uses the new size of FrameView, so it must follow the resize above. These are pixels: a view
    // 712 wide and a FrameActer 705 wide give (712 - 705 + 168) / 2 = 87.
    const int left = (FrameView->width() - FrameActer->width() + 168) / 2;
    const int top = (FrameView->height() - FrameActer->height()) / 2;
    FrameAdd->move(left, top);
    FrameOption->move(left, top);
    FrameActer->move(left, top);
    // Pages lay out their controls last, when the frames have their final sizes.
    ForEachPage(m_pages, [](Page *page) { page->LayoutPage(); });
}

void FrmMain::closeEvent(QCloseEvent *e)
{
    // The close box asks about a typed film or person as Exit does.
    if (!m_bUnloaded && !ResolvePendingEdits())
    {
        e->ignore();
        return;
    }
    // A second close after the unload skips both the questions and the shutdown and is simply
    // accepted.
    if (!m_bUnloaded)
        Form_Unload();
    e->accept();
}

void FrmMain::Form_Unload()
{
    // Set first, so that a close event arriving during the steps below does not start them again.
    // The pages shut down and the last record is noted before the databases are closed.
    m_bUnloaded = true;
    ForEachPage(m_pages, [](Page *page) { page->Shutdown(); });
    SaveLastItem();
    m_state.m_cFrames.reset();
    CloseDatabases();
    UnloadSplash();
}

void FrmMain::SaveLastItem()
{
    Page *films = PageFor(1);
    const std::optional<int32_t> record = films ? films->CurrentListRecord() : std::nullopt;
    if (!record)
        return;
    m_state.KeepLastItem(*record);
    // A catalogue's own settings file that does not exist yet is not created
    // with this one key: read at the next start it would replace every other
    // setting, the language list among them, with nothing. Until the settings
    // are saved for the catalogue, global.ini is the file in force.
    QString path = m_state.g_sIniPath;
    if (!QFileInfo::exists(path))
    {
        path = ProgramFile(QStringLiteral("global.ini"));
        if (!QFileInfo::exists(path)) // errors ignored, as for the write below
            (void)WriteDefaultSettings(QStringLiteral("global.ini"));
    }
    if (m_state.m_asReportedUnreadable.contains(path))
        return;
    (void)IniWrite(QStringLiteral("LIST"), QStringLiteral("LastItem"),
                   QLatin1Char(' ') + QString::number(m_state.g_lLastItem), path);
}

void FrmMain::RegisterAuxiliaryWindow(QWidget *window)
{
    // Null and windows already listed are ignored, so a page may register the same window again.
    if (window && std::find(m_auxiliaryWindows.begin(), m_auxiliaryWindows.end(), window) ==
                      m_auxiliaryWindows.end())
        m_auxiliaryWindows.emplace_back(window);
}

void FrmMain::CloseAuxiliaryWindows()
{
    std::erase_if(m_auxiliaryWindows, [](const QPointer<QWidget> &w) { return w.isNull(); });
    // A window may close another; close a copy of the list.
    const std::vector<QPointer<QWidget>> windows = m_auxiliaryWindows;
    for (const QPointer<QWidget> &window : windows)
    {
        // Tested at each step because closing an earlier window may have destroyed this one; its
        // QPointer is then null.
        if (window)
            window->close();
    }
}

void FrmMain::CloseDatabases()
{
    m_state.CloseCatalog();
    m_state.ClosePeople();
}

// Works with the outer frame, borders included. On an axis where the frame is larger than the
// screen the position is left alone.
void KeepFormOnScreen(QWidget *form)
{
    const QScreen *screen = form->screen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    QRect frame = form->frameGeometry();
    int left = frame.left();
    int top = frame.top();
    if (frame.width() <= area.width())
    {
        // QRect::right() is the last pixel inside, hence the + 1. On a screen from 0 to 1919, a
        // frame 800 wide at 1500 would end at 2300 and moves to 1920 - 800 = 1120.
        if (left + frame.width() > area.right() + 1)
            left = area.right() + 1 - frame.width();
        if (left < area.left())
            left = area.left();
    }
    if (frame.height() <= area.height())
    {
        if (top + frame.height() > area.bottom() + 1)
            top = area.bottom() + 1 - frame.height() - Twips::ToPixelsY(100);
        // The extra 100 twips taken off above can lift a frame nearly as tall as the screen past
        // the top edge; this brings it down again, so it has to come second.
        if (top < area.top())
            top = area.top();
    }
    // For a top-level window move() sets the corner of the frame, the same coordinates that
    // frameGeometry() gave.
    if (left != frame.left() || top != frame.top())
        form->move(left, top);
}
