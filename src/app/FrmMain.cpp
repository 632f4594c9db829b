/*
 * Builds the main window and keeps what its pages share: the state, the frames, the menu, the page
 * table and the film notices. The constructor lays out the frames and makes the catalogue host
 * before it creates the Settings page; other pages are added through RegisterPage(). A menu click
 * goes to ShowPage() by its item number. A film notice first sets g_bListDirty and then reaches
 * the list's owner, and ListShown() clears the mark.
 */
#include "app/FrmMain.h"

#include "Version.h"
#include "app/CatalogHost.h"
#include "app/Controls.h"
#include "app/Hourglass.h"
#include "app/Page.h"
#include "app/SettingsPage.h"
#include "app/VerticalMenu.h"
#include "platform/ProgramFolder.h"
#include "widgets/Dialogs.h"
#include "widgets/Twips.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QPushButton>

namespace
{

// UTF-8 text in menu order: the entry at index n - 1 is item n, and the first six items are the
// page numbers, so moving a caption alone would mislabel a page.
const char *const kItemCaptions[VerticalMenu::kItemCount] = {
    "Фильмы", "Редактор", "Новый", "Обложка", "Люди кино", "Настройки", "О программе", "Выход",
};

QGroupBox *MakeFrame(QWidget *parent, const char *name, int heightTwips)
{
    return MakeControl<QGroupBox>(
        parent, name, {FrmMain::kFrameLeft, FrmMain::kFrameTop, FrmMain::kFrameWidth, heightTwips});
}

} // namespace

// Every notice marks the list changed since it was shown; the list's owner,
// when there is one, updates its rows at once.
class FrmMain::ListNotice : public FilmNotice
{
public:
    explicit ListNotice(AppState &state) : m_state(state) {}
    void SetOwner(FilmNotice *owner) { m_owner = owner; }

    void FilmAdded(int64_t key) override
    {
        // Marked before the owner is told, here and in the other notices: an owner that calls
        // ListShown() while it updates can then clear the mark, which marking afterwards would set
        // again.
        MarkDirty();
        if (m_owner)
            m_owner->FilmAdded(key);
    }
    void FilmsAdded(const std::vector<int64_t> &keys) override
    {
        MarkDirty();
        if (m_owner)
            m_owner->FilmsAdded(keys);
    }
    void FilmChanged(int64_t key) override
    {
        MarkDirty();
        if (m_owner)
            m_owner->FilmChanged(key);
    }
    void FilmRemoved(int64_t key) override
    {
        MarkDirty();
        if (m_owner)
            m_owner->FilmRemoved(key);
    }
    void CatalogReplaced() override
    {
        MarkDirty();
        if (m_owner)
            m_owner->CatalogReplaced();
    }
    void ListLookChanged() override
    {
        MarkDirty();
        if (m_owner)
            m_owner->ListLookChanged();
    }

private:
    void MarkDirty() { m_state.g_bListDirty = true; }

    AppState &m_state;
    // Not owned, and null until SetOwner(); notices then only mark the list.
    FilmNotice *m_owner = nullptr;
};

FrmMain::FrmMain(QWidget *parent)
    : QWidget(parent), m_listNotice(std::make_unique<ListNotice>(m_state))
{
    setObjectName(QStringLiteral("FrmMain"));
    SetCatalogCaption(QString());
    resize(Twips::ToPixelsX(kDesignWidth), Twips::ToPixelsY(kDesignHeight));
    setMinimumSize(kMinWidthPx, kMinHeightPx);
    BuildFrames();
    CreateCatalogHost();
    ShowBusyPointerWhileDatabaseWaits();
    SetDialogOwner(this);
    // The Settings page needs its frame, so it comes after BuildFrames(). m_settings only borrows
    // the page; m_ownedPages owns it.
    auto settings = std::make_unique<SettingsPage>(*this);
    m_settings = settings.get();
    RegisterPage(std::move(settings), {6});
}

FrmMain::~FrmMain()
{
    if (!m_bUnloaded)
        Form_Unload();
    // Withdrawn only if this window is still the owner, so another window's registration is left
    // in place.
    if (DialogOwner() == this)
        SetDialogOwner(nullptr);
    // Pages hold pointers to controls inside the frames: release them first.
    m_pages.fill(nullptr);
    // Cleared by hand because members are destroyed in reverse order of declaration: left to that,
    // the catalogue host and the list notice would be gone before the pages that may use them.
    m_ownedPages.clear();
}

void FrmMain::BuildFrames()
{
    // The member hides the class of the same name inside FrmMain, hence the leading colons.
    VerticalMenu = new ::VerticalMenu(this);
    // At 15 twips to a pixel, kFrameLeft is 84 pixels and the menu 80 wide, which leaves a gap of
    // 4 before the frames.
    VerticalMenu->setGeometry(0, 0, Twips::ToPixelsX(kFrameLeft) - 4,
                              Twips::ToPixelsY(kFrameHeight) + 10);
    VerticalMenu->SetMenuCaption(QStringLiteral("Меню"));
    for (int n = 1; n <= ::VerticalMenu::kItemCount; ++n)
        VerticalMenu->SetMenuItemCaption(n, QString::fromUtf8(kItemCaptions[n - 1]));
    VerticalMenu->SetMenuItemHotKey(2, QLatin1Char('n'));
    // The menu's items are numbered as the pages are.
    connect(VerticalMenu, &::VerticalMenu::MenuItemClick, this,
            [this](int /*group*/, int item) { ShowPage(static_cast<PageId>(item)); });

    FrameView = MakeFrame(this, "FrameView", kFrameHeight);
    FrameAdd = MakeFrame(this, "FrameAdd", kFrameHeight);
    FrameCover = MakeFrame(this, "FrameCover", kFrameHeight);
    FrameActer = MakeFrame(this, "FrameActer", kFrameHeight);
    FrameOption = MakeFrame(this, "FrameOption", kFrameOptionHeight);
    FrameOption->setTitle(QStringLiteral("Настройки "));
    FrameOption->hide();
}

void FrmMain::SetListOwner(FilmNotice *owner)
{
    static_cast<ListNotice &>(*m_listNotice).SetOwner(owner);
}

void FrmMain::ListShown()
{
    m_state.g_bListDirty = false;
}

void FrmMain::SetEditorPages(bool newPage, bool editPage)
{
    m_state.g_bNewPage = newPage;
    m_state.g_bEditPage = editPage;
}

cAVIFrameExtract &FrmMain::FrameSource()
{
    // Made on the first call, and again if the state has dropped it meanwhile, so callers should
    // ask anew rather than keep the reference.
    if (!m_state.m_cFrames)
        m_state.m_cFrames = std::make_unique<cAVIFrameExtract>();
    return *m_state.m_cFrames;
}

Page *FrmMain::RegisterPage(std::unique_ptr<Page> page, std::initializer_list<int> numbers)
{
    Page *raw = page.get();
    m_ownedPages.push_back(std::move(page));
    for (int n : numbers)
    {
        // m_pages has seven slots so that a page number is its own index; slot 0 stays unused and
        // numbers outside 1 to 6 are ignored. With {2, 3} both slots point to one page object.
        // Registering a number again redirects its slot, but the earlier page stays owned.
        if (n >= 1 && n <= 6)
            m_pages[size_t(n)] = raw;
    }
    return raw;
}

Page *FrmMain::PageFor(int number) const
{
    return (number >= 1 && number <= 6) ? m_pages[size_t(number)] : nullptr;
}

void FrmMain::SetCatalogCaption(const QString &catalogPath)
{
    const QString name = QStringLiteral("Tavro Video Catalog");
    setWindowTitle(catalogPath.isEmpty() ? name : name + QStringLiteral(": ") + catalogPath);
}

void FrmMain::SetSplash(QWidget *splash)
{
    m_splash = splash;
}

void FrmMain::UnloadSplash()
{
    // The QPointer turns null if the splash was destroyed elsewhere, and is reset below, so a
    // second call does nothing. The splash must be made with new, since deleteLater() deletes it.
    if (m_splash)
    {
        m_splash->close();
        m_splash->deleteLater();
        m_splash = nullptr;
    }
}

void FrmMain::ActivateFromOtherInstance()
{
    // While the main window is not shown, the splash stands in for it; with neither there is
    // nothing to raise.
    QWidget *target = isVisible() ? this : m_splash.data();
    if (!target)
        return;
    // Qt counts a minimised window as visible, so it gets this far and has to be restored first.
    if (target->isMinimized())
        target->showNormal();
    target->show();
    target->raise();
    target->activateWindow();
}
