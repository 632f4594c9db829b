/*
 * Builds the sorted people list and searches it by name. ReadActerEntries numbers the records from
 * 1 in key order, and Rebuild then sorts the entries by name, so a row and a record position are
 * different numbers and recPos is the way back to the record. Beside the entries the model keeps
 * their lower-cased names, row for row, and the searches compare against these. The remaining
 * functions prepare name text for the film search and the name box.
 */
#include "people/ActerList.h"

#include "platform/Sqlite.h"
#include "storage/Database.h"

#include "platform/MainMod.h"
#include "storage/RecordCursor.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <algorithm>
#include <numeric>

namespace
{

// Blanks only, as the name rules trim.
QString TrimBlanks(const QString &text)
{
    // Tabs and line breaks stay. Text made of blanks alone ends with from equal to to and gives an
    // empty string.
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && text.at(to - 1) == QLatin1Char(' '))
        --to;
    return (from == 0 && to == text.size()) ? text : text.mid(from, to - from);
}

} // namespace

ActerListModel::ActerListModel(QObject *parent) : QAbstractTableModel(parent)
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

ActerListModel::~ActerListModel() = default;

int ActerListModel::rowCount(const QModelIndex &parent) const
{
    // A table's cells have no children, so a valid parent has no rows; columnCount follows the
    // same rule.
    return parent.isValid() ? 0 : Count();
}

int ActerListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant ActerListModel::data(const QModelIndex &index, int role) const
{
    // Roles other than display and rows past the end give an empty value.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= Count())
        return {};
    const ActerEntry &entry = Entry(index.row());
    return index.column() == 0 ? QVariant(entry.name) : QVariant(QString::number(entry.recPos));
}

void ActerListModel::Rebuild(std::vector<ActerEntry> entries)
{
    // Keys of the lower-cased names: not every collation backend can ignore case.
    std::vector<QString> lower;
    lower.reserve(entries.size());
    // Each key is made once per name, so the sort compares finished keys instead of collating the
    // names at every comparison.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(entries.size());
    for (const ActerEntry &entry : entries)
    {
        lower.push_back(entry.name.toLower());
        keys.push_back(m_collator.sortKey(lower.back()));
    }
    // Sorting indexes rather than entries leaves keys, names and entries lined up while the order
    // is worked out. For "bob", "Anna", "anna" the order becomes 1, 2, 0; the stable sort keeps
    // the two equal names in record order.
    std::vector<size_t> order(entries.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&keys](size_t a, size_t b) { return keys[a].compare(keys[b]) < 0; });
    // The slow work is done by now, so the views are in reset just while the rows are exchanged.
    // Both vectors are filled in the same loop, which keeps LowerName(row) and Entry(row) on the
    // same person.
    beginResetModel();
    m_entries.clear();
    m_entries.reserve(entries.size());
    m_lower.clear();
    m_lower.reserve(entries.size());
    for (size_t i : order)
    {
        // The order holds each index once, so no string is moved from twice.
        m_lower.push_back(std::move(lower[i]));
        m_entries.push_back(std::move(entries[i]));
    }
    endResetModel();
}

int ActerListModel::RowOfPosition(int32_t recPos) const
{
    // Rows are sorted by name, not by position, so the search has to go through them one by one.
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
    // A negative count cast to size_t would ask for an enormous reservation.
    entries.reserve(static_cast<size_t>(std::max(0, people.RecordCount())));
    const int nameField = people.FieldOrdinal(QStringLiteral("Name"));
    int32_t count = 0;
    people.MoveFirst();
    while (!people.IsEOF())
    {
        ++count;
        const QVariant value = people.Field(nameField);
        // A Null name becomes "" and still takes its position, so the later numbers stay in step
        // with the cursor.
        QString name = value.isValid() ? value.toString() : QString();
        // The comparison must come before the name is moved into the entry. Among equal names the
        // last one sets lastPos.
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
    // Without a database or connection, the cursor walk at the end does the work.
    SqliteConnection *connection = database ? database->Connection() : nullptr;
    if (connection)
    {
        // The names alone, in key order (the cursor's record order): no
        // biography or photo is read.
        auto names = connection->Prepare("SELECT Name FROM Acter ORDER BY \"key\"");
        if (names)
        {
            std::vector<ActerEntry> entries;
            entries.reserve(static_cast<size_t>(std::max(0, people.RecordCount())));
            int32_t count = 0;
            // The match is held in a local, so a query that is given up leaves lastPos untouched
            // for the cursor walk.
            int32_t found = lastPos;
            SqliteStep step;
            while ((step = names->Step()) == SqliteStep::Row)
            {
                ++count;
                QString name = names->ColumnText(0);
                if (name == currentName)
                    found = count;
                entries.push_back({std::move(name), count});
            }
            // Both tests are needed: a step that ends in anything but Done has not delivered all
            // names, and a count other than the cursor's would make the positions point at the
            // wrong records.
            if (step == SqliteStep::Done && count == people.RecordCount())
            {
                lastPos = found;
                // Moving past the last record leaves the cursor at end of file, just as the walk
                // does.
                people.MoveLast();
                people.MoveNext();
                return entries;
            }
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
        // CutFirstWord takes the word off rest, so each pass goes on with what is left.
        QString word = CutFirstWord(rest);
        for (QChar &c : word)
        {
            // Digits, hyphens, dots and apostrophes all lie below "A": the word "Jean-Luc" becomes
            // "Jean Luc", and "J." becomes "J" once trimmed.
            if (c.unicode() < u'A')
                c = QLatin1Char(' ');
        }
        word = TrimBlanks(word);
        // A word such as "007" comes out empty, and the words after it are not offered either.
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
    while (!rest.isEmpty())
    {
        const QString word = CutFirstWord(rest);
        // An empty word is dropped because every name contains it.
        if (!word.isEmpty())
            words.push_back(word.toLower());
    }
    std::vector<int> rows;
    // With no words the test below would hold for every row, so a blank name returns no rows
    // instead.
    if (words.isEmpty())
        return rows;
    for (int row = 0; row < list.Count(); ++row)
    {
        // The words may stand in any order and inside longer ones: "ann lee" finds "Lee, Joanna".
        const QString &entry = list.LowerName(row);
        const bool all = std::all_of(words.cbegin(), words.cend(),
                                     [&entry](const QString &w) { return entry.contains(w); });
        if (all)
            rows.push_back(row);
    }
    return rows;
}

int FirstRowContaining(const ActerListModel &list, const QString &needle)
{
    // The needle is lower-cased to match LowerName, which is what makes the search ignore case.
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
    // Going backwards makes the first hit the last row. An empty needle gives the last row, and an
    // empty list gives -1.
    for (int row = list.Count() - 1; row >= 0; --row)
    {
        if (list.LowerName(row).contains(lower))
            return row;
    }
    return -1;
}
