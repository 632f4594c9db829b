#pragma once

#include "browser/FilmRow.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class Database;
class RecordCursor;

// Finding films by a piece of text: both texts upper-cased, a match anywhere.
namespace FilmSearch
{

// Item data of the field chooser.
enum Item
{
    kTitle = 0,
    kLabel = 1,
    kDirector = 2,
    kCast = 3,
    kGenre = 4,
    kAnnotation = 5,
};

// The list's sub-item numbers of the searched columns.
struct SubItems
{
    int label = 1;
    int director = 6;
    int role = 7;
    int genre = 2;
};

// The 1-based list column searched for item data 0-4; 0 for the annotation
// and for unknown data.
int ColumnOf(int itemData, const SubItems &subItems);

// The search text as it is compared.
QString Needle(const QString &typed);

// Where `needle` (already upper-cased) first stands in `text` upper-cased; -1 when
// it does not.
qsizetype UpperIndexOf(QStringView text, const QString &needle);

// Where `needle` (already upper-cased) first stands in `text` upper-cased, as a
// place and length in `text` itself: ß and ligatures grow when upper-cased, so
// the places of the upper-cased text are not those of the text shown.
struct TextMatch
{
    qsizetype at = -1;
    qsizetype length = 0;
};
TextMatch UpperMatch(QStringView text, const QString &needle);

// True when `text`, upper-cased, contains `needle` (already upper-cased); an
// empty text never matches, an empty needle matches any other text.
bool Matches(QStringView text, const QString &needle);

// The first row after 0-based `after` (-1: from the first row) whose cell of
// `column` matches; -1 when none does.
int FindInColumn(const std::vector<FilmRow> &rows, int column, const QString &needle, int after);

// The first row after `after` whose annotation (read by `annotationOf`; Null
// and empty ones are skipped) matches; -1 when none. `position` gets the 1-based place of the first
// occurrence in the annotation and `length` its length there.
int FindInAnnotation(int rowCount, const std::function<QString(int row)> &annotationOf,
                     const QString &needle, int after, int *position, int *length = nullptr);

// Every film's match of `needle` in its annotation, by record number (Null and
// empty annotations never match), read by a walk of the catalogue in key
// order that reads no pictures and no other text. False when the walk fails
// or sees another number of films than `cursor` has records.
bool MatchAnnotations(Database &database, const RecordCursor &cursor, const QString &needle,
                      std::vector<TextMatch> *matches);

// The first row after `after` whose record (`recNoOf` gives a row's record
// number) has a match in `matches`; -1 when none. `position` and `length` as
// FindInAnnotation gives them.
int FirstMatchedRow(int rowCount, const std::function<int32_t(int row)> &recNoOf,
                    const std::vector<TextMatch> &matches, int after, int *position,
                    int *length = nullptr);

} // namespace FilmSearch
