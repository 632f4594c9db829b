/*
 * Feeds every catalogue record to a BoxesFiller and returns the sorted entries, by one of two
 * routes. With a database it walks just the columns the boxes need; without one, or when that walk
 * fails, it steps the cursor through all records. Both routes end by leaving the cursor behind the
 * last record.
 */
#include "browser/FilmFilter.h"

#include "storage/Database.h"
#include "storage/FilmList.h"
#include "storage/RecordCursor.h"

#include <array>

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
        // Only the columns the boxes are filled from, read from the list's
        // covering index: no cast, title or file name texts are made.
        static const char *const kNames[FilmList::kFields] = {
            "MovieName", "Label", "Janr",    "Year", "Country", "Company",  "Regisser", "Role", "Time",
            "Resolution", "AudioFormat", "FPS", "FileLen", "CDN", "Video", "FileName", "User"};
        QStringList columns;
        // Maps a field number to its position among the requested columns, -1 for a field not
        // requested. Genre, the first box, is field 2, so slot[2] is 0 and "Janr" is the first
        // column read.
        std::array<int, FilmList::kFields> slot;
        slot.fill(-1);
        for (const BoxSpec &box : Boxes())
        {
            // Skips the box without a field and any field already requested.
            if (box.field < 0 || box.field >= FilmList::kFields || slot[size_t(box.field)] >= 0)
                continue;
            slot[size_t(box.field)] = int(columns.size());
            columns << QLatin1String(kNames[box.field]);
        }
        // This filler belongs to the walk alone. If the walk fails partway, its entries are
        // dropped and the cursor route starts with an empty one.
        BoxesFiller filler(fpsAsShown);
        const bool walked =
            FilmList::WalkColumns(*database, columns, [&](int64_t, const QVariantList &values) {
                filler.AddRecord([&](int number) {
                    const int at = number >= 0 && number < FilmList::kFields ? slot[size_t(number)] : -1;
                    return at >= 0 ? values[at] : QVariant();
                });
            });
        if (walked)
        {
            // Leaves the cursor where the record loop of the other route would have left it.
            cursor.MoveLast();
            cursor.MoveNext();
            return filler.Sorted(locale);
        }
    }
    return FillBoxes(cursor, locale, fpsAsShown);
}

} // namespace FilmFilter
