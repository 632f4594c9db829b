#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

// What the Films and People pages serve each other. Pages never include each
// other: each page that serves one of these sets its pointer in AppState while
// it exists, and the other page asks through AppState.

// The film list of the catalogue page, as the people links mark it.
class FilmMarkLink
{
public:
    virtual ~FilmMarkLink() = default;
    // Entries of the film list, in list order.
    virtual int FilmCount() const = 0;
    // Fills an empty film list from the catalogue (AddChildItems).
    virtual void FillFilmList() = 0;
    // Director and cast texts of entry `index` (0-based, list order).
    virtual QStringView FilmDirector(int index) const = 0;
    virtual QStringView FilmCast(int index) const = 0;
    virtual uint8_t FilmIcon(int index) const = 0;
    // Small icons of all entries at once (one repaint); `icons` has one per entry.
    virtual void SetFilmIcons(const std::vector<uint8_t> &icons) = 0;
};

// The people list, as the cell viewer of the catalogue page asks it.
class ActerLink
{
public:
    virtual ~ActerLink() = default;
    // 1-based list index of the last people entry (list order) whose name
    // contains `selection`, any letter case; 0 when none. An empty people list
    // is filled first when the people file is known.
    virtual int32_t FindActerEntry(const QString &selection) = 0;
    // Makes entry `index` (1-based, as found) the one the People page shows
    // when it is next built.
    virtual void ChooseActerEntry(int32_t index) = 0;
};
