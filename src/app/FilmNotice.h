#pragma once

#include <cstdint>
#include <vector>

// What a page tells about the catalogue's films, by their keys (the Storage
// column "key"). Pages send through FrmMain::Notice() and never touch the
// list themselves: the main window's receiver marks AppState::g_bListDirty
// (the list changed since the Films page last showed it) and hands the
// notice to the list's owner, which updates the rows of those films or, for
// a replaced catalogue, a new list look or a large batch, builds the list
// anew. A receiver overrides only the notices it cares about.
class FilmNotice
{
public:
    virtual ~FilmNotice() = default;

    // A film was added and saved.
    virtual void FilmAdded(int64_t /*key*/) {}
    // Several films were added at once (a folder, an import).
    virtual void FilmsAdded(const std::vector<int64_t> & /*keys*/) {}
    // A film's fields or pictures were saved.
    virtual void FilmChanged(int64_t /*key*/) {}
    // A film was deleted.
    virtual void FilmRemoved(int64_t /*key*/) {}
    // Another catalogue is open, or the open one was created, compacted or
    // opened anew: every row may have changed.
    virtual void CatalogReplaced() {}
    // No film changed, but the list must be built anew: its font or colours
    // changed, or a filter took rows out of it.
    virtual void ListLookChanged() {}
};
