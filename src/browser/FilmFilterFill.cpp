#include "browser/FilmFilter.h"

#include "storage/Database.h"
#include "storage/FilmList.h"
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

BoxEntries FillBoxes(Database *database, RecordCursor &cursor, const QLocale &locale,
                     bool fpsAsShown)
{
    if (database)
    {
        // Every box field is a list column: the picture-free walk has them all.
        BoxesFiller filler(fpsAsShown);
        const bool walked = FilmList::Walk(*database, [&](int64_t, const FilmList::Fields &fields) {
            filler.AddRecord([&fields](int number) {
                return number >= 0 && number < FilmList::kFields ? fields[size_t(number)]
                                                                 : QVariant();
            });
        });
        if (walked)
        {
            cursor.MoveLast();
            cursor.MoveNext();
            return filler.Sorted(locale);
        }
    }
    return FillBoxes(cursor, locale, fpsAsShown);
}

} // namespace FilmFilter
