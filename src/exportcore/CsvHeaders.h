#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The header names a spreadsheet of films may carry, lower-cased, each with the
// column of Storage it fills (a FilmColumn number): the list's column headers
// and the annotation caption of every pack in `packFiles` (what the CSV export
// writes in either language) and common English names (Title, Year, Genre, ...).
QHash<QString, int> CsvHeaderFields(const QStringList &packFiles);

// The packs the program carries and those in the program folder.
QStringList CsvHeaderPacks();
