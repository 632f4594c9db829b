/*
 * Each value helper starts from an empty local, hands it to the call as the out-parameter and
 * returns it without looking at the Status, so a failed call gives whatever it left there. The
 * forms without `error` pass a throwaway string to the fuller form, which keeps the real call in
 * one place.
 */
#pragma once

#include "platform/Sqlite.h"
#include "platform/Status.h"
#include "platform/VideoDecoder.h"
#include "storage/Database.h"
#include "storage/RecordCursor.h"

#include <QImage>
#include <QString>
#include <QVariant>
#include <memory>

// The value of a call that returns a Status and an out-parameter, for tests
// that check the value (null or invalid on failure); the forms with `error`
// also keep the failure's text.

// Keeps the text of `status` in `error` and passes the status on.
inline Status KeepError(QString &error, Status status)
{
    // Assigned on success as well, so a string used for several calls tells of the last one only.
    error = status.error;
    return status;
}

inline std::unique_ptr<Database> OpenedDatabase(const QString &path, bool readOnly, QString &error)
{
    std::unique_ptr<Database> database;
    (void)KeepError(error, Database::OpenDatabase(path, readOnly, database));
    return database;
}

inline std::unique_ptr<Database> OpenedDatabase(const QString &path, bool readOnly)
{
    QString error;
    return OpenedDatabase(path, readOnly, error);
}

inline std::unique_ptr<RecordCursor> OpenedRecordset(Database &database, const QString &table,
                                                     QString &error)
{
    std::unique_ptr<RecordCursor> cursor;
    (void)KeepError(error, database.OpenRecordset(table, cursor));
    return cursor;
}

inline std::unique_ptr<RecordCursor> OpenedRecordset(Database &database, const QString &table)
{
    QString error;
    return OpenedRecordset(database, table, error);
}

// The third argument picks the form: a QString variable receives the error, a bool is `create` of
// the form below.
inline std::unique_ptr<SqliteConnection> OpenedConnection(const QString &path, bool readOnly,
                                                          QString &error, bool create = false)
{
    std::unique_ptr<SqliteConnection> connection;
    (void)KeepError(error, SqliteConnection::Open(path, readOnly, connection, create));
    return connection;
}

inline std::unique_ptr<SqliteConnection> OpenedConnection(const QString &path, bool readOnly,
                                                          bool create = false)
{
    QString error;
    return OpenedConnection(path, readOnly, error, create);
}

// The caller owns the statement; SQLite ties it to its connection, so release it before the
// connection closes.
inline std::unique_ptr<SqliteStatement> Prepared(SqliteConnection &connection,
                                                 const QByteArray &sql)
{
    std::unique_ptr<SqliteStatement> statement;
    (void)connection.Prepare(sql, statement);
    return statement;
}

// A plain pointer, not an owning one as Prepared gives; null when the call set nothing.
inline SqliteStatement *CachedStatement(SqliteConnection &connection, const QByteArray &sql)
{
    SqliteStatement *statement = nullptr;
    (void)connection.Cached(sql, statement);
    return statement;
}

// There is no form with `error` here: a test that needs the failure's text must call QueryValue
// itself.
inline QVariant QueriedValue(SqliteConnection &connection, const QByteArray &sql)
{
    QVariant value;
    (void)connection.QueryValue(sql, value);
    return value;
}

// The image starts out null, so isNull() tells that no frame was filled in.
inline QImage DecodedFrame(VideoDecoder &decoder, int64_t n, QString &error)
{
    QImage image;
    (void)KeepError(error, decoder.Frame(n, image));
    return image;
}

inline QImage DecodedFrame(VideoDecoder &decoder, int64_t n)
{
    QString error;
    return DecodedFrame(decoder, n, error);
}
