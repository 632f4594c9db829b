/*
 * Does the database work behind a cursor: loads the key list, reads rows into a cache, and writes
 * or deletes records. A read checks the position, fills the cache if the row is not in it, and
 * takes the value from there; a blob's bytes need a query of their own, as the cached cell holds
 * only the length. A write shares one transaction with any loan or disc rows that go with it. Key
 * list, position and cache change only after the commit, so a failed write leaves the cursor where
 * it was.
 */
#include "storage/RecordCursorImpl.h"

#include "platform/Sqlite.h"
#include "storage/DatabaseCore.h"
#include "storage/FilmDiscs.h"
#include "storage/Loans.h"

#include <algorithm>

using namespace CursorErrors;

namespace
{

// Rows read at a time: one after a jump (a record picked by number), a long
// run when the walk goes on from the rows already read.
constexpr int32_t kNearRows = 1;
constexpr int32_t kRunRows = 256;

} // namespace

void RowCache::Store(Cell &cell, const SqliteStatement &row, int column)
{
    const SqliteType type = row.ColumnType(column);
    cell.type = int(type);
    switch (type)
    {
    case SqliteType::Integer:
        cell.integer = row.ColumnInt64(column);
        break;
    case SqliteType::Float:
        cell.real = row.ColumnDouble(column);
        break;
    case SqliteType::Text: {
        const QByteArrayView text = row.ColumnUtf8(column);
        // The cell keeps an offset, not a pointer, because the shared text buffer can move as it
        // grows.
        cell.offset = m_text.size();
        cell.length = text.size();
        m_text.append(text.data(), text.size());
        break;
    }
    default:
        break; // blobs are never read into the cache
    }
}

QVariant RowCache::Value(int32_t index, int column) const
{
    // Cells lie row by row: with rows cached from 100 and 8 columns, row 102, column 3 is cell 2 *
    // 8 + 3 = 19.
    const Cell &cell = m_cells[size_t(index - m_first) * m_columns + size_t(column)];
    switch (SqliteType(cell.type))
    {
    case SqliteType::Integer:
        return QVariant(qlonglong(cell.integer));
    case SqliteType::Float:
        return QVariant(cell.real);
    case SqliteType::Text:
        return QVariant(QString::fromUtf8(m_text.constData() + cell.offset, cell.length));
    default:
        return QVariant();
    }
}

// Replaces the cache with `count` rows (at least 1) from `first`, all within `keys`. Keys and rows
// must both ascend, so that one pass matches them. For keys 3, 5, 8 and rows 3, 6, 8, the cells of
// 5 stay Null and row 6, which the cursor does not hold, is skipped.
Status RowCache::Fill(SqliteConnection &connection, const TableSchema &schema,
                      const std::vector<int64_t> &keys, int32_t first, int32_t count)
{
    // Set again only at the end, so a failure leaves an empty cache and not half-read rows.
    m_count = 0;
    m_columns = schema.columns.size();
    m_cells.assign(size_t(count) * m_columns, Cell());
    m_text.clear();
    SqliteStatement *block = nullptr;
    const Status status = connection.Cached(schema.blockSql, block);
    if (!status)
        return status;
    block->BindInt64(1, keys[size_t(first)]);
    block->BindInt64(2, keys[size_t(first + count - 1)]);
    const int32_t end = first + count;
    int32_t index = first;
    SqliteStep step;
    while ((step = block->Step()) == SqliteStep::Row)
    {
        const int64_t key = block->ColumnInt64(schema.keyOrdinal);
        while (index < end && keys[size_t(index)] < key)
            ++index; // a row another connection removed stays Null
        if (index >= end)
            break;
        if (keys[size_t(index)] != key)
            continue;
        Cell *row = &m_cells[size_t(index - first) * m_columns];
        for (size_t column = 0; column < m_columns; ++column)
            Store(row[column], *block, int(column));
        ++index;
    }
    block->Reset();
    if (step == SqliteStep::Error)
        return Status::Error(connection.ErrorText());
    m_first = first;
    m_count = count;
    return Status::Ok();
}

Status RecordCursor::Impl::Open(const std::shared_ptr<DatabaseCore> &database, const QString &table)
{
    core = database;
    const Status status = schema.Load(*core->connection, table);
    if (!status)
        return status;
    return ReadKeys();
}

Status RecordCursor::Impl::ReadKeys()
{
    SqliteConnection &connection = *core->connection;
    SqliteStatement *all = nullptr;
    const Status status = connection.Cached(schema.keysSql, all);
    if (!status)
        return status;
    // Read into a list of its own, so a failure keeps the keys, cache and position of before.
    std::vector<int64_t> read;
    read.reserve(keys.size());
    SqliteStep step;
    while ((step = all->Step()) == SqliteStep::Row)
        read.push_back(all->ColumnInt64(0));
    all->Reset();
    if (step == SqliteStep::Error)
        return Status::Error(connection.ErrorText());
    keys = std::move(read);
    cache.Clear();
    deleted = false;
    position = keys.empty() ? -1 : 0;
    return Status::Ok();
}

bool RecordCursor::Impl::IsOpen() const
{
    return core && core->IsOpen();
}

bool RecordCursor::Impl::HasCurrent() const
{
    return !deleted && position >= 0 && position < Size();
}

// Drops a pending edit and the deleted mark, so callers work out the index from the old state
// first. Positions -1 and Size() are legal resting places; landing there only notes the error.
void RecordCursor::Impl::MoveTo(int32_t index)
{
    editMode = dbEditNone;
    buffer.clear();
    changed.clear();
    deleted = false;
    position = std::clamp(index, int32_t(-1), Size());
    if (!HasCurrent())
        lastError = NoCurrentRecord();
}

Status RecordCursor::Impl::Fail(const QString &text) const
{
    lastError = text;
    return Status::Error(text);
}

bool RecordCursor::Impl::ValidOrdinal(int ordinal) const
{
    return ordinal >= 0 && ordinal < int(schema.columns.size());
}

// Makes sure the current row is cached. A jump reads one row, a step off either end of the cached
// rows a run. With only row 40 cached, row 41 reads 41 to 296; with rows cached from 300, row 299
// reads 44 to 299, so a walk backwards finds its next rows ready.
Status RecordCursor::Impl::Load() const
{
    if (!IsOpen())
        return Fail(Closed());
    if (!HasCurrent())
        return Fail(NoCurrentRecord());
    if (cache.Has(position))
        return Status::Ok();
    int32_t first = position;
    int32_t count = kNearRows;
    if (cache.Count() > 0 && position == cache.First() + cache.Count())
        count = kRunRows;
    else if (cache.Count() > 0 && position == cache.First() - 1)
    {
        first = std::max(0, position - kRunRows + 1);
        count = position - first + 1;
    }
    // Near the end the run is cut short: row 41 of 50 records reads 41 to 49.
    count = std::min(count, Size() - first);
    const Status filled = cache.Fill(*core->connection, schema, keys, first, count);
    if (!filled)
        return Fail(filled.error);
    return Status::Ok();
}

QVariant RecordCursor::Impl::StoredValue(int ordinal) const
{
    if (schema.columns[size_t(ordinal)].isBlob)
    {
        const QByteArray bytes = StoredBlob(ordinal);
        return bytes.isNull() ? QVariant() : QVariant(bytes);
    }
    return Load() ? cache.Value(position, ordinal) : QVariant();
}

int64_t RecordCursor::Impl::StoredBlobLength(int ordinal) const
{
    return Load() ? cache.Value(position, ordinal).toLongLong() : 0;
}

// Queries the bytes at each call. A Null cell needs no query, and a row removed since it was
// cached gives an empty array without an error.
QByteArray RecordCursor::Impl::StoredBlob(int ordinal) const
{
    if (!Load() || !cache.Value(position, ordinal).isValid())
        return QByteArray();
    SqliteStatement *read = nullptr;
    const Status prepared = core->connection->Cached(schema.blobSql[size_t(ordinal)], read);
    if (!prepared)
        return Refuse(prepared.error), QByteArray();
    read->BindInt64(1, keys[size_t(position)]);
    const SqliteStep step = read->Step();
    QByteArray bytes;
    if (step == SqliteStep::Row && !read->ColumnIsNull(0))
        bytes = read->ColumnBlob(0);
    else if (step == SqliteStep::Error)
        Refuse(core->connection->ErrorText());
    read->Reset();
    return bytes;
}

Status RecordCursor::Impl::CanWrite() const
{
    if (!IsOpen())
        return Fail(Closed());
    if (core->readOnly)
        return Fail(ReadOnly());
    return Status::Ok();
}

void RecordCursor::Impl::StartBuffer(int mode)
{
    editMode = mode;
    buffer.assign(schema.columns.size(), QVariant());
    changed.assign(schema.columns.size(), false);
}

// Tells whether the field was set, not whether its value differs.
bool RecordCursor::Impl::ChangesBorrower(const std::vector<int> &ordinals) const
{
    if (schema.table.compare(QLatin1String("Storage"), Qt::CaseInsensitive) != 0)
        return false;
    const int user = schema.filmOrdinals[FilmColumn::User];
    return user >= 0 && std::find(ordinals.begin(), ordinals.end(), user) != ordinals.end();
}

// Writes only the fields that were set. Failing returns leave the mode and the buffer alone, so
// the caller can correct a value and call Update again.
Status RecordCursor::Impl::SaveBuffer()
{
    std::vector<int> ordinals;
    for (size_t i = 0; i < changed.size(); ++i)
        if (changed[i])
            ordinals.push_back(int(i));
    // An addition goes on even with no field set, as the new row is itself the change.
    if (editMode == dbEditInProgress && ordinals.empty())
    {
        editMode = dbEditNone;
        return Status::Ok();
    }
    SqliteConnection &connection = *core->connection;
    QString text;
    SqliteTransaction transaction(connection);
    Status status = transaction.Begin();
    if (!status)
        return Fail(status.error);
    const bool adding = editMode == dbEditAdd;
    SqliteStatement *save = nullptr;
    status =
        connection.Cached(adding ? schema.InsertSql(ordinals) : schema.UpdateSql(ordinals), save);
    if (!status)
        return Fail(status.error);
    for (size_t i = 0; i < ordinals.size(); ++i)
        if (!save->BindVariant(int(i) + 1, buffer[size_t(ordinals[i])]))
            return Fail(connection.ErrorText());
    // Values take the parameters from 1 in the order of `ordinals`, and the key comes last: for
    // fields 2 and 5 it is parameter 3.
    if (!adding)
        save->BindInt64(int(ordinals.size()) + 1, editKey);
    // SQLite counts the rows an UPDATE matched even when the values stay the same, so 0 changes
    // means the record is gone.
    const SqliteStep step = save->Step();
    if (step != SqliteStep::Done)
        text = connection.ErrorText();
    else if (!adding && connection.Changes() == 0)
        text = QStringLiteral("Record is deleted.");
    // Taken before the loan is brought in line, as an insert there would replace the last row id.
    const int64_t newKey = connection.LastInsertRowId();
    save->Reset();
    if (!text.isEmpty())
        return Fail(text);
    // Runs after the save because it reads the stored field, and before the commit so that film
    // and loan change together.
    if (ChangesBorrower(ordinals) &&
        !(status = FollowBorrowerField(connection, adding ? newKey : editKey)))
        return Fail(status.error);
    if (!(status = transaction.Commit()))
        return Fail(status.error);

    if (adding)
    {
        // With keys 10, 20, 40 and position 2, a new key 30 goes in at 2 and the position becomes
        // 3, still on 40. A cursor past the end stays past the end.
        const auto at = std::lower_bound(keys.begin(), keys.end(), newKey);
        const auto index = int32_t(at - keys.begin());
        keys.insert(at, newKey);
        if (position >= index)
            ++position; // the record current before the addition stays current
    }
    cache.Clear();
    editMode = dbEditNone;
    buffer.clear();
    changed.clear();
    return Status::Ok();
}

Status RecordCursor::Impl::DeleteCurrent()
{
    SqliteConnection &connection = *core->connection;
    QString text;
    SqliteTransaction transaction(connection);
    Status status = transaction.Begin();
    if (!status)
        return Fail(status.error);
    SqliteStatement *remove = nullptr;
    if (!(status = connection.Cached(schema.deleteSql, remove)))
        return Fail(status.error);
    remove->BindInt64(1, keys[size_t(position)]);
    if (remove->Step() != SqliteStep::Done)
        text = connection.ErrorText();
    remove->Reset();
    if (!text.isEmpty())
        return Fail(text);
    // A film's disc row goes with it, or a later file with the same
    // fingerprint would be taken for the deleted film.
    if (schema.table.compare(QLatin1String("Storage"), Qt::CaseInsensitive) == 0 &&
        !(status = ForgetFilmDisc(connection, keys[size_t(position)])))
        return Fail(status.error);
    if (!(status = transaction.Commit()))
        return Fail(status.error);
    // Comes after the last use of the key. The position now names the following record, or equals
    // the count if the last one went, and `deleted` keeps it from being taken as current.
    keys.erase(keys.begin() + position);
    deleted = true;
    cache.Clear();
    return Status::Ok();
}
