#pragma once

#include "platform/MainMod.h" // CutFirstWord

#include <QAbstractTableModel>
#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class Database;
class RecordCursor;

// One entry of the people list: the name as stored and the record's 1-based
// position in the people cursor's key order.
struct ActerEntry
{
    QString name;
    int32_t recPos = 0;
};

// The people list LVActer: two columns, the name and the record position,
// kept sorted by name in the system's collation, letter case ignored; equal
// names keep their record order.
class ActerListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // `collation` names the collation's locale (the system's by default).
    explicit ActerListModel(QObject *parent = nullptr, const QLocale &collation = QLocale());
    ~ActerListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Replaces every entry and sorts them (one reset).
    void Rebuild(std::vector<ActerEntry> entries);
    int Count() const { return static_cast<int>(m_entries.size()); }
    const ActerEntry &Entry(int row) const { return m_entries[static_cast<size_t>(row)]; }
    // The name lower-cased, for the case-blind searches.
    const QString &LowerName(int row) const { return m_lower[static_cast<size_t>(row)]; }
    // Row holding record position `recPos`; -1 when none does.
    int RowOfPosition(int32_t recPos) const;

    // At most this many threads make the keys of a long list.
    static constexpr size_t kKeyThreads = 4;

private:
    QCollator ThreadCollator() const;
    // Calls work(part, from, to) for runs of [0, count) that cover it, each on
    // a thread of its own.
    static void ForRuns(size_t count, const std::function<void(size_t, size_t, size_t)> &work);

    std::vector<ActerEntry> m_entries;
    std::vector<QString> m_lower;
    QCollator m_collator;
    // The C collation orders by code point (the keys of both backends are the
    // code points themselves).
    bool m_codePointOrder = false;
};

// The name lower-cased as QString::toLower does it, quicker for the names of
// ASCII and basic Cyrillic letters; `simple` tells whether every character
// was one of those (NUL aside).
QString LowerActerName(const QString &name, bool *simple = nullptr);

// Walks the cursor from its first record to its end and returns one entry
// per record in key order. `lastPos` becomes the position of the last record
// whose name equals `currentName` exactly (left as it was when none does).
// The cursor is left at end of file.
std::vector<ActerEntry> ReadActerEntries(RecordCursor &people, const QString &currentName,
                                         int32_t &lastPos);

// The same entries read by the names alone when the register's database is at
// hand (the cursor walk otherwise, or when the two disagree).
std::vector<ActerEntry> ReadActerEntries(Database *database, RecordCursor &people,
                                         const QString &currentName, int32_t &lastPos);

// The text of a field of the current record; "" for Null or a missing field.
QString ActerFieldText(const RecordCursor &people, const QString &field);

// The words of a name offered for the film search: each word with every
// character below "A" made a blank and trimmed; the first word left empty
// ends the list.
QStringList ActerWordList(const QString &name);

// The name as the name box keeps it on leaving: line breaks become ", ",
// trailing separators go, blanks trimmed.
QString TidyActerName(const QString &name);

// Rows (list order) whose lower-cased name holds every word of `name`
// lower-cased; the last of them is the one left selected.
std::vector<int> SimilarNameRows(const ActerListModel &list, const QString &name);

// First row whose name contains `needle` in any letter case (an empty needle
// matches the first row); -1 when none.
int FirstRowContaining(const ActerListModel &list, const QString &needle);
// Last row whose name contains `needle` in any letter case; -1 when none.
int LastRowContaining(const ActerListModel &list, const QString &needle);
