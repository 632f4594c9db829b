/*
 * Walks a table by an index into a sorted list of keys held in memory, and reads and writes the
 * fields of the record it stands on. The position runs from -1 (before the first) to the record
 * count (past the last). Edit or AddNew opens a buffer that SetField fills and Update saves; until
 * then the file is untouched, and field reads prefer buffered values. After Delete no record is
 * current, and a flag tells the moves that the position already names the record that followed.
 */
#include "storage/RecordCursor.h"

#include "storage/DatabaseCore.h"
#include "storage/RecordCursorImpl.h"

#include <algorithm>

using namespace CursorErrors;

RecordCursor::RecordCursor() : d(std::make_unique<Impl>()) {}

RecordCursor::~RecordCursor() = default;

// Moving away from a record drops a pending edit or addition, as DAO does.
void RecordCursor::MoveFirst()
{
    d->MoveTo(0);
}

void RecordCursor::MoveLast()
{
    d->MoveTo(d->Size() - 1);
}

void RecordCursor::MoveNext()
{
    // With keys 10, 20, 30 and 20 deleted at position 1, position 1 already holds 30, so nothing
    // is added.
    if (d->deleted)
        d->MoveTo(d->position);
    else if (d->keys.empty() || d->position >= d->Size())
        d->Refuse(NoCurrentRecord());
    else
        d->MoveTo(d->position + 1);
}

void RecordCursor::MovePrevious()
{
    if (d->deleted)
        d->MoveTo(d->position - 1);
    else if (d->keys.empty() || d->position < 0)
        d->Refuse(NoCurrentRecord());
    else
        d->MoveTo(d->position - 1);
}

void RecordCursor::Move(int32_t n)
{
    if (d->deleted)
    {
        // The deleted record stood just before `position`.
        if (n == 0)
            d->Refuse(NoCurrentRecord());
        else
            d->MoveTo(n > 0 ? d->position + n - 1 : d->position + n);
        return;
    }
    // Added in 64 bits so that a large n cannot overflow, then held between -1 and the record
    // count: from position 2 of 5 records, Move(10) lands on 5, which is EOF.
    d->MoveTo(int32_t(std::clamp<int64_t>(int64_t(d->position) + n, -1, d->Size())));
}

bool RecordCursor::IsEOF() const
{
    // Right after a deletion neither end is reported, though no record is current; once the last
    // key is gone, both are.
    return d->keys.empty() || (!d->deleted && d->position >= d->Size());
}

bool RecordCursor::IsBOF() const
{
    return d->keys.empty() || (!d->deleted && d->position < 0);
}

int32_t RecordCursor::RecordCount() const
{
    return d->Size();
}

int64_t RecordCursor::KeyAt(int32_t index) const
{
    return index >= 0 && index < d->Size() ? d->keys[size_t(index)] : -1;
}

int64_t RecordCursor::Key() const
{
    return d->HasCurrent() ? d->keys[size_t(d->position)] : -1;
}

int32_t RecordCursor::AbsolutePosition() const
{
    return d->HasCurrent() ? d->position : -1;
}

std::vector<int64_t> RecordCursor::KeysFrom(int32_t from) const
{
    from = std::clamp(from, 0, d->Size());
    return {d->keys.begin() + from, d->keys.end()};
}

int32_t RecordCursor::IndexOfKey(int64_t key) const
{
    // The binary search relies on the keys being in ascending order.
    const auto at = std::lower_bound(d->keys.begin(), d->keys.end(), key);
    return at != d->keys.end() && *at == key ? int32_t(at - d->keys.begin()) : -1;
}

Status RecordCursor::SetIndex(const QString &name)
{
    for (const QString &index : d->schema.keyIndexes)
        if (index.compare(name, Qt::CaseInsensitive) == 0)
            return Status::Ok();
    return d->Fail(QStringLiteral("%1 is not an index in this table.").arg(name));
}

void RecordCursor::Forget()
{
    d->cache.Clear();
}

Status RecordCursor::Requery()
{
    if (!d->IsOpen() || d->editMode != dbEditNone)
        return Status::Error(
            d->IsOpen()
                ? QStringLiteral("The records cannot be read anew while an edit is pending.")
                : QStringLiteral("The database is closed."));
    return d->ReadKeys();
}

int RecordCursor::EditMode() const
{
    return d->editMode;
}

Status RecordCursor::Edit()
{
    const Status writable = d->CanWrite();
    if (!writable)
        return writable;
    if (!d->HasCurrent())
        return d->Fail(NoCurrentRecord());
    d->StartBuffer(dbEditInProgress);
    d->editKey = d->keys[size_t(d->position)];
    return Status::Ok();
}

// Needs no current record and leaves the position alone, so it works in an empty table too.
Status RecordCursor::AddNew()
{
    const Status writable = d->CanWrite();
    if (!writable)
        return writable;
    d->StartBuffer(dbEditAdd);
    return Status::Ok();
}

Status RecordCursor::Update()
{
    if (!d->IsOpen())
        return d->Fail(Closed());
    if (d->editMode == dbEditNone)
        return d->Fail(NotEditing());
    return d->SaveBuffer();
}

void RecordCursor::CancelUpdate()
{
    d->editMode = dbEditNone;
    d->buffer.clear();
    d->changed.clear();
}

Status RecordCursor::Delete()
{
    const Status writable = d->CanWrite();
    if (!writable)
        return writable;
    if (!d->HasCurrent())
        return d->Fail(NoCurrentRecord());
    // Dropped only once the checks have passed: a refused Delete keeps the pending edit, one that
    // fails later has lost it.
    CancelUpdate();
    return d->DeleteCurrent();
}

int RecordCursor::FieldCount() const
{
    return int(d->schema.columns.size());
}

QString RecordCursor::FieldName(int ordinal) const
{
    return d->ValidOrdinal(ordinal) ? d->schema.columns[size_t(ordinal)].name : QString();
}

int RecordCursor::FieldOrdinal(const QString &name) const
{
    return d->schema.Ordinal(name);
}

int RecordCursor::FilmColumnOrdinal(int column) const
{
    return column >= 0 && column < FilmColumn::kCount ? d->schema.filmOrdinals[size_t(column)] : -1;
}

QVariant RecordCursor::Field(int ordinal) const
{
    if (!d->ValidOrdinal(ordinal))
    {
        d->Refuse(NoSuchField());
        return QVariant();
    }
    // While adding, a column not yet set reads as Null, not as the current record's value; while
    // editing, only changed columns come from the buffer. `changed` is empty when nothing is
    // pending, so the mode is tested first.
    if (d->editMode != dbEditNone && (d->editMode == dbEditAdd || d->changed[size_t(ordinal)]))
        return d->buffer[size_t(ordinal)];
    return d->StoredValue(ordinal);
}

QVariant RecordCursor::Field(const QString &name) const
{
    return Field(d->schema.Ordinal(name));
}

bool RecordCursor::SetField(int ordinal, const QVariant &value)
{
    if (!d->ValidOrdinal(ordinal))
        return d->Refuse(NoSuchField());
    if (d->editMode == dbEditNone)
        return d->Refuse(NotEditing());
    // The key orders the list in memory and identifies the row to update, so it cannot be set.
    if (ordinal == d->schema.keyOrdinal)
        return d->Refuse(NotUpdatable());
    d->buffer[size_t(ordinal)] = value;
    d->changed[size_t(ordinal)] = true;
    return true;
}

bool RecordCursor::SetField(const QString &name, const QVariant &value)
{
    return SetField(d->schema.Ordinal(name), value);
}

int64_t RecordCursor::FieldSize(int ordinal) const
{
    if (!d->ValidOrdinal(ordinal))
        return d->Refuse(NoSuchField()), 0;
    const bool fromBuffer =
        d->editMode != dbEditNone && (d->editMode == dbEditAdd || d->changed[size_t(ordinal)]);
    // A stored blob's length comes from the row cache, without reading the blob.
    if (!fromBuffer && d->schema.columns[size_t(ordinal)].isBlob)
        return d->StoredBlobLength(ordinal);
    const QVariant value = Field(ordinal);
    if (!value.isValid() || value.isNull())
        return 0;
    // Text counts UTF-16 units, not bytes; a number counts the characters of its text form, so
    // 1234 gives 4.
    return value.typeId() == QMetaType::QString ? value.toString().size()
                                                : value.toByteArray().size();
}

QByteArray RecordCursor::FieldBytes(int ordinal, int64_t offset, int64_t length) const
{
    if (!d->ValidOrdinal(ordinal))
        return d->Refuse(NoSuchField()), QByteArray();
    const bool fromBuffer =
        d->editMode != dbEditNone && (d->editMode == dbEditAdd || d->changed[size_t(ordinal)]);
    const QByteArray bytes =
        fromBuffer ? d->buffer[size_t(ordinal)].toByteArray() : d->StoredBlob(ordinal);
    if (offset <= 0 && length < 0)
        return bytes;
    // A negative length runs to the end; of 10 bytes, offset 4 and length 3 give bytes 4 to 6.
    return bytes.mid(qsizetype(std::max<int64_t>(offset, 0)), qsizetype(length));
}

QString RecordCursor::LastError() const
{
    return d->lastError;
}

void RecordCursor::Close()
{
    CancelUpdate();
    // Gives up this cursor's hold on the database. The schema stays, so field names can still be
    // asked for, while reads and edits are refused.
    d->core.reset();
    d->keys.clear();
    d->cache.Clear();
    d->position = -1;
    d->deleted = false;
}
