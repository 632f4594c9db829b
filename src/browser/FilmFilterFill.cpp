#include "browser/FilmFilter.h"

#include "storage/Database.h"
#include "storage/FilmList.h"
#include "storage/RecordCursor.h"

#include <QByteArray>
#include <QSet>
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
        QStringList columns;
        std::array<int, kBoxCount> boxColumn;
        boxColumn.fill(-1);
        for (int b = 0; b < kBoxCount; ++b)
        {
            const int field = Boxes()[size_t(b)].field;
            if (field < 0 || field >= FilmList::kFields)
                continue;
            boxColumn[size_t(b)] = int(columns.size());
            columns << FilmColumnName(field);
        }
        // A box's text met before adds nothing to it, and catalogues repeat
        // most of theirs: such a text is known by its bytes, no string is made.
        // The new ones are split and sorted after the walk, box by box.
        std::array<QSet<QByteArray>, kBoxCount> met;
        std::array<QVariantList, kBoxCount> fresh;
        const Status walked = FilmList::WalkRows(*database, columns, [&](const FilmList::RowValues &row) {
            for (int b = 0; b < kBoxCount; ++b)
            {
                const int column = boxColumn[size_t(b)];
                if (column < 0)
                    continue;
                if (row.IsNull(column))
                    continue; // like an empty text, it gives no entry
                const bool text = row.IsText(column);
                // Another kind of value is known by the bytes of its text.
                const QString other = text ? QString() : row.Value(column).toString();
                const QByteArray otherBytes = text ? QByteArray() : other.toUtf8();
                const QByteArrayView bytes = text ? row.Utf8(column) : QByteArrayView(otherBytes);
                QSet<QByteArray> &seen = met[size_t(b)];
                if (seen.contains(QByteArray::fromRawData(bytes.data(), bytes.size())))
                    continue;
                seen.insert(bytes.toByteArray());
                fresh[size_t(b)].append(text ? QString::fromUtf8(bytes) : other);
            }
        });
        if (walked)
        {
            cursor.MoveLast();
            cursor.MoveNext();
            return BoxesFiller(fpsAsShown).AddAndSort(fresh, locale);
        }
    }
    return FillBoxes(cursor, locale, fpsAsShown);
}

} // namespace FilmFilter
