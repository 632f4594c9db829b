/*
 * Moves a film between the catalogue cursor and the editor's texts, in both directions by way of a
 * Film.
 */
#include "editor/FilmFields.h"

#include "storage/FilmStore.h"
#include "storage/RecordCursor.h"

#include <algorithm>

FilmFields LoadFilmFieldsFrom(const RecordCursor &cursor)
{
    const Film film = ReadFilm(cursor, TextFilmColumns());
    return FilmFieldsFrom([&film](const QString &name) { return film.Value(FilmColumnOf(name)); });
}

Status StoreFilmFieldsInto(RecordCursor &cursor, FilmFields &fields)
{
    FilmSchema schema;
    // An unreadable schema does not stop the save; the fixed widths apply instead.
    const bool known = FilmSchema::Read(cursor, schema).IsOk();
    const Film film = FilmToStore(fields, known ? &schema : nullptr);
    return WriteFilm(cursor, film, SavedFilmColumnSet());
}

int32_t RecordNumberOf(const RecordCursor &cursor)
{
    return std::max(cursor.AbsolutePosition(), int32_t(0));
}
