#pragma once

#include "platform/Status.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

class SqliteConnection;

// The storage class of a column value in the current row.
enum class SqliteType
{
    Null,
    Integer,
    Float,
    Text,
    Blob,
};

// What one step of a statement produced.
enum class SqliteStep
{
    Row,
    Done,
    Error,
};

// A prepared statement, finalized on destruction. Values are always bound,
// never spliced into the SQL text. Column and parameter numbers are 0-based
// for columns and 1-based for parameters, as in SQLite.
class SqliteStatement
{
public:
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    bool BindNull(int index);
    bool BindInt64(int index, int64_t value);
    bool BindDouble(int index, double value);
    bool BindText(int index, const QString &value);
    // An empty (but not null) array binds a zero-length blob, not Null.
    bool BindBlob(int index, const QByteArray &value);
    // Invalid or null variant: Null; strings: text; byte arrays: blob;
    // integral and boolean: integer; floating: real.
    bool BindVariant(int index, const QVariant &value);

    SqliteStep Step();
    // Rewinds so the statement can run again; bindings are kept.
    void Reset();
    void ClearBindings();

    int ColumnCount() const;
    SqliteType ColumnType(int column) const;
    bool ColumnIsNull(int column) const;
    int64_t ColumnInt64(int column) const;
    double ColumnDouble(int column) const;
    QString ColumnText(int column) const;
    // The UTF-8 bytes of a text value; valid until the next step or reset.
    QByteArrayView ColumnUtf8(int column) const;
    QByteArray ColumnBlob(int column) const;
    // Invalid QVariant for Null; qlonglong, double, QString or QByteArray otherwise.
    QVariant ColumnVariant(int column) const;

    QString ErrorText() const;

private:
    friend class SqliteConnection;
    SqliteStatement(SqliteConnection &connection, sqlite3_stmt *statement);
    SqliteConnection &m_connection;
    sqlite3_stmt *m_statement;
};

// Called, on the waiting thread, when a statement first has to wait for a
// lock another connection holds (the wait lasts up to two seconds).
void SetSqliteBusyHook(void (*hook)());

// One open SQLite database handle, closed with sqlite3_close_v2 on destruction.
// It keeps a cache of prepared statements keyed by their SQL text.
class SqliteConnection
{
public:
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    // Opens an existing file into `connection`; never creates one unless
    // `create` is set. On failure `connection` is null.
    static Status Open(const QString &path, bool readOnly,
                       std::unique_ptr<SqliteConnection> &connection, bool create = false);

    // Runs SQL that takes no parameters and returns no rows needed (pragmas, DDL).
    Status Execute(const QByteArray &sql);
    Status Prepare(const QByteArray &sql, std::unique_ptr<SqliteStatement> &statement);
    // A cached statement for `sql`, reset and with bindings cleared; owned by the
    // connection; `statement` is null on failure.
    Status Cached(const QByteArray &sql, SqliteStatement *&statement);
    // Runs `sql` with no parameters; `value` becomes the first column of the
    // first row (invalid when there is no row).
    Status QueryValue(const QByteArray &sql, QVariant &value);

    // Replaces `from` by `to` in the stored definition of `table` (a wider
    // CHECK, say) without rebuilding it: the rows are not touched, so this is
    // only for changes every stored row already satisfies. One transaction;
    // a failure with the engine's text when anything fails, and nothing changed.
    Status EditTableDefinition(const QString &table, const QString &from, const QString &to);

    int64_t LastInsertRowId() const;
    int Changes() const;
    bool IsReadOnly() const;
    // Whether a transaction is open (the engine is out of autocommit mode).
    bool InTransaction() const;
    QString ErrorText() const;
    // Text of the last error with the engine's result code, e.g. "disk I/O error (10)".
    QString LastErrorText(int rc) const;

private:
    friend class SqliteStatement;
    explicit SqliteConnection(sqlite3 *db);
    sqlite3 *m_db;
    std::unordered_map<std::string, std::unique_ptr<SqliteStatement>> m_cache;
};

// A write transaction that rolls back unless Commit() succeeded.
class SqliteTransaction
{
public:
    explicit SqliteTransaction(SqliteConnection &connection);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction &) = delete;
    SqliteTransaction &operator=(const SqliteTransaction &) = delete;

    // BEGIN IMMEDIATE: takes the write lock at once.
    Status Begin();
    Status Commit();
    void Rollback();
    bool IsActive() const { return m_active; }

private:
    SqliteConnection &m_connection;
    bool m_active = false;
};

// Quotes an identifier for SQL text ("a""b"); used only for names read from
// the schema, never for values.
QByteArray SqliteQuoteName(const QString &name);
