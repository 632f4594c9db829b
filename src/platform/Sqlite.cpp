/*
 * Wraps the SQLite C API so that destructors release the handles and failures come back as false,
 * null or SqliteStep::Error. A connection prepares statements; the caller binds parameters, steps,
 * and reads the columns of the current row. Error texts come from the connection, so they must be
 * read before another call on it replaces them. Statements and transactions hold a reference to
 * their connection and must not outlive it. Connections are opened without SQLite's own locking,
 * so each may serve only one thread at a time.
 */
#include "platform/Sqlite.h"

#include <QFile>
#include <atomic>
#include <sqlite3.h>

namespace
{

// The one place result codes become error texts.
bool Check(sqlite3 *db, int rc, QString *error)
{
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
        return true;
    if (error)
    {
        // Without a handle only the general text of the code is available; with one, the text
        // describes the connection's latest failed call, whatever `rc` says.
        const char *text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        *error = QStringLiteral("%1 (%2)").arg(QString::fromUtf8(text)).arg(rc);
    }
    return false;
}

std::atomic<void (*)()> g_busyHook{nullptr};

// The wait for a lock another program holds: up to two seconds in short
// steps, the first of which tells the hook (the busy pointer).
int WaitWhileBusy(void *, int count)
{
    constexpr int kStepMs = 20;
    constexpr int kLimitMs = 2000;
    // SQLite passes how often it has already called for this lock: counts 0 to 99 sleep 20 ms
    // each, and at 100 (100 * 20 = 2000) the 0 ends the wait and the statement fails as busy.
    if (count * kStepMs >= kLimitMs)
        return 0;
    if (count == 0)
    {
        // Runs in the middle of an SQLite call, so the hook must not use the waiting connection.
        if (void (*hook)() = g_busyHook.load())
            hook();
    }
    sqlite3_sleep(kStepMs);
    return 1;
}

} // namespace

void SetSqliteBusyHook(void (*hook)())
{
    g_busyHook.store(hook);
}

SqliteStatement::SqliteStatement(SqliteConnection &connection, sqlite3_stmt *statement)
    : m_connection(connection), m_statement(statement)
{
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

bool SqliteStatement::BindNull(int index)
{
    return sqlite3_bind_null(m_statement, index) == SQLITE_OK;
}

bool SqliteStatement::BindInt64(int index, int64_t value)
{
    return sqlite3_bind_int64(m_statement, index, value) == SQLITE_OK;
}

bool SqliteStatement::BindDouble(int index, double value)
{
    return sqlite3_bind_double(m_statement, index, value) == SQLITE_OK;
}

bool SqliteStatement::BindText(int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLite must take its own copy, as utf8 is gone when this returns. An empty or null string
    // binds an empty text, not Null.
    return sqlite3_bind_text64(m_statement, index, utf8.constData(), uint64_t(utf8.size()),
                               SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
}

bool SqliteStatement::BindBlob(int index, const QByteArray &value)
{
    // A null data pointer would bind Null, so empty arrays take this way to stay blobs.
    if (value.isEmpty())
        return sqlite3_bind_zeroblob(m_statement, index, 0) == SQLITE_OK;
    return sqlite3_bind_blob64(m_statement, index, value.constData(), uint64_t(value.size()),
                               SQLITE_TRANSIENT) == SQLITE_OK;
}

bool SqliteStatement::BindVariant(int index, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return BindNull(index);
    switch (value.typeId())
    {
    case QMetaType::QString:
        return BindText(index, value.toString());
    case QMetaType::QByteArray:
        return BindBlob(index, value.toByteArray());
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return BindInt64(index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return BindDouble(index, value.toDouble());
    default:
        return BindText(index, value.toString());
    }
}

SqliteStep SqliteStatement::Step()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return SqliteStep::Row;
    if (rc == SQLITE_DONE)
        return SqliteStep::Done;
    return SqliteStep::Error;
}

void SqliteStatement::Reset()
{
    sqlite3_reset(m_statement);
}

void SqliteStatement::ClearBindings()
{
    sqlite3_clear_bindings(m_statement);
}

int SqliteStatement::ColumnCount() const
{
    return sqlite3_column_count(m_statement);
}

SqliteType SqliteStatement::ColumnType(int column) const
{
    switch (sqlite3_column_type(m_statement, column))
    {
    case SQLITE_INTEGER:
        return SqliteType::Integer;
    case SQLITE_FLOAT:
        return SqliteType::Float;
    case SQLITE_TEXT:
        return SqliteType::Text;
    case SQLITE_BLOB:
        return SqliteType::Blob;
    default:
        return SqliteType::Null;
    }
}

QByteArrayView SqliteStatement::ColumnUtf8(int column) const
{
    // The text must be fetched first: the call may convert the value to UTF-8, and
    // sqlite3_column_bytes then gives the length of the converted form.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return QByteArrayView(text, sqlite3_column_bytes(m_statement, column));
}

bool SqliteStatement::ColumnIsNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

int64_t SqliteStatement::ColumnInt64(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double SqliteStatement::ColumnDouble(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

QString SqliteStatement::ColumnText(int column) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column));
}

QByteArray SqliteStatement::ColumnBlob(int column) const
{
    const auto *data = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    // SQLite gives a null pointer for an empty blob as well as for Null; both become an empty, not
    // null, array, and ColumnIsNull() tells them apart.
    return data ? QByteArray(data, size) : QByteArray("", 0);
}

QVariant SqliteStatement::ColumnVariant(int column) const
{
    // The type is asked before the value is read, because a converting read can change what it
    // reports.
    switch (sqlite3_column_type(m_statement, column))
    {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(ColumnInt64(column)));
    case SQLITE_FLOAT:
        return QVariant(ColumnDouble(column));
    case SQLITE_TEXT:
        return QVariant(ColumnText(column));
    case SQLITE_BLOB:
        return QVariant(ColumnBlob(column));
    default:
        return QVariant();
    }
}

QString SqliteStatement::ErrorText() const
{
    return m_connection.ErrorText();
}

SqliteConnection::SqliteConnection(sqlite3 *db) : m_db(db) {}

SqliteConnection::~SqliteConnection()
{
    // Finalizes the cached statements before the close; statements still held by callers make
    // sqlite3_close_v2 put off freeing the handle until they are finalized.
    m_cache.clear();
    sqlite3_close_v2(m_db);
}

std::unique_ptr<SqliteConnection> SqliteConnection::Open(const QString &path, bool readOnly,
                                                         QString *error, bool create)
{
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (create && !readOnly)
        flags |= SQLITE_OPEN_CREATE;
    flags |= SQLITE_OPEN_NOMUTEX;
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    // The handle is owned from here on, even when opening failed.
    std::unique_ptr<SqliteConnection> connection(new SqliteConnection(db));
    if (!Check(db, rc, error))
        return nullptr;
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_handler(db, WaitWhileBusy, nullptr);
    // Files come from anywhere: schema objects may not call functions with side effects.
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // Blocks direct writes to sqlite_master, among other things; EditTableDefinition lifts it for
    // a moment.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    return connection;
}

bool SqliteConnection::EditTableDefinition(const QString &table, const QString &from,
                                           const QString &to, QString *error)
{
    // The way the engine's documentation gives for schema changes ALTER TABLE
    // cannot make; defensive mode, which forbids it, is lifted for this
    // transaction only.
    SqliteTransaction transaction(*this);
    // Takes the write lock before the version is read, so no other connection can change the
    // schema in between.
    if (!transaction.Begin(error))
        return false;
    bool ok = false;
    const QVariant version = QueryValue("PRAGMA schema_version", &ok, error);
    if (!ok)
        return false;
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
    bool edited = Execute("PRAGMA writable_schema = ON", error);
    if (edited)
    {
        // replace() changes every occurrence of `from` in the definition, so it must be long
        // enough to match only the intended place. The table name is compared with regard to case.
        auto update = Prepare("UPDATE sqlite_master SET sql = replace(sql, ?2, ?3) "
                              "WHERE type = 'table' AND name = ?1",
                              error);
        edited = update && update->BindText(1, table) && update->BindText(2, from) &&
                 update->BindText(3, to) && update->Step() == SqliteStep::Done;
        if (update && !edited)
            Check(m_db, sqlite3_errcode(m_db), error);
        // The new version number makes other connections re-read the schema; 41 becomes 42.
        edited = edited &&
                 Execute("PRAGMA schema_version = " + QByteArray::number(version.toLongLong() + 1),
                         error);
    }
    // Both settings are put back on success and failure alike, before the transaction ends.
    Execute("PRAGMA writable_schema = OFF");
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    if (!edited)
    {
        transaction.Rollback();
        return false;
    }
    if (!transaction.Commit(error))
        return false;
    // The changed definition must read back as a sound schema.
    const QVariant check = QueryValue("PRAGMA quick_check", &ok, error);
    // quick_check answers with the single row "ok" when it finds nothing; otherwise its first row
    // describes a problem.
    if (!ok || check.toString() != QLatin1String("ok"))
    {
        if (error && ok)
            *error = check.toString();
        return false;
    }
    return true;
}

bool SqliteConnection::Execute(const QByteArray &sql, QString *error)
{
    auto statement = Prepare(sql, error);
    if (!statement)
        return false;
    SqliteStep step;
    while ((step = statement->Step()) == SqliteStep::Row)
    {
    }
    if (step == SqliteStep::Error)
    {
        Check(m_db, sqlite3_errcode(m_db), error);
        return false;
    }
    return true;
}

std::unique_ptr<SqliteStatement> SqliteConnection::Prepare(const QByteArray &sql, QString *error)
{
    sqlite3_stmt *statement = nullptr;
    // Only the first statement in `sql` is compiled; text after it is ignored without an error, as
    // no tail pointer is passed.
    const int rc = sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (!Check(m_db, rc, error))
    {
        sqlite3_finalize(statement);
        return nullptr;
    }
    // SQL that is empty or only a comment compiles without error to no statement.
    if (!statement)
    {
        if (error)
            *error = QStringLiteral("empty statement");
        return nullptr;
    }
    return std::unique_ptr<SqliteStatement>(new SqliteStatement(*this, statement));
}

// The key is the exact SQL text, and everyone asking for it gets the same statement: a second call
// rewinds the one a caller may still be stepping through. The pointer stays valid until the
// connection is destroyed, since nothing else removes entries. A caller that stops before Done
// should call Reset(), or the read stays open.
SqliteStatement *SqliteConnection::Cached(const QByteArray &sql, QString *error)
{
    const std::string key = sql.toStdString();
    auto found = m_cache.find(key);
    if (found != m_cache.end())
    {
        found->second->Reset();
        found->second->ClearBindings();
        return found->second.get();
    }
    auto statement = Prepare(sql, error);
    if (!statement)
        return nullptr;
    SqliteStatement *raw = statement.get();
    m_cache.emplace(key, std::move(statement));
    return raw;
}

QVariant SqliteConnection::QueryValue(const QByteArray &sql, bool *ok, QString *error)
{
    if (ok)
        *ok = false;
    auto statement = Prepare(sql, error);
    if (!statement)
        return QVariant();
    const SqliteStep step = statement->Step();
    if (step == SqliteStep::Error)
    {
        Check(m_db, sqlite3_errcode(m_db), error);
        return QVariant();
    }
    if (ok)
        *ok = true;
    // No row and a Null value both give an invalid variant with `ok` true. The value is copied out
    // before the statement is finalized.
    return step == SqliteStep::Row ? statement->ColumnVariant(0) : QVariant();
}

int64_t SqliteConnection::LastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int SqliteConnection::Changes() const
{
    return sqlite3_changes(m_db);
}

bool SqliteConnection::IsReadOnly() const
{
    // May be true although writing was asked for: SQLite falls back to reading when the file is
    // write-protected.
    return sqlite3_db_readonly(m_db, "main") == 1;
}

QString SqliteConnection::ErrorText() const
{
    return LastErrorText(sqlite3_extended_errcode(m_db));
}

QString SqliteConnection::LastErrorText(int rc) const
{
    QString text;
    // Check writes no text for SQLITE_OK, so that code is replaced. The wording comes from the
    // connection's latest error; `rc` supplies only the number in parentheses.
    Check(m_db, rc == SQLITE_OK ? SQLITE_ERROR : rc, &text);
    return text;
}

SqliteTransaction::SqliteTransaction(SqliteConnection &connection) : m_connection(connection) {}

SqliteTransaction::~SqliteTransaction()
{
    Rollback();
}

bool SqliteTransaction::Begin(QString *error)
{
    // SQLite does not nest BEGIN, so only one of these may be active on a connection. A lock held
    // elsewhere is waited for in WaitWhileBusy.
    m_active = m_connection.Execute("BEGIN IMMEDIATE", error);
    return m_active;
}

bool SqliteTransaction::Commit(QString *error)
{
    if (!m_active)
    {
        if (error)
            *error = QStringLiteral("no transaction is active");
        return false;
    }
    if (!m_connection.Execute("COMMIT", error))
        return false; // still active: the destructor rolls back
    m_active = false;
    return true;
}

void SqliteTransaction::Rollback()
{
    if (!m_active)
        return;
    m_active = false;
    // After some errors SQLite has already rolled back; then there is nothing to undo.
    m_connection.Execute("ROLLBACK");
}

QByteArray SqliteQuoteName(const QString &name)
{
    QByteArray quoted = name.toUtf8();
    // Done before the outer quotes are added, or those would be doubled too.
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}
