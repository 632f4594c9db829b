#pragma once

#include "app/AppState.h"
#include "app/FilmNotice.h"
#include "app/PageSwitch.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <initializer_list>
#include <memory>
#include <vector>

class CatalogHost;
class Page;
class QGroupBox;
class SettingsPage;
class VerticalMenu;

// The main window: hosts the vertical menu, the five page frames, the shared
// state and the page switch. The pages' controls and handlers belong to the
// page objects registered here (src/main.cpp wires them); FrmMain owns them.
class FrmMain : public QWidget
{
    Q_OBJECT

public:
    // Design size of the window and of the page frames, in twips.
    static constexpr int kDesignWidth = 11880;
    static constexpr int kDesignHeight = 8595;
    static constexpr int kFrameLeft = 1260;
    static constexpr int kFrameTop = 30;
    static constexpr int kFrameWidth = 10575;
    static constexpr int kFrameHeight = 8415;
    static constexpr int kFrameOptionHeight = 8385;
    static constexpr int kMinWidthPx = 800;
    static constexpr int kMinHeightPx = 600;
    // The resize rules measure the window with its borders and caption; these
    // are the twips those add to the inner size, so the Films frame ends just
    // inside the bottom and right edges whatever the window system draws.
    static constexpr int kNonClientWidth = 120;
    static constexpr int kNonClientHeight = 390;

    explicit FrmMain(QWidget *parent = nullptr);
    ~FrmMain() override;

    AppState &State() { return m_state; }
    const AppState &State() const { return m_state; }

    // The page frames; a page builds its controls inside its frame.
    QGroupBox *FrameView = nullptr;   // page 1
    QGroupBox *FrameAdd = nullptr;    // pages 2 and 3
    QGroupBox *FrameCover = nullptr;  // page 4
    QGroupBox *FrameActer = nullptr;  // page 5
    QGroupBox *FrameOption = nullptr; // page 6
    ::VerticalMenu *VerticalMenu = nullptr;

    // Takes ownership of `page` and makes it the page for each of `numbers`
    // (1-6). Call before Form_Load. A number with no page shows its frame.
    Page *RegisterPage(std::unique_ptr<Page> page, std::initializer_list<int> numbers);
    Page *PageFor(int number) const;
    // The Settings page, built by FrmMain itself.
    SettingsPage &Settings() const { return *m_settings; }
    // What the database procedures call back into (caption, labels, settings).
    CatalogHost &Catalog() const { return *m_catalogHost; }
    // Where pages tell of changed films (the one path by which the film list
    // learns of them).
    FilmNotice &Notice() const { return *m_listNotice; }
    // The page that keeps the film list and receives every notice after the
    // main window has marked the list changed; nullptr for none.
    void SetListOwner(FilmNotice *owner);
    // The film list shows what the catalogue holds: no notice is pending.
    void ListShown();
    // The captions the frames' counts follow are the applied pack's; until a
    // pack is applied, the page's own (also the title of an untitled frame).
    void DefaultViewCaption(const QString &title);
    void DefaultActerCaptions(const QString &title, const QString &mark);
    // Whether the New or the Editor page is the one built last: each page
    // says so when it is built.
    void SetEditorPages(bool newPage, bool editPage);
    // The frame source of the film pages, made when there is none.
    cAVIFrameExtract &FrameSource();

    // The start sequence; shows nothing itself (the caller shows the window).
    void Form_Load();
    // The first activation: focus and scroll the film list, unload the splash.
    void Form_Activate();
    // The page switch: resolves unsaved work on the page being left, runs the
    // guards and builds `page` (the order is told in app/Page.h). The vertical
    // menu's items and every page's own ways to another page come here.
    void ShowPage(PageId page);

    // Reads `name`.ini and, for "global", the catalogue's own file after it.
    void ReadSettings(const QString &name);
    // Applies the language pack g_sLangFile to the window; one that cannot be read
    // gives the built-in Russian pack and, once per file, a box naming it.
    // `chosen`: the pack was chosen on the Settings page, so a missing one is
    // message 18 every time.
    void ComLangOk(bool chosen = false);

    // The window caption: the program's name, and the catalogue when one is open.
    void SetCatalogCaption(const QString &catalogPath);

    // The splash shown while loading; unloaded by the first activation or the
    // Settings page, whichever comes first.
    void SetSplash(QWidget *splash);
    void UnloadSplash();
    QWidget *Splash() const { return m_splash.data(); }

    // Another start of the program asked for this window: restore and raise it.
    void ActivateFromOtherInstance();

    // Windows of their own opened from a page (the drag-and-drop collector
    // FrmBin): registered when made, closed when the list is rebuilt or the
    // program ends. A destroyed window drops out by itself.
    void RegisterAuxiliaryWindow(QWidget *window);
    void CloseAuxiliaryWindows();

    // "О программе" answered OK: read.me in the system's text editor, else in
    // a window of the program's own.
    void ShowGuide();
    QWidget *GuideWindow() const { return m_guide.data(); }

signals:
    // The film list's column headers or widths in AppState changed (settings
    // read, language pack applied); the Films page shows them.
    void ListColumnsChanged();
    // A language pack was applied: pages write anew the texts they composed
    // from it at run time.
    void PackApplied();
    // The Editor and New pages begin by turning the film list's multiple
    // selection off; the Films page owns the list.
    void ListMultiSelectOff();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    class LangHost;
    class CatalogHostImpl;
    class ListNotice;

    void BuildFrames();
    void CreateCatalogHost();
    void PrepareFirstStart();
    bool OpenCatalogAtStart();
    void OpenPeopleAtStart();
    void ApplyResizeRules();
    void Form_Unload();
    bool ResolveSettingsLeave(int page);
    bool ResolvePendingEdits();
    bool ResolvePendingEdit(int pageNumber, bool people);
    void TearDown();
    void BuildPage(int page);
    bool GuardEditorPage(int page);
    void SaveLastItem();
    void CloseDatabases();

    AppState m_state;
    std::vector<std::unique_ptr<Page>> m_ownedPages;
    std::array<Page *, 7> m_pages{};
    SettingsPage *m_settings = nullptr;
    std::unique_ptr<CatalogHost> m_catalogHost;
    std::unique_ptr<FilmNotice> m_listNotice;
    QPointer<QWidget> m_splash;
    QPointer<QWidget> m_guide;
    std::vector<QPointer<QWidget>> m_auxiliaryWindows;
    bool m_bUnloaded = false;
};

// Moves `form` back onto its screen (twips rules of the original layout).
void KeepFormOnScreen(QWidget *form);
