#pragma once

#include "platform/Status.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

class Database;

// A table cursor with DAO's names and meanings. Records are in key order;
// the ordered key vector is held in memory so positioning is O(1).
class RecordCursor
{
public:
    enum EditModeValue
    {
        dbEditNone = 0,
        dbEditInProgress = 1,
        dbEditAdd = 2,
    };

    ~RecordCursor();
    RecordCursor(const RecordCursor &) = delete;
    RecordCursor &operator=(const RecordCursor &) = delete;

    void MoveFirst();
    void MoveNext();
    void MovePrevious();
    void MoveLast();
    // Moves n records from the current one (negative moves back).
    void Move(int32_t n);
    bool IsEOF() const;
    bool IsBOF() const;
    int32_t RecordCount() const;
    // The key of record `index` (0-based), -1 when there is none; the
    // record number of `key`, -1 when the cursor does not hold it.
    int64_t KeyAt(int32_t index) const;
    // The key of the current record, -1 when there is none.
    int64_t Key() const;
    // The 0-based record number of the current record (its place in key
    // order), -1 when there is none (before the first, past the last, deleted).
    int32_t AbsolutePosition() const;
    // The keys of record `from` to the last; as keys only grow, after a
    // Requery these are the films added since the count was `from`.
    std::vector<int64_t> KeysFrom(int32_t from) const;
    int32_t IndexOfKey(int64_t key) const;
    // Reads the table's records anew (films written past this cursor, a whole
    // import); positioned on the first record. Refused while an edit is
    // pending. On failure the cursor keeps the records it had.
    Status Requery();
    // Drops the rows read ahead, so that films written past this cursor (a
    // loan) read anew; the position stays.
    void Forget();
    // Chooses the index by name ("Key", "KeyAct"); both are key order.
    Status SetIndex(const QString &name);

    int EditMode() const;
    Status Edit();
    Status AddNew();
    // Saves the pending edit or new record in one transaction. On failure the
    // file is unchanged and the cursor stays in edit mode.
    Status Update();
    void CancelUpdate();
    Status Delete();

    int FieldCount() const;
    QString FieldName(int ordinal) const;
    int FieldOrdinal(const QString &name) const;
    // The ordinal of a FilmColumn's name; -1 when the table lacks it.
    int FilmColumnOrdinal(int column) const;
    // Invalid QVariant for Null. Text as QString, integers as qint64-compatible, binary as
    // QByteArray.
    QVariant Field(int ordinal) const;
    QVariant Field(const QString &name) const;
    // Only while editing or adding.
    bool SetField(int ordinal, const QVariant &value);
    bool SetField(const QString &name, const QVariant &value);
    // Long binary fields: size in bytes and the bytes.
    int64_t FieldSize(int ordinal) const;
    QByteArray FieldBytes(int ordinal, int64_t offset = 0, int64_t length = -1) const;

    // Why the last call failed, for the value calls above (Field, SetField,
    // FieldSize, FieldBytes), which answer an empty value or false; the calls
    // that return a Status say it there too.
    QString LastError() const;
    void Close();

private:
    RecordCursor();
    struct Impl;
    std::unique_ptr<Impl> d;
    friend class Database;
    friend struct FilmSchema;
    friend Status ReadOpenDueDates(const RecordCursor &cursor, QHash<int64_t, QDate> &due);
};
