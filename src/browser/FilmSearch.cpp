#include "browser/FilmSearch.h"

#include <QVarLengthArray>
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

namespace
{

// Code units whose upper case is not the one-to-one mapping (ß gives "SS"), and
// everything from U+1E00 on (Greek extended, ligatures, surrogates), where the
// whole text goes through the full rules instead.
bool NeedsFullUpper(char16_t c)
{
    return c >= 0x1E00 || c == 0x00DF || c == 0x0149 || c == 0x01F0 || c == 0x0390 || c == 0x03B0 ||
           c == 0x0587;
}

} // namespace

qsizetype UpperIndexOf(QStringView text, const QString &needle)
{
    // Upper-cased code by code into a buffer on the stack: no allocation per row of a
    // long list, and the places are those of the text itself.
    QVarLengthArray<char16_t, 256> upper(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
    {
        const char16_t c = text[i].unicode();
        if (NeedsFullUpper(c))
            return text.toString().toUpper().indexOf(needle);
        upper[i] = static_cast<char16_t>(QChar::toUpper(char32_t(c)));
    }
    return QStringView(upper.data(), upper.size()).indexOf(needle);
}

bool Matches(QStringView text, const QString &needle)
{
    if (text.isEmpty())
        return false;
    return UpperIndexOf(text, needle) >= 0;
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
        const qsizetype at = UpperIndexOf(annotation, needle);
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
