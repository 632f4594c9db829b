#include "editor/FilmFields.h"

#include "storage/RecordCursor.h"

FilmFields LoadFilmFieldsFrom(const RecordCursor &cursor)
{
    return FilmFieldsFrom([&cursor](const QString &name) {
        if (cursor.IsEOF() || cursor.IsBOF() || cursor.FieldOrdinal(name) < 0)
            return QVariant();
        return cursor.Field(name);
    });
}

bool StoreFilmFieldsInto(RecordCursor &cursor, FilmFields &fields)
{
    bool ok = true;
    for (const auto &[name, value] : FilmColumnsToStore(fields))
        ok = cursor.SetField(name, value) && ok;
    return ok;
}
