#include "editor/FilmFields.h"

#include "storage/FilmStore.h"
#include "storage/RecordCursor.h"

FilmFields LoadFilmFieldsFrom(const RecordCursor &cursor)
{
    const Film film = ReadFilm(cursor, TextFilmColumns());
    return FilmFieldsFrom([&film](const QString &name) { return film.Value(FilmColumnOf(name)); });
}

bool StoreFilmFieldsInto(RecordCursor &cursor, FilmFields &fields)
{
    FilmSchema schema;
    const bool known = FilmSchema::Read(cursor, schema).IsOk();
    const Film film = FilmToStore(fields, known ? &schema : nullptr);
    return WriteFilm(cursor, film, SavedFilmColumnSet()).IsOk();
}

int32_t RecordNumberOf(RecordCursor &cursor)
{
    if (cursor.IsEOF() || cursor.IsBOF())
        return 0;
    const int keyField = cursor.FieldOrdinal(FilmColumnName(FilmColumn::Key));
    const qint64 key = cursor.Field(keyField).toLongLong();
    const auto keyAt = [&cursor, keyField](int32_t n) {
        cursor.MoveFirst();
        cursor.Move(n);
        return cursor.Field(keyField).toLongLong();
    };
    // Keys grow with the record number, so the record is found by halving.
    int32_t low = 0;
    int32_t high = cursor.RecordCount() - 1;
    int32_t found = 0;
    while (low <= high)
    {
        const int32_t mid = low + (high - low) / 2;
        const qint64 k = keyAt(mid);
        if (k == key)
        {
            found = mid;
            break;
        }
        if (k < key)
            low = mid + 1;
        else
            high = mid - 1;
    }
    keyAt(found);
    return found;
}
