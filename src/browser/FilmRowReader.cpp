#include "browser/FilmRowBuilder.h"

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
        ++n;
        cursor.MoveNext();
    }
    return rows;
}

} // namespace FilmRowBuilder
