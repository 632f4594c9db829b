#include "browser/FilmFilter.h"

#include "storage/RecordCursor.h"

namespace FilmFilter
{

BoxEntries FillBoxes(RecordCursor &cursor, const QLocale &locale, bool fpsAsShown)
{
    BoxesFiller filler(fpsAsShown);
    const auto field = [&cursor](int number) { return cursor.Field(number); };
    cursor.MoveFirst();
    while (!cursor.IsEOF())
    {
        filler.AddRecord(field);
        cursor.MoveNext();
    }
    return filler.Sorted(locale);
}

} // namespace FilmFilter
