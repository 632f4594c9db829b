#pragma once

#include <QStringView>

// The items of a list field of the catalogue (several genres, countries or
// discs in one text): the parts between commas, and between semicolons where
// the field takes them too, each trimmed; empty parts are no items.
namespace ListItems
{

template <typename Item> void ForEach(QStringView text, bool semicolons, Item &&item)
{
    qsizetype start = 0;
    const auto give = [&](qsizetype end) {
        const QStringView part = text.sliced(start, end - start).trimmed();
        if (!part.isEmpty())
            item(part);
    };
    for (qsizetype i = 0; i < text.size(); ++i)
    {
        const QChar c = text[i];
        if (c == QLatin1Char(',') || (semicolons && c == QLatin1Char(';')))
        {
            give(i);
            start = i + 1;
        }
    }
    give(text.size());
}

} // namespace ListItems
