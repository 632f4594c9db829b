/*
 * Sends film notices through the main window's FilmNotice interface and checks that each one sent
 * raises g_bListDirty in the shared state.
 */
#include "MainWindowFixture.h"

#include "app/FilmNotice.h"

#include <functional>
#include <utility>

// Whatever a page tells of the films, the list is marked changed since it was shown.
TEST_F(MainWindowTest, EveryFilmNoticeMarksTheListForRebuilding)
{
    Create();
    // The name goes with the call so that a failure tells which notice left the flag down.
    const std::pair<const char *, std::function<void(FilmNotice &)>> notices[] = {
        {"FilmAdded", [](FilmNotice &n) { n.FilmAdded(1); }},
        {"FilmsAdded",
         [](FilmNotice &n) {
             n.FilmsAdded({1, 2});
         }},
        {"FilmChanged", [](FilmNotice &n) { n.FilmChanged(1); }},
        {"FilmRemoved", [](FilmNotice &n) { n.FilmRemoved(1); }},
        {"CatalogReplaced", [](FilmNotice &n) { n.CatalogReplaced(); }},
        {"ListLookChanged", [](FilmNotice &n) { n.ListLookChanged(); }},
    };
    for (const auto &[name, send] : notices)
    {
        // Lowered before each notice; otherwise a flag raised by the one before would let the next
        // pass.
        State().g_bListDirty = false;
        send(form->Notice());
        EXPECT_TRUE(State().g_bListDirty) << name;
    }
}
