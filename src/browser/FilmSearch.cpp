#include "browser/FilmSearch.h"

#include <algorithm>

namespace FilmSearch
{

int ColumnOf(int itemData, const SubItems &subItems)
{
    switch (itemData)
    {
    case kTitle:
        return 1;
    case kLabel:
        return subItems.label + 1;
    case kDirector:
        return subItems.director + 1;
    case kCast:
        return subItems.role + 1;
    case kGenre:
        return subItems.genre + 1;
    default:
        return 0;
    }
}

QString Needle(const QString &typed)
{
    return typed.toUpper();
}

bool Matches(QStringView text, const QString &needle)
{
    if (text.isEmpty())
        return false;
    // One buffer upper-cased in place: no allocation per row of a long list.
    thread_local QString work;
    work.resize(text.size());
    std::copy(text.begin(), text.end(), work.begin());
    work = std::move(work).toUpper();
    return work.contains(needle);
}

int FindInColumn(const std::vector<FilmRow> &rows, int column, const QString &needle, int after)
{
    if (column < 1 || column > FilmRow::kColumns)
        return -1;
    for (size_t i = static_cast<size_t>(std::max(after + 1, 0)); i < rows.size(); ++i)
    {
        const bool found = column == FilmRow::kColumns ? Matches(rows[i].Cell(column), needle)
                                                       : Matches(rows[i].CellView(column), needle);
        if (found)
            return static_cast<int>(i);
    }
    return -1;
}

int FindInAnnotation(int rowCount, const std::function<QString(int row)> &annotationOf,
                     const QString &needle, int after, int *position)
{
    for (int r = std::max(after + 1, 0); r < rowCount; ++r)
    {
        QString annotation = annotationOf(r);
        if (annotation.isEmpty())
            continue;
        const qsizetype at = std::move(annotation).toUpper().indexOf(needle);
        if (at >= 0)
        {
            if (position)
                *position = static_cast<int>(at) + 1;
            return r;
        }
    }
    return -1;
}

} // namespace FilmSearch
