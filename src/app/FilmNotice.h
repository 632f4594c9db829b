#pragma once

// What a page tells about the catalogue's films. The main window's receiver
// turns every notice into one flag, AppState::g_bListDirty, which the Films
// page reads when it is shown next and rebuilds its list. Pages send through
// FrmMain::Notice() and never set the flag themselves; a receiver overrides
// only the notices it cares about.
class FilmNotice
{
public:
    virtual ~FilmNotice() = default;

    // A film was added and saved.
    virtual void FilmAdded() {}
    // A film's fields or pictures were saved.
    virtual void FilmChanged() {}
    // A film was deleted.
    virtual void FilmRemoved() {}
    // Another catalogue is open, or the open one was created, compacted or
    // opened anew: every row may have changed.
    virtual void CatalogReplaced() {}
    // No film changed, but the list must be built anew: its font or colours
    // changed, or a filter took rows out of it.
    virtual void ListLookChanged() {}
};
