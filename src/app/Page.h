#pragma once

#include "app/LangPackApply.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// One page of the main window (Films, Editor/New, Cover, People, Settings).
// A page object builds its controls inside its frame of FrmMain when it is
// created, is registered with FrmMain under its page numbers (PageId in
// app/PageSwitch.h), and is then driven only by the page switch
// (FrmMain::ShowPage), the resize rules and the shutdown. Pages never include each other; what one
// page needs of another goes through FrmMain and AppState. Every page holds
// them by the same two names: `FrmMain &m_form` and `AppState &m_state`.
// Changes to films are told through FrmMain::Notice() (app/FilmNotice.h);
// controls are made with MakeControl (app/Controls.h).
//
// Order of one page switch to page P (the switch does the rest itself):
//   message 6 for unsaved settings;
//   People page (5): HasPendingEdit -> PreparePendingQuestion -> message 6
//     Yes/No/Cancel -> SavePendingEdit / CancelPendingEdit / KeepPendingEdit;
//   Editor page (2): the same for the film record (after Yes the switch
//     sends FilmNotice::FilmChanged);
//   TearDown on every registered page, then the five frames are hidden;
//   guards of pages 2 and 3 (multi-selection, read-only, locked);
//   for pages 1, 2, 3 a fresh m_cFrames;
//   Build(P) on the page registered for P, with the hourglass for 3, 4, 5, 6;
//   g_iCurPage = P.
// The switch itself closes m_cFrames' video at every switch and releases it
// at shutdown.
class Page
{
public:
    virtual ~Page() = default;

    // Builds page `number` (2 Editor and 3 New share one page object) and
    // shows its frame. The guards have passed; for pages 1, 2 and 3
    // AppState::m_cFrames is already a fresh frame source.
    virtual void Build(int number) = 0;

    // This page's share of the tear-down before any page is built: stop
    // timers, hide or disable the shared controls it owns.
    virtual void TearDown() {}

    // A record edit or addition is pending (asked of the People and Editor
    // pages before leaving any page and before the main window closes).
    virtual bool HasPendingEdit() const { return false; }
    // Called just before the question is asked (the People page colours its
    // text boxes light yellow and disables its save and picture buttons).
    virtual void PreparePendingQuestion() {}
    // Answer Yes: save the pending record as the page's Save button does.
    virtual void SavePendingEdit() {}
    // Answer No: drop the pending edit or addition.
    virtual void CancelPendingEdit() {}
    // Answer Cancel: the page stays; restore the controls of the pending state.
    virtual void KeepPendingEdit() {}

    // Lays out this page's own controls after FrmMain has sized the frames
    // (the resize rules that name this page's controls).
    virtual void LayoutPage() {}
    // The main window was minimised (the slideshow stops).
    virtual void WindowMinimised() {}

    // Shutdown: unload this page's windows and clear its pictures. The list
    // must keep its rows: FrmMain reads LastItem from it afterwards, then
    // releases the frame source and closes the databases.
    virtual void Shutdown() {}

    // What other parts of the window ask of a page, answered only by the page
    // that has the thing asked about; the defaults say "not here".

    // The film list (page 1) is on screen.
    virtual bool IsListShown() const { return false; }
    // Gives the film list the focus and scrolls row `listIndex` (1-based, out
    // of range: none) into view after its first and last rows.
    virtual void FocusList(int32_t listIndex) { (void)listIndex; }
    // The record number (column NN) of the list's current row, of its first
    // row when none is current; nothing when the list is empty.
    virtual std::optional<int32_t> CurrentListRecord() const { return std::nullopt; }
    // The widths of the list's columns in twips as the user left them,
    // column 1 first; empty without a list.
    virtual std::vector<int> ListColumnWidths() const { return {}; }
    // The picture viewer of this page is on screen.
    virtual bool IsViewerVisible() const { return false; }
    // The caption of the People page's mark count label (LActMarkCount) as the
    // language pack left it; nothing when the page has no such label.
    virtual std::optional<QString> MarkCountCaption() const { return std::nullopt; }

    // The combo lists of this page that the language pack fills.
    virtual std::vector<LangComboRule> LangComboRules() const { return {}; }
};
