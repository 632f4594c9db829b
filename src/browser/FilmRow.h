#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>

// One row of the film list: the label (column 1) and the sub-items of
// columns 2-17 packed into one string, so a row costs one allocation; column
// 18 is the record number. Small icon, own text colour and selection travel
// with the row when the list is sorted or filtered.
struct FilmRow
{
    static constexpr int kTextColumns = 17; // columns 1-17 hold texts
    static constexpr int kColumns = 18;     // column 18 holds the record number

    QString text;
    // End offset in `text` of columns 1-17; column k spans [end[k-2], end[k-1]).
    std::array<uint32_t, kTextColumns> end{};
    int32_t recNo = 0;
    // The film's key in the catalogue (what notices name it by).
    int64_t key = -1;
    // 0x00BBGGRR; only used when hasForeColor.
    uint32_t foreColor = 0;
    bool hasForeColor = false;
    bool selected = false;
    uint8_t smallIcon = 0;
    // Whether the film's file is here (a FileState; 0 while not known).
    uint8_t fileState = 0;

    // Text of 1-based column `column` (1-18); column 18 is the record number.
    QString Cell(int column) const
    {
        if (column == kColumns)
            return QString::number(recNo);
        return CellView(column).toString();
    }
    // Columns 1-17 without a copy.
    QStringView CellView(int column) const
    {
        if (column < 1 || column > kTextColumns)
            return {};
        const uint32_t from = column == 1 ? 0 : end[column - 2];
        return QStringView(text).mid(from, end[column - 1] - from);
    }
};
