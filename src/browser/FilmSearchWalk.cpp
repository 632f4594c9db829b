#include "browser/FilmSearch.h"

#include "storage/Database.h"
#include "storage/FilmList.h"
#include "storage/RecordCursor.h"

namespace FilmSearch
{

bool MatchAnnotations(Database &database, const RecordCursor &cursor, const QString &needle,
                      std::vector<TextMatch> *matches)
{
    matches->clear();
    matches->reserve(static_cast<size_t>(std::max(0, cursor.RecordCount())));
    // The annotation alone from the table rows: the pictures after it in each
    // row are never read, and no cursor fills its run of all the texts.
    const Status walked = FilmList::WalkRows(
        database, {FilmColumnName(FilmColumn::Annotation)}, [&](const FilmList::RowValues &row) {
            // As the cursor reads a text field: a blob there counts as Null.
            QString annotation;
            if (row.IsText(0))
                annotation = QString::fromUtf8(row.Utf8(0));
            else if (!row.IsNull(0) && !row.IsBlob(0))
                annotation = row.Value(0).toString();
            TextMatch match;
            if (!annotation.isEmpty())
                match = UpperMatch(annotation, needle);
            matches->push_back(match);
        });
    // Record numbers are the cursor's key order: the walk must have seen the same films.
    return walked && matches->size() == static_cast<size_t>(std::max(0, cursor.RecordCount()));
}

int FirstMatchedRow(int rowCount, const std::function<int32_t(int row)> &recNoOf,
                    const std::vector<TextMatch> &matches, int after, int *position, int *length)
{
    for (int r = std::max(after + 1, 0); r < rowCount; ++r)
    {
        const int32_t recNo = recNoOf(r);
        if (recNo < 0 || static_cast<size_t>(recNo) >= matches.size())
            continue;
        const TextMatch &match = matches[static_cast<size_t>(recNo)];
        if (match.at < 0)
            continue;
        if (position)
            *position = static_cast<int>(match.at) + 1;
        if (length)
            *length = static_cast<int>(match.length);
        return r;
    }
    return -1;
}

} // namespace FilmSearch
