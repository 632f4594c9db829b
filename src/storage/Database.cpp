/*
 * Wraps an SQLite file for the rest of the storage code: opening it, checking its integrity,
 * making a verified compacted copy, reading the schema version and writing new files from built-in
 * templates. OpenDatabase builds a DatabaseCore with path, lock and connection; the Database holds
 * it through a shared pointer, and OpenRecordset hands the same core to its cursor. Close shuts
 * the core itself and then drops it, after which the object reports itself closed and read-only.
 * Compacting and comparing work on paths and open their own connections, apart from any Database
 * object.
 */
#include "storage/Database.h"

#include "platform/AtomicFile.h"
#include "storage/DatabaseCore.h"
#include "storage/FilmList.h"
#include "storage/RecordCursor.h"
#include "storage/RecordCursorImpl.h"
#include "storage/SchemaUpgrade.h"

#include <QFile>
#include <QFileInfo>

struct Database::Impl
{
    std::shared_ptr<DatabaseCore> core;
};

namespace
{

// One hook serves the whole process, created on first use. While set, it gets the path of a new
// copy before VerifyCopy looks at it, so whatever it does to the copy is subject to those checks.
Database::CompactCopyHook &CopyHook()
{
    static Database::CompactCopyHook hook;
    return hook;
}

void SetError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString Absolute(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

// The names of the user tables with their row counts, in name order.
bool TableCounts(SqliteConnection &connection, QList<QPair<QString, qint64>> &counts,
                 QString *error)
{
    auto names = connection.Prepare(
        "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", error);
    if (!names)
        return false;
    SqliteStep step;
    while ((step = names->Step()) == SqliteStep::Row)
    {
        const QString name = names->ColumnText(0);
        bool ok = false;
        const QVariant count =
            connection.QueryValue("SELECT count(*) FROM " + SqliteQuoteName(name), &ok, error);
        if (!ok)
            return false;
        counts.append({name, count.toLongLong()});
    }
    // The loop also ends on a read error, and a list cut short must not pass for the full one.
    if (step == SqliteStep::Error)
    {
        SetError(error, connection.ErrorText());
        return false;
    }
    return true;
}

} // namespace

Database::Database() : d(std::make_unique<Impl>()) {}

Database::~Database()
{
    Close();
}

std::unique_ptr<Database> Database::OpenDatabase(const QString &path, bool readOnly, QString *error)
{
    const QString file = Absolute(path);
    if (path.isEmpty() || !QFileInfo(file).isFile())
    {
        SetError(error, QStringLiteral("The file %1 does not exist.").arg(path));
        return nullptr;
    }
    auto core = std::make_shared<DatabaseCore>();
    core->path = file;
    core->readOnly = readOnly;
    // The lock comes before the connection, so a file that cannot be locked is not opened at all.
    // A read-only open takes no lock.
    if (!readOnly && !(core->lock = LockFileHolder::Acquire(file, error)))
        return nullptr;
    core->connection = SqliteConnection::Open(file, readOnly, error);
    if (!core->connection)
        return nullptr;
    // Reading the schema tells a database from any other file (an old Jet file, text).
    bool ok = false;
    // SQLite reads the file's header only when a statement needs it, so a successful open alone
    // proves nothing about the content.
    core->connection->QueryValue("SELECT count(*) FROM sqlite_master", &ok, error);
    if (!ok)
        return nullptr;
    // DELETE takes a file out of WAL mode if it was left in it, and FULL makes SQLite sync at the
    // critical moments of a commit. Both concern writing, so a read-only open leaves them out.
    if (!readOnly && (!core->connection->Execute("PRAGMA journal_mode = DELETE", error) ||
                      !core->connection->Execute("PRAGMA synchronous = FULL", error)))
        return nullptr;
    // SQLite may fall back to a read-only connection although writing was asked for, and
    // IsReadOnly has to reflect that.
    core->readOnly = readOnly || core->connection->IsReadOnly();
    std::unique_ptr<Database> database(new Database());
    database->d->core = std::move(core);
    return database;
}

void Database::SetCompactCopyHook(CompactCopyHook hook)
{
    CopyHook() = std::move(hook);
}

bool Database::CompactDatabase(const QString &source, const QString &destination, QString *error)
{
    const QString from = Absolute(source);
    const QString to = Absolute(destination);
    if (!QFileInfo(from).isFile())
    {
        SetError(error, QStringLiteral("The file %1 does not exist.").arg(source));
        return false;
    }
    // VACUUM INTO needs a target that is missing or empty. The check also means that the removals
    // below delete this call's own output and not an earlier file.
    if (QFileInfo::exists(to))
    {
        SetError(error, QStringLiteral("The file %1 already exists.").arg(destination));
        return false;
    }
    {
        // A writable connection lets SQLite roll back a journal left by a broken-off write, which
        // a read-only one cannot do. The enclosing block closes statement and connection before
        // the copy is checked.
        auto connection = SqliteConnection::Open(from, IsFileReadOnly(from), error);
        if (!connection)
            return false;
        auto vacuum = connection->Prepare("VACUUM INTO ?1", error);
        if (!vacuum || !vacuum->BindText(1, to) || vacuum->Step() != SqliteStep::Done)
        {
            // Without a statement, Prepare was already given `error` to fill.
            if (vacuum)
                SetError(error, connection->ErrorText());
            QFile::remove(to);
            return false;
        }
    }
    if (CopyHook())
        CopyHook()(to);
    if (!VerifyCopy(from, to, error))
    {
        QFile::remove(to);
        return false;
    }
    // The copy's data goes to disk first, then the folder entry that names it, so the caller can
    // rename a complete file over the original.
    Status flushed = FlushFileToDisk(to);
    if (flushed)
        flushed = FlushFolderToDisk(QFileInfo(to).absolutePath());
    if (!flushed)
    {
        SetError(error, flushed.error);
        QFile::remove(to);
        return false;
    }
    return true;
}

bool Database::VerifyCopy(const QString &source, const QString &copy, QString *error)
{
    auto original = SqliteConnection::Open(Absolute(source), true, error);
    auto compacted = SqliteConnection::Open(Absolute(copy), true, error);
    if (!original || !compacted)
        return false;
    QString report;
    if (!IntegrityCheck(*compacted, &report))
    {
        SetError(error, QStringLiteral("The compacted copy is damaged: %1").arg(report));
        return false;
    }
    QList<QPair<QString, qint64>> before, after;
    if (!TableCounts(*original, before, error) || !TableCounts(*compacted, after, error))
        return false;
    // Both lists are in name order, so comparing them in sequence also finds a missing or an extra
    // table.
    if (before != after)
    {
        SetError(error, QStringLiteral("The compacted copy does not hold the same rows."));
        return false;
    }
    return true;
}

bool Database::IntegrityCheck(SqliteConnection &connection, QString *report)
{
    auto check = connection.Prepare("PRAGMA integrity_check", report);
    if (!check)
        return false;
    QStringList lines;
    SqliteStep step;
    while ((step = check->Step()) == SqliteStep::Row)
        lines.append(check->ColumnText(0));
    if (step == SqliteStep::Error)
    {
        SetError(report, connection.ErrorText());
        return false;
    }
    // A sound database answers with the single row "ok", and damage gives other lines. `report` is
    // filled in both cases, so text in it is no sign of failure; the result is.
    SetError(report, lines.join(QLatin1Char('\n')));
    return lines == QStringList{QStringLiteral("ok")};
}

bool Database::IntegrityCheck(QString *report) const
{
    if (!d->core || !d->core->IsOpen())
    {
        SetError(report, QStringLiteral("The database is closed."));
        return false;
    }
    return IntegrityCheck(*d->core->connection, report);
}

std::unique_ptr<RecordCursor> Database::OpenRecordset(const QString &table, QString *error)
{
    if (!d->core || !d->core->IsOpen())
    {
        SetError(error, QStringLiteral("The database is closed."));
        return nullptr;
    }
    std::unique_ptr<RecordCursor> cursor(new RecordCursor());
    if (!cursor->d->Open(d->core, table, error))
        return nullptr;
    return cursor;
}

void Database::Close()
{
    // Closed explicitly because a cursor was given the same core and may still hold it; dropping
    // this pointer alone would not end the core then.
    if (d->core)
        d->core->Close();
    d->core.reset();
}

SqliteConnection *Database::Connection() const
{
    // Borrowed from the core, so the pointer must not be used after Close.
    return d->core ? d->core->connection.get() : nullptr;
}

bool Database::IsOpen() const
{
    return d->core && d->core->IsOpen();
}

bool Database::IsReadOnly() const
{
    // A closed database counts as read-only, so code that asks before writing refuses it.
    return !d->core || d->core->readOnly;
}

QString Database::Path() const
{
    return d->core ? d->core->path : QString();
}

Status Database::ReadSchemaVersion(int &version) const
{
    version = 0;
    if (!IsOpen())
        return Status::Error(QStringLiteral("The database is closed."));
    SqliteConnection &connection = *d->core->connection;
    bool ok = false;
    QString error;
    const QVariant tables = connection.QueryValue(
        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'TvkMeta'", &ok,
        &error);
    if (!ok)
        return Status::Error(error);
    // Version 0 with an Ok status covers a missing table here and a missing or NULL value below.
    if (tables.toLongLong() == 0)
        return Status::Ok();
    const QVariant value = connection.QueryValue(
        "SELECT value FROM TvkMeta WHERE name = 'SchemaVersion'", &ok, &error);
    if (!ok)
        return Status::Error(error);
    if (!value.isValid() || value.isNull())
        return Status::Ok();
    // " 2 " is read as 2, while "2.0", "abc" and "-1" are errors. For "-1" `version` is left at
    // -1, so it counts only together with an Ok status.
    version = value.toString().trimmed().toInt(&ok);
    if (!ok || version < 0)
        return Status::Error(
            QStringLiteral("The schema version \"%1\" is not a number.").arg(value.toString()));
    return Status::Ok();
}

Status Database::ExecuteInTransaction(const QByteArrayList &statements)
{
    if (!IsOpen() || IsReadOnly())
        return Status::Error(QStringLiteral("The database is not open for writing."));
    SqliteConnection &connection = *d->core->connection;
    SqliteTransaction transaction(connection);
    QString error;
    if (!transaction.Begin(&error))
        return Status::Error(error);
    // The first statement that fails returns before Commit, and those after it are not run.
    for (const QByteArray &sql : statements)
        if (!connection.Execute(sql, &error))
            return Status::Error(error);
    if (!transaction.Commit(&error))
        return Status::Error(error);
    return Status::Ok();
}

bool WriteTemplate(int id, const QString &path, QString *error)
{
    // An unknown id leaves the name empty and is reported below as a missing template.
    const QString resource = id == kCatalogTemplate  ? QStringLiteral(":/templates/catalog.db")
                             : id == kPeopleTemplate ? QStringLiteral(":/templates/people.db")
                                                     : QString();
    QFile source(resource);
    if (resource.isEmpty() || !source.open(QIODevice::ReadOnly))
    {
        SetError(error, QStringLiteral("There is no template %1.").arg(id));
        return false;
    }
    // Checked ahead of the write, so a file marked read-only keeps its content and its journal.
    if (QFileInfo::exists(path) && IsFileReadOnly(path))
    {
        SetError(error, QStringLiteral("The file %1 is read-only.").arg(path));
        return false;
    }
    // Comes before the journals are removed: when the write fails, the old file still has the
    // journal it may need for recovery.
    const Status written = WriteFileAtomically(path, source.readAll());
    if (!written)
    {
        SetError(error, written.error);
        return false;
    }
    // A journal left beside the old file would otherwise be played back into the new one.
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    return true;
}
