#pragma once

#include "browser/FilmRowBuilder.h"

#include <QStringList>
#include <initializer_list>
#include <utility>
#include <vector>

// Rows made as the list makes them, from a few named fields.
namespace RowFixtures
{

// Field number and text; the other fields stay Null.
using Fields = std::initializer_list<std::pair<int, QVariant>>;

inline FilmRowBuilder::RecordFields Record(Fields fields)
{
    FilmRowBuilder::RecordFields record;
    for (const auto &[field, value] : fields)
        record[static_cast<size_t>(field)] = value;
    return record;
}

inline FilmRow Row(int32_t recNo, Fields fields, uint32_t colour = 0)
{
    return FilmRowBuilder::MakeRow(Record(fields), recNo, colour);
}

// Rows whose cell of `field` holds the given texts, numbered 0, 1, 2, ...
inline std::vector<FilmRow> RowsWith(int field, const QStringList &texts)
{
    std::vector<FilmRow> rows;
    for (int i = 0; i < texts.size(); ++i)
        rows.push_back(Row(i, {{0, QStringLiteral("film %1").arg(i)}, {field, texts[i]}}));
    return rows;
}

// The cells of `column` in row order.
inline QStringList Column(const std::vector<FilmRow> &rows, int column)
{
    QStringList cells;
    for (const FilmRow &row : rows)
        cells << row.Cell(column);
    return cells;
}

} // namespace RowFixtures
