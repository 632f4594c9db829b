/*
 * Turns the 17 field values of a record into a FilmRow, joining their texts into one string and
 * marking where each column ends.
 */
#include "browser/FilmRowBuilder.h"

#include "platform/MainMod.h"

namespace FilmRowBuilder
{

namespace
{

// The text a field shows; Null and "" are "".
QString FieldText(const QVariant &value, int field)
{
    if (!value.isValid() || value.isNull())
        return {};
    QString text = value.toString();
    if (text.isEmpty())
        return text;
    if (field == kFieldFPS)
        return ToLocaleDecimal(text);
    return text;
}

} // namespace

FilmRow MakeRow(const RecordFields &fields, int32_t recNo, uint32_t listColour)
{
    FilmRow row;
    std::array<QString, FilmRow::kTextColumns> texts;
    qsizetype total = 0;
    for (int i = 0; i < FilmRow::kTextColumns; ++i)
    {
        texts[i] = FieldText(fields[i], i);
        total += texts[i].size();
    }
    // The total length is known from the first pass, so the appends below need no reallocation.
    row.text.reserve(total);
    for (int i = 0; i < FilmRow::kTextColumns; ++i)
    {
        row.text += texts[i];
        // Texts "Ab", "" and "xyz" give ends 2, 2 and 5; an empty column spans nothing.
        row.end[i] = static_cast<uint32_t>(row.text.size());
    }
    if (!texts[kFieldUser].isEmpty())
    {
        // XOR flips fixed bits of the list colour: 0x000000 gives 0x004080, and 0x004080 gives
        // 0x000000.
        row.foreColor = listColour ^ kLentColourXor;
        row.hasForeColor = true;
    }
    row.recNo = recNo;
    return row;
}

} // namespace FilmRowBuilder
