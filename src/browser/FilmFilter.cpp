/*
 * Gathers the entries offered by ten filter boxes and tests film rows against the texts chosen in
 * them. One box number indexes the specs, fillers, entries and texts alike, in the order of
 * Boxes(). Values enter through AddRecord or AddAndSort, pass AddValue, are split and freed of
 * duplicates in a BoxFiller, and come out ordered by Sorted. The row test is separate from the
 * filling and shares just the box table with it.
 */
#include "browser/FilmFilter.h"

#include "browser/FilmSort.h"
#include "platform/MainMod.h"
#include "storage/ListItems.h"

#include <QSet>
#include <algorithm>
#include <functional>
#include <future>

namespace FilmFilter
{

const std::array<BoxSpec, kBoxCount> &Boxes()
{
    // In the filled boxes the column is the field plus 1. ComboAct has no field and still filters
    // by column 8.
    static const std::array<BoxSpec, kBoxCount> boxes = {{
        {"ComboGenre", 2, Split::SemicolonAndComma, 3},
        {"ComboCountry", 4, Split::SemicolonAndComma, 5},
        {"ComboRes", 6, Split::SemicolonAndComma, 7},
        {"ComboYear", 3, Split::SemicolonAndComma, 4},
        {"ComboAct", -1, Split::None, 8},
        {"ComboFormat", 9, Split::Comma, 10},
        {"ComboAudio", 10, Split::Comma, 11},
        {"ComboFPS", 11, Split::Whole, 12},
        {"ComboNCD", 13, Split::Comma, 14},
        {"ComboVideo", 14, Split::Comma, 15},
    }};
    return boxes;
}

QString CutFirstItem(QString &text)
{
    text = text.trimmed();
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 0)
    {
        QString all = text;
        text.clear();
        return all;
    }
    // The part before the comma is not trimmed at its end: "драма , комедия" returns "драма " and
    // leaves "комедия".
    QString first = text.left(comma);
    text = text.mid(comma + 1).trimmed();
    return first;
}

void BoxFiller::AddItem(QStringView untrimmed)
{
    // "драма , комедия" must not offer "драма " beside "драма".
    const QStringView item = untrimmed.trimmed();
    if (item.isEmpty())
        return;
    // Folded in a buffer of its own: an item met before makes no new string.
    m_scratch.resize(0);
    m_scratch.append(item);
    // Moving the buffer into the call lets Qt fold it in place, and the assignment brings it back
    // for the next item.
    m_scratch = std::move(m_scratch).toCaseFolded();
    if (m_folded.contains(m_scratch))
        return;
    // Both containers grow together: the folded form detects repeats, the entry keeps the spelling
    // to show.
    m_folded.insert(m_scratch);
    m_entries << item.toString();
}

void BoxFiller::Add(const QString &value)
{
    if (m_split == Split::None)
        return;
    // A value met before gives no new entry; catalogues repeat most of theirs.
    if (m_values.contains(value))
        return;
    // Whole values are compared exactly here, so "Драма" and "драма" both get through and meet
    // again in AddItem, where case is ignored.
    m_values.insert(value);
    if (m_split == Split::Whole)
    {
        AddItem(value);
        return;
    }
    // What cutting off one item after another with CutFirstItem gives; the
    // statistics split the same way.
    ListItems::ForEach(value, m_split == Split::SemicolonAndComma,
                       [this](QStringView item) { AddItem(item); });
}

QStringList BoxFiller::Sorted(const QLocale &locale) const
{
    const FilmSort::TextCollation collation(locale);
    // A sort key is computed once per entry, not at each comparison. The number beside it leads
    // back to the entry.
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(static_cast<size_t>(m_entries.size()));
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        keys.emplace_back(collation.Key(m_entries[i]), i);
    // The stable sort leaves entries that the collation holds equal in the order they were found.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
    QStringList sorted;
    sorted.reserve(m_entries.size());
    for (const auto &key : keys)
        sorted << m_entries[key.second];
    return sorted;
}

BoxesFiller::BoxesFiller(bool fpsAsShown) : m_bFpsAsShown(fpsAsShown)
{
    for (const BoxSpec &box : Boxes())
        m_fillers.emplace_back(box.split);
}

void BoxesFiller::AddRecord(const std::function<QVariant(int field)> &field)
{
    for (int b = 0; b < kBoxCount; ++b)
    {
        const BoxSpec &box = Boxes()[static_cast<size_t>(b)];
        if (box.field >= 0)
            AddValue(b, field(box.field));
    }
}

void BoxesFiller::AddValue(int b, const QVariant &value)
{
    const BoxSpec &box = Boxes()[static_cast<size_t>(b)];
    if (box.field < 0)
        return;
    QString text = value.isNull() ? QString() : value.toString();
    // ComboFPS is the one box with Split::Whole, so the split kind serves as the test for it.
    if (m_bFpsAsShown && box.split == Split::Whole && !text.isEmpty())
        text = ToLocaleDecimal(text);
    m_fillers[static_cast<size_t>(b)].Add(text);
}

namespace
{

// Runs `box` for every box; the boxes are independent, and those with much
// work (`items`) are done on threads of their own.
void ForEveryBox(const std::array<qsizetype, kBoxCount> &items, const std::function<void(int)> &box)
{
    // Below this many items a thread costs more than it saves.
    constexpr qsizetype kOwnThread = 2000;
    std::vector<std::future<void>> running;
    for (int b = 0; b < kBoxCount; ++b)
        if (items[static_cast<size_t>(b)] >= kOwnThread)
            running.push_back(std::async(std::launch::async, box, b));
        else
            box(b);
    // Waiting here keeps the caller's locals, which the threads use by reference, alive until the
    // work is done. get() also passes on an exception thrown in a thread.
    for (std::future<void> &done : running)
        done.get();
}

} // namespace

BoxEntries BoxesFiller::Sorted(const QLocale &locale) const
{
    BoxEntries entries;
    std::array<qsizetype, kBoxCount> items;
    for (int b = 0; b < kBoxCount; ++b)
        items[static_cast<size_t>(b)] = m_fillers[static_cast<size_t>(b)].InOrder().size();
    ForEveryBox(items, [&](int b) {
        entries[static_cast<size_t>(b)] = m_fillers[static_cast<size_t>(b)].Sorted(locale);
    });
    return entries;
}

BoxEntries BoxesFiller::AddAndSort(const std::array<QVariantList, kBoxCount> &values,
                                   const QLocale &locale)
{
    BoxEntries entries;
    std::array<qsizetype, kBoxCount> items;
    // Entries already held count as work too, because Sorted orders them together with the new
    // ones.
    for (int b = 0; b < kBoxCount; ++b)
        items[static_cast<size_t>(b)] = values[static_cast<size_t>(b)].size() +
                                        m_fillers[static_cast<size_t>(b)].InOrder().size();
    // Each box touches only its own filler and entries.
    ForEveryBox(items, [&](int b) {
        for (const QVariant &value : values[static_cast<size_t>(b)])
            AddValue(b, value);
        entries[static_cast<size_t>(b)] = m_fillers[static_cast<size_t>(b)].Sorted(locale);
    });
    return entries;
}

bool RowPasses(const FilmRow &row, const BoxTexts &texts)
{
    // The boxes are joined by "and", and an empty one lets the row through. The text may stand
    // anywhere in the cell: "драма" also keeps "Мелодрама".
    for (int b = 0; b < kBoxCount; ++b)
    {
        const QString &text = texts[static_cast<size_t>(b)];
        if (text.isEmpty())
            continue;
        const int column = Boxes()[static_cast<size_t>(b)].column;
        if (!row.CellView(column).toString().toLower().contains(text.toLower()))
            return false;
    }
    return true;
}

std::vector<bool> KeptRows(const std::vector<FilmRow> &rows, const BoxTexts &texts)
{
    BoxTexts lowered;
    // Lowered once for the whole list. RowPasses lowers the texts again, which leaves them as they
    // are.
    for (int b = 0; b < kBoxCount; ++b)
        lowered[static_cast<size_t>(b)] = texts[static_cast<size_t>(b)].toLower();
    std::vector<bool> keep(rows.size(), true);
    for (size_t i = 0; i < rows.size(); ++i)
        keep[i] = RowPasses(rows[i], lowered);
    return keep;
}

} // namespace FilmFilter
