/*
 * Opens, checks, copies and closes SQLite files through one shared core that holds the connection
 * and, for writing, the lock file. OpenDatabase fills that core step by step and hands out a
 * Database once the steps have passed; cursors opened later share the core, so Close ends their
 * access too. Compacting needs no open Database: it takes file paths, counts the rows, writes the
 * copy, checks it against the counts and flushes it to disk.
 */
#include "storage/Database.h"

#include "platform/AtomicFile.h"
#include "storage/DatabaseCore.h"
#include "storage/FilmList.h"
#include "storage/RecordCursor.h"
#include "storage/RecordCursorImpl.h"
#include "storage/SchemaCheck.h"
#include "storage/SchemaUpgrade.h"

#include <QFile>
#include <QFileInfo>

// Shared, so that a cursor outliving the Database still finds a core, with its connection closed.
struct Database::Impl
{
    std::shared_ptr<DatabaseCore> core;
};

namespace
{

// One hook serves the whole process and stays until replaced; an empty function switches it off.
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
Status TableCounts(SqliteConnection &connection, QList<QPair<QString, qint64>> &counts)
{
    std::unique_ptr<SqliteStatement> names;
    Status status = connection.Prepare(
        "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", names);
    if (!status)
        return status;
    SqliteStep step;
    while ((step = names->Step()) == SqliteStep::Row)
    {
        const QString name = names->ColumnText(0);
        QVariant count;
        status = connection.QueryValue("SELECT count(*) FROM " + SqliteQuoteName(name), count);
        if (!status)
            return status;
        counts.append({name, count.toLongLong()});
    }
    // The loop ends on an error as well as after the last row; without this test a list cut short
    // would pass for complete.
    if (step == SqliteStep::Error)
        return Status::Error(connection.ErrorText());
    return Status::Ok();
}

// A file another program keeps writing cannot be read in one piece now.
Status Busy(const Status &status)
{
    // The case is known by the engine's English wording; other failures pass through unchanged.
    if (status.error.contains(QLatin1String("database is locked")))
        return Status::Error(
            QStringLiteral(
                "The file is busy: another program is writing to it. Try again later. (%1)")
                .arg(status.error));
    return status;
}

} // namespace

Database::Database() : d(std::make_unique<Impl>()) {}

Database::~Database()
{
    Close();
}

Status Database::OpenDatabase(const QString &path, bool readOnly,
                              std::unique_ptr<Database> &database)
{
    // A database already held by the caller is closed first, so reopening the same file does not
    // run into its own lock.
    database.reset();
    const QString file = Absolute(path);
    if (path.isEmpty() || !QFileInfo(file).isFile())
        return Status::Error(QStringLiteral("The file %1 does not exist.").arg(path));
    auto core = std::make_shared<DatabaseCore>();
    core->path = file;
    core->readOnly = readOnly;
    Status status;
    // The lock comes before the connection, so a second writer is turned away before SQLite opens
    // the file. A later failure drops the local core and the lock with it.
    if (!readOnly && !(status = LockFileHolder::Acquire(file, core->lock)))
        return status;
    if (!(status = SqliteConnection::Open(file, readOnly, core->connection)))
        return status;
    // Reading the schema tells a database from any other file (an old Jet file, text).
    QVariant count;
    if (!(status = core->connection->QueryValue("SELECT count(*) FROM sqlite_master", count)))
        return status;
    // A file written to must not carry code of its own that runs on writes.
    if (!readOnly && !(status = CheckNoActiveObjects(*core->connection)))
        return status;
    // For writers only, because switching the journal mode can itself write to the file. DELETE
    // means a rollback journal that is removed on commit.
    if (!readOnly && (!(status = core->connection->Execute("PRAGMA journal_mode = DELETE")) ||
                      !(status = core->connection->Execute("PRAGMA synchronous = FULL"))))
        return status;
    // A connection asked to write can still come back read-only; the core records what was
    // obtained, and ExecuteInTransaction refuses by it.
    core->readOnly = readOnly || core->connection->IsReadOnly();
    // The constructor is private, out of reach of std::make_unique.
    database.reset(new Database());
    database->d->core = std::move(core);
    return Status::Ok();
}

void Database::SetCompactCopyHook(CompactCopyHook hook)
{
    CopyHook() = std::move(hook);
}

Status Database::CompactDatabase(const QString &source, const QString &destination)
{
    const QString from = Absolute(source);
    const QString to = Absolute(destination);
    if (!QFileInfo(from).isFile())
        return Status::Error(QStringLiteral("The file %1 does not exist.").arg(source));
    // The failure paths below delete `to`, so a file that was there before must be refused here.
    if (QFileInfo::exists(to))
        return Status::Error(QStringLiteral("The file %1 already exists.").arg(destination));
    QList<QPair<QString, qint64>> before;
    {
        // SQLite refuses VACUUM on a connection with an open transaction, so `reader` holds the
        // transaction while `connection` writes the copy.
        std::unique_ptr<SqliteConnection> connection, reader;
        Status status = SqliteConnection::Open(from, IsFileReadOnly(from), connection);
        if (status)
            status = SqliteConnection::Open(from, IsFileReadOnly(from), reader);
        if (!status)
            return status;
        // The rows are counted in a read that lasts until the copy is written
        // (closing the reader ends it): no writer can commit in between, so
        // copy and count see one state.
        status = reader->Execute("BEGIN");
        // A plain BEGIN takes no lock yet; the first SELECT in TableCounts starts the read.
        if (status)
            status = TableCounts(*reader, before);
        if (!status)
            return Busy(status);
        std::unique_ptr<SqliteStatement> vacuum;
        status = connection->Prepare("VACUUM INTO ?1", vacuum);
        if (status && (!vacuum->BindText(1, to) || vacuum->Step() != SqliteStep::Done))
            status = Status::Error(connection->ErrorText());
        if (!status)
        {
            QFile::remove(to);
            return Busy(status);
        }
    }
    // Both connections are closed by now, and VerifyCopy opens the file afresh, so it judges the
    // copy as the hook left it.
    if (CopyHook())
        CopyHook()(to);
    const Status verified = VerifyCopy(before, to);
    if (!verified)
    {
        QFile::remove(to);
        return verified;
    }
    // The folder is flushed as well, so that the new directory entry reaches the disk with the
    // content. A copy that cannot be flushed is deleted even though it passed the check.
    Status flushed = FlushFileToDisk(to);
    if (flushed)
        flushed = FlushFolderToDisk(QFileInfo(to).absolutePath());
    if (!flushed)
    {
        QFile::remove(to);
        return Status::Error(flushed.error);
    }
    return Status::Ok();
}

Status Database::VerifyCopy(const QString &source, const QString &copy)
{
    std::unique_ptr<SqliteConnection> original, compacted;
    const Status openedOriginal = SqliteConnection::Open(Absolute(source), true, original);
    const Status openedCopy = SqliteConnection::Open(Absolute(copy), true, compacted);
    // Both are opened, as before; the copy's failure is the one told when both fail.
    if (!openedCopy)
        return openedCopy;
    if (!openedOriginal)
        return openedOriginal;
    // The source is counted as it is now: if its number of rows changed after the copy was made,
    // the check fails.
    QList<QPair<QString, qint64>> before;
    const Status status = TableCounts(*original, before);
    if (!status)
        return status;
    original.reset();
    compacted.reset();
    return VerifyCopy(before, copy);
}

Status Database::VerifyCopy(const QList<QPair<QString, qint64>> &counts, const QString &copy)
{
    std::unique_ptr<SqliteConnection> compacted;
    const Status opened = SqliteConnection::Open(Absolute(copy), true, compacted);
    if (!opened)
        return opened;
    QString report;
    if (!IntegrityCheck(*compacted, &report))
        return Status::Error(QStringLiteral("The compacted copy is damaged: %1").arg(report));
    QList<QPair<QString, qint64>> after;
    const Status status = TableCounts(*compacted, after);
    if (!status)
        return status;
    // Names and counts must both match: ("Storage", 12) against ("Storage", 11) fails, and so does
    // a missing table. The contents of the rows are not compared.
    if (counts != after)
        return Status::Error(QStringLiteral("The compacted copy does not hold the same rows."));
    return Status::Ok();
}

bool Database::IntegrityCheck(SqliteConnection &connection, QString *report)
{
    std::unique_ptr<SqliteStatement> check;
    const Status prepared = connection.Prepare("PRAGMA integrity_check", check);
    if (!prepared)
    {
        SetError(report, prepared.error);
        return false;
    }
    QStringList lines;
    SqliteStep step;
    while ((step = check->Step()) == SqliteStep::Row)
        lines.append(check->ColumnText(0));
    if (step == SqliteStep::Error)
    {
        SetError(report, connection.ErrorText());
        return false;
    }
    SetError(report, lines.join(QLatin1Char('\n')));
    // A sound file gives the single row "ok", a damaged one a row for each problem found, so the
    // whole list is compared and not just its first line.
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

Status Database::OpenFilms(std::unique_ptr<RecordCursor> &cursor)
{
    return OpenRecordset(QStringLiteral("Storage"), cursor);
}

Status Database::OpenRecordset(const QString &table, std::unique_ptr<RecordCursor> &cursor)
{
    cursor.reset();
    if (!d->core || !d->core->IsOpen())
        return Status::Error(QStringLiteral("The database is closed."));
    std::unique_ptr<RecordCursor> opened(new RecordCursor());
    const Status status = opened->d->Open(d->core, table);
    if (!status)
        return status;
    // Handed over only once it has opened; after a failure the caller's pointer stays null.
    cursor = std::move(opened);
    return Status::Ok();
}

void Database::Close()
{
    // Cursors may still hold the core, so dropping this pointer alone would keep the connection
    // and the lock alive. A second call finds no core and does nothing, which lets the destructor
    // call Close again.
    if (d->core)
        d->core->Close();
    d->core.reset();
}

SqliteConnection *Database::Connection() const
{
    // The core keeps ownership, so the pointer must not be used after Close.
    return d->core ? d->core->connection.get() : nullptr;
}

bool Database::IsOpen() const
{
    return d->core && d->core->IsOpen();
}

bool Database::IsReadOnly() const
{
    // A closed database counts as read-only.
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
    QVariant tables;
    // Asking sqlite_master first tells a file without the table, which is version 0, from a query
    // that failed.
    Status status = connection.QueryValue(
        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'TvkMeta'", tables);
    if (!status)
        return status;
    if (tables.toLongLong() == 0)
        return Status::Ok();
    QVariant value;
    status = connection.QueryValue("SELECT value FROM TvkMeta WHERE name = 'SchemaVersion'", value);
    if (!status)
        return status;
    if (!value.isValid() || value.isNull())
        return Status::Ok();
    bool ok = false;
    // " 3 " gives 3, while "abc", an empty text and "-1" are errors; a NULL value has already
    // returned as version 0 above.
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
    Status status = transaction.Begin();
    if (!status)
        return status;
    // A failing statement returns before Commit, so the ones already run are not kept.
    for (const QByteArray &sql : statements)
        if (!(status = connection.Execute(sql)))
            return status;
    return transaction.Commit();
}

void Database::SetBusyHook(void (*hook)())
{
    SetSqliteBusyHook(hook);
}

Status WriteTemplate(int id, const QString &path)
{
    const QString resource = id == kCatalogTemplate  ? QStringLiteral(":/templates/catalog.db")
                             : id == kPeopleTemplate ? QStringLiteral(":/templates/people.db")
                                                     : QString();
    QFile source(resource);
    if (resource.isEmpty() || !source.open(QIODevice::ReadOnly))
        return Status::Error(QStringLiteral("There is no template %1.").arg(id));
    if (QFileInfo::exists(path) && IsFileReadOnly(path))
        return Status::Error(QStringLiteral("The file %1 is read-only.").arg(path));
    // The side files go only after the write has succeeded: until then they belong to the old
    // file, which may need its journal to recover. For "a.db" the first is "a.db-journal".
    const Status written = WriteFileAtomically(path, source.readAll());
    if (!written)
        return Status::Error(written.error);
    // A journal left beside the old file would otherwise be played back into the new one.
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    return Status::Ok();
}
