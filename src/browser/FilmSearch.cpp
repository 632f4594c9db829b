#include "browser/FilmSearch.h"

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
    return text.toString().toUpper().contains(needle);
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
        const QString annotation = annotationOf(r);
        if (annotation.isEmpty())
            continue;
        const qsizetype at = annotation.toUpper().indexOf(needle);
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
