/*
 * Fills list rows from the catalogue, by a walk of the database or else record by record through
 * the cursor. Both ways number the rows from 0 in reading order, set the key after MakeRow and
 * leave the cursor past its last record. ReadRow builds the row of one film at a number the caller
 * gives.
 */
#include "browser/FilmRowBuilder.h"

#include "storage/Database.h"
#include "storage/FilmList.h"
#include "storage/RecordCursor.h"

#include <algorithm>

namespace FilmRowBuilder
{

std::vector<FilmRow> ReadRows(RecordCursor &cursor, uint32_t listColour)
{
    std::vector<FilmRow> rows;
    rows.reserve(static_cast<size_t>(std::max(0, cursor.RecordCount())));
    RecordFields fields;
    int32_t n = 0;
    cursor.MoveFirst();
    while (!cursor.IsEOF())
    {
        for (int i = 0; i < FilmRow::kTextColumns; ++i)
            fields[i] = cursor.Field(i);
        rows.push_back(MakeRow(fields, n, listColour));
        rows.back().key = cursor.KeyAt(n);
        ++n;
        cursor.MoveNext();
    }
    return rows;
}

std::vector<FilmRow> ReadRows(Database *database, RecordCursor &cursor, uint32_t listColour)
{
    // MakeRow takes the fields of both readers, so the two arrays must have the same length.
    static_assert(FilmList::kFields == FilmRow::kTextColumns);
    if (database)
    {
        std::vector<FilmRow> rows;
        rows.reserve(static_cast<size_t>(std::max(0, cursor.RecordCount())));
        int32_t n = 0;
        const Status walked =
            FilmList::Walk(*database, [&](int64_t key, const FilmList::Fields &fields) {
                rows.push_back(MakeRow(fields, n++, listColour));
                rows.back().key = key;
            });
        // The cursor's record numbers are its key order; the walk must have seen the same films.
        if (walked && n == cursor.RecordCount())
        {
            // Left past the last record, as the cursor walk leaves it.
            cursor.MoveLast();
            cursor.MoveNext();
            return rows;
        }
    }
    // Rows of a failed or differing walk are dropped, and the cursor starts again from the first
    // record.
    return ReadRows(cursor, listColour);
}

Status ReadRow(Database &database, int64_t key, int32_t recNo, uint32_t listColour, FilmRow &row,
               bool &found)
{
    FilmList::Fields fields;
    const Status read = FilmList::ReadOne(database, key, fields, found);
    // `row` stays as it was unless the read worked and found the film, so callers need both
    // answers.
    if (read && found)
    {
        row = MakeRow(fields, recNo, listColour);
        row.key = key;
    }
    return read;
}

} // namespace FilmRowBuilder
