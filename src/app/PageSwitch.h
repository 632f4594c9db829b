#pragma once

// The pages of the main window in the order of the vertical menu. The value
// is the menu item's number, the number a page is registered under
// (FrmMain::RegisterPage) and the one kept in AppState::g_iCurPage.
// FrmMainSwitch.cpp is the page switch itself (FrmMain::ShowPage).
enum class PageId
{
    Films = 1,
    Editor = 2, // the current film; shares one page object with New
    New = 3,
    Cover = 4,
    People = 5,
    Settings = 6,
    About = 7, // no page: the version box and the guide
    Exit = 8,  // no page: closes the window
};

constexpr int PageNumber(PageId page)
{
    return static_cast<int>(page);
}
