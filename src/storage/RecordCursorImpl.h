#pragma once

#include "storage/RecordCursor.h"
#include "storage/TableSchema.h"

#include <QVariant>
#include <memory>
#include <vector>

struct DatabaseCore;
class SqliteConnection;
class SqliteStatement;

// Field values of a run of consecutive records, read with one range query so a
// walk over the table costs about what one SELECT over it costs. Texts are kept
// as the engine's UTF-8 bytes and become QStrings only when read. Picture
// columns hold their lengths only; their bytes are read on demand.
class RowCache
{
public:
    void Clear() { m_count = 0; }
    bool Has(int32_t index) const { return index >= m_first && index < m_first + m_count; }
    int32_t First() const { return m_first; }
    int32_t Count() const { return m_count; }
    QVariant Value(int32_t index, int column) const;
    Status Fill(SqliteConnection &connection, const TableSchema &schema,
                const std::vector<int64_t> &keys, int32_t first, int32_t count);

private:
    struct Cell
    {
        int type = 0; // SqliteType
        int64_t integer = 0;
        double real = 0;
        qsizetype offset = 0;
        qsizetype length = 0;
    };
    void Store(Cell &cell, const SqliteStatement &row, int column);

    int32_t m_first = 0;
    int32_t m_count = 0;
    size_t m_columns = 0;
    std::vector<Cell> m_cells;
    QByteArray m_text;
};

struct RecordCursor::Impl
{
    std::shared_ptr<DatabaseCore> core;
    TableSchema schema;
    std::vector<int64_t> keys;
    // -1 before the first record, keys.size() after the last.
    int32_t position = -1;
    // After Delete: no current record; `position` is where the next one now stands.
    bool deleted = false;
    int editMode = dbEditNone;
    int64_t editKey = 0;
    std::vector<QVariant> buffer;
    std::vector<bool> changed;
    mutable RowCache cache;
    mutable QString lastError;

    Status Open(const std::shared_ptr<DatabaseCore> &database, const QString &table);
    bool IsOpen() const;
    // Reads the ordered key vector anew; the old one stays when reading fails.
    Status ReadKeys();
    bool HasCurrent() const;
    int32_t Size() const { return int32_t(keys.size()); }
    void MoveTo(int32_t index);
    // Keeps `text` as the last error and gives it back as a failure.
    Status Fail(const QString &text) const;
    // The same for the moves and the value calls, which answer nothing, false
    // or an empty value.
    bool Refuse(const QString &text) const
    {
        lastError = text;
        return false;
    }
    bool ValidOrdinal(int ordinal) const;
    // Makes the current record's values available in the cache.
    Status Load() const;
    QVariant StoredValue(int ordinal) const;
    QByteArray StoredBlob(int ordinal) const;
    int64_t StoredBlobLength(int ordinal) const;
    Status CanWrite() const;
    void StartBuffer(int mode);
    // Whether a save of `ordinals` writes a film's borrower, which its loan follows.
    bool ChangesBorrower(const std::vector<int> &ordinals) const;
    Status SaveBuffer();
    Status DeleteCurrent();
};

// DAO's texts for the conditions a caller can run into.
namespace CursorErrors
{
inline QString NoCurrentRecord()
{
    return QStringLiteral("No current record.");
}
inline QString NotEditing()
{
    return QStringLiteral("Update or CancelUpdate without AddNew or Edit.");
}
inline QString ReadOnly()
{
    return QStringLiteral("Cannot update. Database or object is read-only.");
}
inline QString NotUpdatable()
{
    return QStringLiteral("Field cannot be updated.");
}
inline QString NoSuchField()
{
    return QStringLiteral("Item not found in this collection.");
}
inline QString Closed()
{
    return QStringLiteral("Object invalid or no longer set.");
}
} // namespace CursorErrors
