#include "browser/FilmSearch.h"

#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <vector>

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

constexpr char16_t kFullRules = 0xFFFF;

// The upper case of every code below U+1E00, kFullRules where NeedsFullUpper;
// a look-up per code instead of Qt's per call (the annotation search of a
// million films upper-cases some 10^8 codes).
const std::array<char16_t, 0x1E00> &UpperTable()
{
    static const std::array<char16_t, 0x1E00> table = [] {
        std::array<char16_t, 0x1E00> t{};
        for (char16_t c = 0; c < 0x1E00; ++c)
            t[c] = NeedsFullUpper(c) ? kFullRules : char16_t(QChar::toUpper(char32_t(c)));
        return t;
    }();
    return table;
}

using UpperBuffer = QVarLengthArray<char16_t, 256>;

// Upper-cased code by code into a buffer on the stack: no allocation per row of a
// long list, and the places are those of the text itself. False when a code
// needs the full rules.
bool SimpleUpper(QStringView text, UpperBuffer &upper)
{
    const std::array<char16_t, 0x1E00> &table = UpperTable();
    upper.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
    {
        const char16_t c = text[i].unicode();
        if (c >= table.size() || table[c] == kFullRules)
            return false;
        upper[i] = table[c];
    }
    return true;
}

} // namespace

qsizetype UpperIndexOf(QStringView text, const QString &needle)
{
    UpperBuffer upper;
    if (!SimpleUpper(text, upper))
        return text.toString().toUpper().indexOf(needle);
    return QStringView(upper.data(), upper.size()).indexOf(needle);
}

TextMatch UpperMatch(QStringView text, const QString &needle)
{
    UpperBuffer simple;
    if (SimpleUpper(text, simple))
    {
        const qsizetype at = QStringView(simple.data(), simple.size()).indexOf(needle);
        return at < 0 ? TextMatch{} : TextMatch{at, needle.size()};
    }
    // Upper-case character by character, remembering which character of the text
    // each code unit came from.
    QString upper;
    std::vector<qsizetype> origin;
    for (qsizetype i = 0; i < text.size();)
    {
        const qsizetype n =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        const QString up = text.mid(i, n).toString().toUpper();
        upper += up;
        origin.insert(origin.end(), static_cast<size_t>(up.size()), i);
        i += n;
    }
    origin.push_back(text.size());
    const qsizetype at = upper.indexOf(needle);
    if (at < 0)
        return {};
    if (needle.isEmpty())
        return {origin[static_cast<size_t>(at)], 0};
    // A match that ends inside a grown character takes the whole character.
    size_t end = static_cast<size_t>(at + needle.size());
    const qsizetype last = origin[end - 1];
    while (origin[end] == last)
        ++end;
    const qsizetype start = origin[static_cast<size_t>(at)];
    return {start, origin[end] - start};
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
                     const QString &needle, int after, int *position, int *length)
{
    for (int r = std::max(after + 1, 0); r < rowCount; ++r)
    {
        const QString annotation = annotationOf(r);
        if (annotation.isEmpty())
            continue;
        const TextMatch match = UpperMatch(annotation, needle);
        if (match.at >= 0)
        {
            if (position)
                *position = static_cast<int>(match.at) + 1;
            if (length)
                *length = static_cast<int>(match.length);
            return r;
        }
    }
    return -1;
}

} // namespace FilmSearch
