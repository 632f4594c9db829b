/*
 * Sends each listed FilmNotice call through the main window's Notice() and checks that it sets
 * g_bListDirty, the mark that makes the list rebuild.
 */
#include "MainWindowFixture.h"

#include "app/FilmNotice.h"

#include <functional>
#include <utility>

// Whatever a page tells of the films, the list is rebuilt when shown next.
TEST_F(MainWindowTest, EveryFilmNoticeMarksTheListForRebuilding)
{
    Create();
    const std::pair<const char *, std::function<void(FilmNotice &)>> notices[] = {
        {"FilmAdded", [](FilmNotice &n) { n.FilmAdded(); }},
        {"FilmChanged", [](FilmNotice &n) { n.FilmChanged(); }},
        {"FilmRemoved", [](FilmNotice &n) { n.FilmRemoved(); }},
        {"CatalogReplaced", [](FilmNotice &n) { n.CatalogReplaced(); }},
        {"ListLookChanged", [](FilmNotice &n) { n.ListLookChanged(); }},
    };
    for (const auto &[name, send] : notices)
    {
        // Cleared each round, or the mark left by one notice would hide the failure of the next.
        State().g_bListDirty = false;
        send(form->Notice());
        EXPECT_TRUE(State().g_bListDirty) << name;
    }
}
