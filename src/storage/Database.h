#pragma once

#include "platform/Status.h"

#include <QByteArrayList>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>

class RecordCursor;
class SqliteConnection;

// An open catalogue or people database file: DAO's database object over SQLite.
class Database
{
public:
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens `path` into `database`; a failure carries the engine's text.
    // Opening for writing creates the lock file, closing removes it; it fails
    // while another process holds the lock. A missing file is never created.
    static Status OpenDatabase(const QString &path, bool readOnly,
                               std::unique_ptr<Database> &database);
    // Writes a compacted, checked copy of `source` to `destination`.
    static Status CompactDatabase(const QString &source, const QString &destination);
    // The check a compacted copy must pass: integrity "ok" and every table with
    // the same number of rows as in the source.
    static Status VerifyCopy(const QString &source, const QString &copy);
    // The same check against row counts already read (name order, as TableCounts gives).
    static Status VerifyCopy(const QList<QPair<QString, qint64>> &counts, const QString &copy);
    // Runs between writing the compacted copy and checking it (tests damage the copy here).
    using CompactCopyHook = std::function<void(const QString &copy)>;
    static void SetCompactCopyHook(CompactCopyHook hook);
    // Called on the waiting thread when a statement of any database first has
    // to wait for a lock another connection holds.
    static void SetBusyHook(void (*hook)());

    // A table cursor in key order ("Storage" or "Acter"); a failure when the table is missing.
    Status OpenRecordset(const QString &table, std::unique_ptr<RecordCursor> &cursor);
    // The cursor of the catalogue's film table, in key order.
    Status OpenFilms(std::unique_ptr<RecordCursor> &cursor);
    void Close();

    bool IsOpen() const;
    bool IsReadOnly() const;
    // The absolute path of the file.
    QString Path() const;
    // The engine connection, for the walks of storage that need no cursor;
    // nullptr once closed.
    SqliteConnection *Connection() const;
    // PRAGMA integrity_check; `report` receives the engine's lines ("ok" when sound).
    bool IntegrityCheck(QString *report = nullptr) const;
    // TvkMeta.SchemaVersion into `version`: 0 for a file without the TvkMeta
    // table or without that row. An Error when it cannot be read or is no number.
    Status ReadSchemaVersion(int &version) const;
    // Runs `statements` in one write transaction; nothing changes when one fails.
    Status ExecuteInTransaction(const QByteArrayList &statements);

private:
    Database();
    static bool IntegrityCheck(SqliteConnection &connection, QString *report);
    struct Impl;
    std::unique_ptr<Impl> d;
    friend class RecordCursor;
};

// Template ids: the empty catalogue and the empty people register.
enum TemplateId
{
    kCatalogTemplate = 101,
    kPeopleTemplate = 102,
};

// Writes the template's bytes to `path`, replacing the file's content.
Status WriteTemplate(int id, const QString &path);
