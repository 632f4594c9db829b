/*
 * Builds, sorts and searches the list of people's names. ReadActerEntries pairs each name with its
 * record position, counted from 1, and Rebuild sorts the pairs by lower-cased name, keeping the
 * lower-cased copies in the same order as the entries. Rows therefore follow the sort while
 * positions follow the records, and RowOfPosition leads from one to the other. The searches
 * lower-case what they look for and compare it with the list's LowerName. Making sort keys is the
 * only work that may be spread over threads together with lower-casing; the sort itself runs on
 * the calling thread.
 */
#include "people/ActerList.h"

#include "storage/ActerNames.h"
#include "storage/CatalogSchema.h"

#include "platform/MainMod.h"
#include "storage/RecordCursor.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QThread>
#include <algorithm>
#include <future>
#include <numeric>
#include <optional>

namespace
{

// Blanks only, as the name rules trim.
QString TrimBlanks(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && text.at(to - 1) == QLatin1Char(' '))
        --to;
    // A text of blanks only ends with from equal to to, which gives an empty string.
    return (from == 0 && to == text.size()) ? text : text.mid(from, to - from);
}

// A name the code point order cannot sort as the C collation's keys do: a
// surrogate (the keys hold code points, not UTF-16 units) or a NUL (a wide
// string key ends there).
bool NeedsSortKey(const QString &name)
{
    for (const QChar c : name)
    {
        if (c.unicode() == 0 || c.isSurrogate())
            return true;
    }
    return false;
}

} // namespace

QString LowerActerName(const QString &name, bool *simple)
{
    // ASCII and the basic Cyrillic block lower-case by a fixed offset; a name
    // with any other character is left to toLower.
    if (simple)
        *simple = false;
    const auto *units = reinterpret_cast<const char16_t *>(name.constData());
    const qsizetype size = name.size();
    // Index of the first capital, -1 while none is seen. Nothing before it needs changing, and a
    // name without capitals is returned without a copy.
    qsizetype first = -1;
    for (qsizetype i = 0; i < size; ++i)
    {
        const char16_t c = units[i];
        // NUL is kept out of the quick path, so a name holding one leaves simple false and Rebuild
        // goes on to ask NeedsSortKey.
        if (c < 0x80 && c != 0)
        {
            if (first < 0 && c >= u'A' && c <= u'Z')
                first = i;
        }
        else if (c >= 0x400 && c < 0x460)
        {
            if (first < 0 && c < 0x430)
                first = i;
        }
        else
            return name.toLower();
    }
    if (simple)
        *simple = true;
    if (first < 0)
        return name;
    QString lower = name;
    // The non-const data() detaches the copy, so writing through out leaves name untouched.
    char16_t *out = reinterpret_cast<char16_t *>(lower.data());
    for (qsizetype i = first; i < size; ++i)
    {
        const char16_t c = out[i];
        if (c >= u'A' && c <= u'Z')
            out[i] = char16_t(c + 0x20);
        else if (c >= 0x410 && c < 0x430) // А-Я
            out[i] = char16_t(c + 0x20);
        else if (c >= 0x400 && c < 0x410) // Ѐ-Џ, Ё among them
            out[i] = char16_t(c + 0x50);
    }
    return lower;
}

ActerListModel::ActerListModel(QObject *parent, const QLocale &collation)
    : QAbstractTableModel(parent), m_collator(collation),
      m_codePointOrder(collation.language() == QLocale::C)
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

ActerListModel::~ActerListModel() = default;

int ActerListModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gives 0.
    return parent.isValid() ? 0 : Count();
}

int ActerListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant ActerListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= Count())
        return {};
    const ActerEntry &entry = Entry(index.row());
    return index.column() == 0 ? QVariant(entry.name) : QVariant(QString::number(entry.recPos));
}

// Lower-casing, key making and sorting work on local data, and the model is changed only between
// beginResetModel and endResetModel. Views keep the old rows until the new order is complete.
void ActerListModel::Rebuild(std::vector<ActerEntry> entries)
{
    const size_t count = entries.size();
    std::vector<QString> lower(count);
    // Keys of the lower-cased names (not every collation backend can ignore
    // case); the C collation needs none while no name needs one.
    std::vector<std::optional<QCollatorSortKey>> keys;
    bool plain = m_codePointOrder;
    const auto lowerRun = [&entries, &lower](size_t from, size_t to) {
        bool simpleRun = true;
        for (size_t i = from; i < to; ++i)
        {
            bool simple = false;
            lower[i] = LowerActerName(entries[i].name, &simple);
            // The simple flag saves a second scan of the name. A name such as "Zoë" is not simple,
            // but it holds neither a surrogate nor a NUL, so it still allows the plain compare.
            simpleRun = simpleRun && (simple || !NeedsSortKey(lower[i]));
        }
        return simpleRun;
    };
    const auto keyRun = [&lower, &keys](const QCollator &collator, size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            keys[i].emplace(collator.sortKey(lower[i]));
    };
    if (m_codePointOrder)
    {
        // Lower-casing alone is too quick to gain from threads.
        plain = lowerRun(0, count);
        if (!plain)
        {
            // Sized before the threads start: each run then fills only its own elements and the
            // vector never moves under them.
            keys.resize(count);
            ForRuns(count, [&](size_t part, size_t from, size_t to) {
                keyRun(part == 0 ? m_collator : ThreadCollator(), from, to);
            });
        }
    }
    else
    {
        keys.resize(count);
        ForRuns(count, [&](size_t part, size_t from, size_t to) {
            // The result is not needed here, since this branch makes keys for all names.
            // Lower-casing must come first, as the keys are made from lower.
            lowerRun(from, to);
            keyRun(part == 0 ? m_collator : ThreadCollator(), from, to);
        });
    }
    // Indices are sorted instead of entries, so that lower, keys and entries stay aligned during
    // the sort. Being stable, it keeps equal names in the order they arrived.
    std::vector<size_t> order(count);
    std::iota(order.begin(), order.end(), size_t(0));
    if (plain)
    {
        // The C collation orders by code point, and so does a compare of
        // UTF-16 units when no surrogate is in play.
        std::stable_sort(order.begin(), order.end(), [&lower](size_t a, size_t b) {
            return QStringView(lower[a]).compare(QStringView(lower[b])) < 0;
        });
    }
    else
    {
        std::stable_sort(order.begin(), order.end(),
                         [&keys](size_t a, size_t b) { return keys[a]->compare(*keys[b]) < 0; });
    }
    beginResetModel();
    m_entries.clear();
    m_entries.reserve(count);
    m_lower.clear();
    m_lower.reserve(count);
    // order holds each index once, so moving out of lower and entries takes every element exactly
    // once.
    for (size_t i : order)
    {
        m_lower.push_back(std::move(lower[i]));
        m_entries.push_back(std::move(entries[i]));
    }
    endResetModel();
}

QCollator ActerListModel::ThreadCollator() const
{
    // A collator's backend is not made to be shared between threads.
    QCollator collator(m_collator.locale());
    collator.setCaseSensitivity(m_collator.caseSensitivity());
    return collator;
}

void ActerListModel::ForRuns(size_t count, const std::function<void(size_t, size_t, size_t)> &work)
{
    // A long list is shared out in runs to a few threads, as many as this
    // process may run at once; run 0 is this thread's.
    constexpr size_t kPerThread = 2048;
    // With 10001 names and 8 processors, 10001 / 2048 allows 4 threads, if kKeyThreads does too.
    // Fewer than 4096 names stay on this thread, and the lower bound of 1 keeps the division below
    // valid for an empty list.
    const size_t threads = std::clamp<size_t>(
        std::min<size_t>(size_t(std::max(1, QThread::idealThreadCount())), count / kPerThread), 1,
        kKeyThreads);
    // Rounded up so that the runs cover the whole list: 10001 names on 4 threads make three runs
    // of 2501 and a last one of 2498.
    const size_t run = (count + threads - 1) / threads;
    std::vector<std::future<void>> others;
    for (size_t part = 1; part < threads; ++part)
    {
        others.push_back(std::async(std::launch::async, [&work, part, run, count] {
            work(part, std::min(count, part * run), std::min(count, (part + 1) * run));
        }));
    }
    work(0, 0, std::min(count, run));
    // The threads use work and the caller's vectors by reference, so all must finish before
    // returning. get() also passes on an exception thrown in a run.
    for (std::future<void> &other : others)
        other.get();
}

int ActerListModel::RowOfPosition(int32_t recPos) const
{
    // Rows are sorted by name, not position, so each has to be looked at.
    for (int row = 0; row < Count(); ++row)
    {
        if (Entry(row).recPos == recPos)
            return row;
    }
    return -1;
}

std::vector<ActerEntry> ReadActerEntries(RecordCursor &people, const QString &currentName,
                                         int32_t &lastPos)
{
    std::vector<ActerEntry> entries;
    entries.reserve(static_cast<size_t>(std::max(0, people.RecordCount())));
    const int nameField = people.FieldOrdinal(ActerColumns()[0]);
    int32_t count = 0;
    people.MoveFirst();
    while (!people.IsEOF())
    {
        ++count;
        const QVariant value = people.Field(nameField);
        QString name = value.isValid() ? value.toString() : QString();
        // lastPos changes only on an exact match, and the last of several equal names wins.
        // Without a match the caller's value stays.
        if (name == currentName)
            lastPos = count;
        entries.push_back({std::move(name), count});
        people.MoveNext();
    }
    return entries;
}

std::vector<ActerEntry> ReadActerEntries(Database *database, RecordCursor &people,
                                         const QString &currentName, int32_t &lastPos)
{
    if (database)
    {
        std::vector<ActerEntry> entries;
        entries.reserve(static_cast<size_t>(std::max(0, people.RecordCount())));
        int32_t count = 0;
        // The match is kept apart until the walk is accepted, so a rejected walk leaves lastPos as
        // it was for the cursor reading below.
        int32_t found = lastPos;
        const Status walked = WalkActerNames(*database, [&](QString &&name) {
            ++count;
            if (name == currentName)
                found = count;
            entries.push_back({std::move(name), count});
        });
        // The cursor's record positions are its key order; the walk must have seen the same cards.
        if (walked && count == people.RecordCount())
        {
            lastPos = found;
            // Moves past the last record, where reading through the cursor would also have left
            // it.
            people.MoveLast();
            people.MoveNext();
            return entries;
        }
    }
    return ReadActerEntries(people, currentName, lastPos);
}

QString ActerFieldText(const RecordCursor &people, const QString &field)
{
    const QVariant value = people.Field(field);
    return value.isValid() ? value.toString() : QString();
}

QStringList ActerWordList(const QString &name)
{
    QStringList words;
    QString rest = TrimBlanks(name);
    while (true)
    {
        QString word = CutFirstWord(rest);
        for (QChar &c : word)
        {
            // Digits, hyphens, apostrophes and full stops all sort below 'A'. At the ends of a
            // word they vanish with the trim below; inside it they leave a blank, so "O'Neil"
            // becomes "O Neil" as one entry.
            if (c.unicode() < u'A')
                c = QLatin1Char(' ');
        }
        word = TrimBlanks(word);
        // The list ends at the first word with nothing left, whether the text ran out or the word
        // held only such characters.
        if (word.isEmpty())
            break;
        words.push_back(word);
    }
    return words;
}

QString TidyActerName(const QString &name)
{
    QString text = name;
    return TidyList(text, QStringLiteral("\r\n"));
}

std::vector<int> SimilarNameRows(const ActerListModel &list, const QString &name)
{
    QStringList words;
    QString rest = name;
    // Ends only when rest is empty, so it relies on CutFirstWord shortening rest at each call.
    while (!rest.isEmpty())
    {
        const QString word = CutFirstWord(rest);
        if (!word.isEmpty())
            words.push_back(word.toLower());
    }
    std::vector<int> rows;
    // all_of is true for an empty range, so without this return a name without words would match
    // every row.
    if (words.isEmpty())
        return rows;
    for (int row = 0; row < list.Count(); ++row)
    {
        const QString &entry = list.LowerName(row);
        // Words match anywhere in the entry and in any order: "smith ann" finds "joanna smith".
        const bool all = std::all_of(words.cbegin(), words.cend(),
                                     [&entry](const QString &w) { return entry.contains(w); });
        if (all)
            rows.push_back(row);
    }
    return rows;
}

int FirstRowContaining(const ActerListModel &list, const QString &needle)
{
    // An empty needle is contained in every name, so it gives row 0, or -1 for an empty list.
    const QString lower = needle.toLower();
    for (int row = 0; row < list.Count(); ++row)
    {
        if (list.LowerName(row).contains(lower))
            return row;
    }
    return -1;
}

int LastRowContaining(const ActerListModel &list, const QString &needle)
{
    const QString lower = needle.toLower();
    for (int row = list.Count() - 1; row >= 0; --row)
    {
        if (list.LowerName(row).contains(lower))
            return row;
    }
    return -1;
}
