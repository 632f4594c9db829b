/*
 * Wraps the SQLite C interface in owning objects: a connection opens a file and hands out prepared
 * statements, and a transaction runs BEGIN, COMMIT and ROLLBACK through the connection's Execute.
 * A statement is bound, stepped and then read column by column; it carries a reference to its
 * connection, which therefore has to outlive it. Steps report only that they failed, so the text
 * is fetched from the connection right afterwards, before another call on the same handle replaces
 * it. Waiting for locks is shared by all connections opened here, through one busy handler and one
 * process-wide hook.
 */
#include "platform/Sqlite.h"

#include <QFile>
#include <atomic>
#include <sqlite3.h>

namespace
{

// The one place result codes become error texts.
Status Check(sqlite3 *db, int rc)
{
    // ROW and DONE are how a step reports success, so they count as Ok beside SQLITE_OK.
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
        return Status::Ok();
    // Without a handle, as when opening could not allocate one, there is no message to ask for and
    // the generic text of the code has to do.
    const char *text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return Status::Error(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(text)).arg(rc));
}

// Atomic because a waiting thread may read the hook while another thread sets it.
std::atomic<void (*)()> g_busyHook{nullptr};

// The wait for a lock another program holds: up to two seconds in short
// steps, the first of which tells the hook (the busy pointer).
int WaitWhileBusy(void *, int count)
{
    constexpr int kStepMs = 20;
    constexpr int kLimitMs = 2000;
    // SQLite passes the number of earlier calls for the same lock. At count 100, 100 * 20 reaches
    // 2000, so after 100 sleeps the 0 ends the wait and the statement fails as busy.
    if (count * kStepMs >= kLimitMs)
        return 0;
    if (count == 0)
    {
        // Loaded once into a local, so the pointer tested is the pointer called even if the hook
        // is replaced in between.
        if (void (*hook)() = g_busyHook.load())
            hook();
    }
    sqlite3_sleep(kStepMs);
    // Anything but 0 makes SQLite try for the lock again.
    return 1;
}

} // namespace

// One hook serves the whole process, so a new one replaces the old for connections already open
// too; nullptr turns the notice off.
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
    // The UTF-8 copy dies with this function, so SQLITE_TRANSIENT has SQLite take its own copy.
    // The length is passed explicitly, so a zero character inside the text does not cut it short.
    return sqlite3_bind_text64(m_statement, index, utf8.constData(), uint64_t(utf8.size()),
                               SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
}

bool SqliteStatement::BindBlob(int index, const QByteArray &value)
{
    // A null data pointer would bind Null, so an array without bytes goes in as a zero-length
    // blob. A null array passed here takes this path as well.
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
    // Other types are stored in the form toString gives them; one that has no string conversion
    // ends up as empty text, not as a failed bind.
    default:
        return BindText(index, value.toString());
    }
}

// The result code is dropped here, so a caller that gets Error has to ask for the text before it
// uses the connection again. A lock that outlasted WaitWhileBusy also arrives as Error.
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
    // sqlite3_reset repeats the error of the last step, which Step has already reported, so its
    // result says nothing new.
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
    // The text must be fetched before the byte count: the call may convert the value to UTF-8, and
    // the count then refers to the converted bytes. For Null the pointer is null and the count 0,
    // which gives an empty view.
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
    // SQLite returns a null pointer for a zero-length blob as well as for Null. Both become an
    // empty array that is not null, so only ColumnIsNull tells them apart.
    return data ? QByteArray(data, size) : QByteArray("", 0);
}

QVariant SqliteStatement::ColumnVariant(int column) const
{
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
    // The cached statements are finalized while the handle is still open. A statement from Prepare
    // that is still alive makes sqlite3_close_v2 put off the release, but its reference to this
    // object is dangling from here on.
    m_cache.clear();
    sqlite3_close_v2(m_db);
}

Status SqliteConnection::Open(const QString &path, bool readOnly,
                              std::unique_ptr<SqliteConnection> &connection, bool create)
{
    connection.reset();
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    // Creating is combined with write access only; with readOnly set, `create` has no effect.
    if (create && !readOnly)
        flags |= SQLITE_OPEN_CREATE;
    // SQLite takes no mutex for this handle, so a connection and its statements must not be used
    // by two threads at the same time.
    flags |= SQLITE_OPEN_NOMUTEX;
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    // The handle is owned from here on, even when opening failed.
    std::unique_ptr<SqliteConnection> opened(new SqliteConnection(db));
    // On failure `opened` closes the handle as it goes out of scope. Ok does not yet mean the file
    // is a database: SQLite reads its header only when it is first accessed.
    const Status status = Check(db, rc);
    if (!status)
        return status;
    // Later errors carry the detailed code, for instance 2067 for a violated UNIQUE constraint
    // where the plain code is 19.
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_handler(db, WaitWhileBusy, nullptr);
    // Files come from anywhere: schema objects may not call functions with side effects.
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // The program makes no views: one found in a file is never read. Triggers
    // stay enabled (tests rely on them to make writes fail); storage refuses
    // files that carry any before they are written.
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    connection = std::move(opened);
    return Status::Ok();
}

Status SqliteConnection::EditTableDefinition(const QString &table, const QString &from,
                                             const QString &to)
{
    // The way the engine's documentation gives for schema changes ALTER TABLE
    // cannot make; defensive mode, which forbids it, is lifted for this
    // transaction only.
    SqliteTransaction transaction(*this);
    Status status = transaction.Begin();
    if (!status)
        return status;
    QVariant version;
    // Read after BEGIN IMMEDIATE, so no other writer can change the number before it is raised
    // below.
    status = QueryValue("PRAGMA schema_version", version);
    if (!status)
        return status;
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
    status = Execute("PRAGMA writable_schema = ON");
    if (status)
    {
        std::unique_ptr<SqliteStatement> update;
        // replace() changes each occurrence of `from` in the definition. A table or text that is
        // not found is no error: the step still ends with Done.
        status = Prepare("UPDATE sqlite_master SET sql = replace(sql, ?2, ?3) "
                         "WHERE type = 'table' AND name = ?1",
                         update);
        if (status && !(update->BindText(1, table) && update->BindText(2, from) &&
                        update->BindText(3, to) && update->Step() == SqliteStep::Done))
            status = Status::Error(LastErrorText(sqlite3_errcode(m_db)));
        // The raised number, 42 after 41 for example, tells other connections that their parsed
        // schema is out of date; an edit of sqlite_master alone would go unnoticed by them.
        if (status)
            status =
                Execute("PRAGMA schema_version = " + QByteArray::number(version.toLongLong() + 1));
    }
    // Best effort: the transaction below is rolled back or committed either way.
    (void)Execute("PRAGMA writable_schema = OFF");
    // Defensive mode returns before either way out of the transaction, so a failed edit does not
    // leave the connection without it.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    if (!status)
    {
        transaction.Rollback();
        return status;
    }
    status = transaction.Commit();
    if (!status)
        return status;
    // The changed definition must read back as a sound schema.
    QVariant check;
    status = QueryValue("PRAGMA quick_check", check);
    if (!status)
        return status;
    // quick_check gives the single row "ok" or rows describing problems; QueryValue reads just the
    // first, so one problem is reported.
    if (check.toString() != QLatin1String("ok"))
        return Status::Error(check.toString());
    return Status::Ok();
}

Status SqliteConnection::Execute(const QByteArray &sql)
{
    std::unique_ptr<SqliteStatement> statement;
    const Status status = Prepare(sql, statement);
    if (!status)
        return status;
    SqliteStep step;
    // Rows are discarded, but stepping has to go on to Done, because a statement may finish its
    // work only then.
    while ((step = statement->Step()) == SqliteStep::Row)
    {
    }
    if (step == SqliteStep::Error)
        return Status::Error(LastErrorText(sqlite3_errcode(m_db)));
    return Status::Ok();
}

Status SqliteConnection::Prepare(const QByteArray &sql, std::unique_ptr<SqliteStatement> &statement)
{
    statement.reset();
    sqlite3_stmt *prepared = nullptr;
    // SQLite compiles the first statement of the text, and with a null tail pointer nothing tells
    // of a second one, so pass one statement per call. The persistent flag hints that the
    // statement will be kept for long.
    const int rc = sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &prepared, nullptr);
    const Status status = Check(m_db, rc);
    if (!status)
    {
        sqlite3_finalize(prepared);
        return status;
    }
    // Empty SQL or a lone comment compiles without an error but yields no statement.
    if (!prepared)
        return Status::Error(QStringLiteral("empty statement"));
    statement.reset(new SqliteStatement(*this, prepared));
    return Status::Ok();
}

// Callers with the same SQL text share one statement: asking again while an earlier user is still
// stepping rewinds it and clears its bindings. Entries stay until the connection closes, so texts
// that differ only in their values would make the cache grow.
Status SqliteConnection::Cached(const QByteArray &sql, SqliteStatement *&statement)
{
    statement = nullptr;
    const std::string key = sql.toStdString();
    auto found = m_cache.find(key);
    if (found != m_cache.end())
    {
        found->second->Reset();
        found->second->ClearBindings();
        statement = found->second.get();
        return Status::Ok();
    }
    std::unique_ptr<SqliteStatement> prepared;
    const Status status = Prepare(sql, prepared);
    if (!status)
        return status;
    // Taken before the move empties `prepared`. The map holds pointers, so the statement keeps its
    // address when the map grows.
    statement = prepared.get();
    m_cache.emplace(key, std::move(prepared));
    return Status::Ok();
}

Status SqliteConnection::QueryValue(const QByteArray &sql, QVariant &value)
{
    value = QVariant();
    std::unique_ptr<SqliteStatement> statement;
    const Status status = Prepare(sql, statement);
    if (!status)
        return status;
    const SqliteStep step = statement->Step();
    if (step == SqliteStep::Error)
        return Status::Error(LastErrorText(sqlite3_errcode(m_db)));
    // The value is copied out before the statement is finalized. No row and a Null in the first
    // column both leave `value` invalid.
    if (step == SqliteStep::Row)
        value = statement->ColumnVariant(0);
    return Status::Ok();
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
    // Asks about the actual state, not the request: SQLite may open a write-protected file
    // read-only although read-write was asked for.
    return sqlite3_db_readonly(m_db, "main") == 1;
}

bool SqliteConnection::InTransaction() const
{
    return sqlite3_get_autocommit(m_db) == 0;
}

QString SqliteConnection::ErrorText() const
{
    return LastErrorText(sqlite3_extended_errcode(m_db));
}

QString SqliteConnection::LastErrorText(int rc) const
{
    // Called after a failure, so a code of 0 must not turn into Ok with an empty text. It is
    // replaced by SQLITE_ERROR, and the report ends in "(1)".
    return Check(m_db, rc == SQLITE_OK ? SQLITE_ERROR : rc).error;
}

SqliteTransaction::SqliteTransaction(SqliteConnection &connection) : m_connection(connection) {}

SqliteTransaction::~SqliteTransaction()
{
    Rollback();
}

Status SqliteTransaction::Begin()
{
    const Status status = m_connection.Execute("BEGIN IMMEDIATE");
    // When BEGIN fails, for instance because a transaction is already open on the connection, the
    // object stays inactive and its destructor leaves that outer transaction alone.
    m_active = status.IsOk();
    return status;
}

Status SqliteTransaction::Commit()
{
    if (!m_active)
        return Status::Error(QStringLiteral("no transaction is active"));
    const Status status = m_connection.Execute("COMMIT");
    if (!status)
        return status; // still active: the destructor rolls back
    m_active = false;
    return Status::Ok();
}

void SqliteTransaction::Rollback()
{
    if (!m_active)
        return;
    // Cleared first, so a ROLLBACK that fails is not tried a second time by the destructor.
    m_active = false;
    // After some errors SQLite has already rolled back; then there is nothing to undo.
    (void)m_connection.Execute("ROLLBACK");
}

QByteArray SqliteQuoteName(const QString &name)
{
    QByteArray quoted = name.toUtf8();
    // The inner quotes are doubled before the outer pair is added, or that pair would be doubled
    // too.
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}
