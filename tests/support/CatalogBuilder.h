#pragma once

#include "storage/FilmStore.h"

#include <QString>
#include <QStringList>
#include <vector>

class RecordCursor;

// What becomes of the template's blank record (key 1) when a test catalogue is built.
enum class BlankRecord
{
    Kept,     // the films come after it
    Replaced, // the first film is written into it
    Removed,  // only the films remain
};

// A film with only its title.
Film TitledFilm(const QString &title);

// Writes the catalogue template to `path` and stores `films` through the film
// store, in order, with `columns` (by default every column some film sets).
// Any failure fails the test. Gives `path`.
QString BuildCatalog(const QString &path, const std::vector<Film> &films,
                     BlankRecord blank = BlankRecord::Kept, FilmColumnSet columns = {});
// Films with only their titles.
QString BuildCatalog(const QString &path, const QStringList &titles,
                     BlankRecord blank = BlankRecord::Kept);
// Adds films with only their titles through the cursor of an open catalogue,
// as a Save of a new film does, keys ascending. Any failure fails the test.
void AddTitledFilms(RecordCursor &cursor, const QStringList &titles);
