#pragma once

#include "app/LangPackApply.h"

#include <vector>

// One page of the main window (Films, Editor/New, Cover, People, Settings).
// A page object builds its controls inside its frame of FrmMain when it is
// created, is registered with FrmMain under its page numbers, and is then
// driven only by the page switch (FrmMain::VerticalMenu_MenuItemClick), the
// resize rules and the shutdown. Pages never include each other; what one
// page needs of another goes through FrmMain and AppState.
//
// Order of one page switch to page P (the switch does the rest itself):
//   message 6 for unsaved settings;
//   People page (5): HasPendingEdit -> PreparePendingQuestion -> message 6
//     Yes/No/Cancel -> SavePendingEdit / CancelPendingEdit / KeepPendingEdit;
//   Editor page (2): the same for the film record (after Yes the switch sets
//     g_bListDirty);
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
    // pages before leaving any page).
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

    // The combo lists of this page that the language pack fills.
    virtual std::vector<LangComboRule> LangComboRules() const { return {}; }
};
