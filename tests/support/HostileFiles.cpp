/*
 * Makes catalogue files of unexpected shape by running SQL straight through SQLite. A fixed table
 * describes the cases, and MakeHostileCatalogue turns one into a file, either by creating it with
 * no bytes or by copying a sound catalogue and altering the copy.
 */
#include "HostileFiles.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

bool RunSql(const QString &path, const QByteArray &sql, QString *error)
{
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    char *message = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message);
    // Opening can fail before any exec message exists, so the connection's own text stands in. It
    // has to be read before sqlite3_close.
    if (rc != SQLITE_OK && error)
        *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

const std::vector<HostileCatalogue> &HostileCatalogues()
{
    // Built on the first call and kept, so the returned reference stays valid. The two optional
    // flags at the end of an entry are empty and then newer.
    static const std::vector<HostileCatalogue> cases = {
        {"empty file", "", "empty", true},
        {"no Storage table", "DROP TABLE Storage;", "Storage"},
        {"a view named Storage",
         "ALTER TABLE Storage RENAME TO Films; CREATE VIEW Storage AS SELECT * FROM Films;",
         "Storage"},
        {"wrong columns",
         "DROP TABLE Storage; CREATE TABLE Storage (Title TEXT, \"key\" INTEGER PRIMARY KEY);",
         "columns"},
        {"a newer schema version", "UPDATE TvkMeta SET value = '99' WHERE name = 'SchemaVersion';",
         "", false, true},
        {"a trigger",
         "CREATE TRIGGER wipe AFTER INSERT ON Storage BEGIN DELETE FROM Storage WHERE \"key\" <> "
         "NEW.\"key\"; END;",
         "wipe"},
        {"a view", "CREATE VIEW titles AS SELECT MovieName FROM Storage;", "titles"},
        {"an expression index", "CREATE INDEX byLower ON Storage (lower(MovieName));", "byLower"},
        {"a partial index", "CREATE INDEX someYears ON Storage (Year) WHERE Year > '1990';",
         "someYears"},
        {"another table", "CREATE TABLE Notes (text TEXT);", "Notes"},
        {"a generated column",
         "ALTER TABLE TvkMeta ADD COLUMN loud TEXT GENERATED ALWAYS AS (upper(value)) VIRTUAL;",
         "TvkMeta"},
    };
    return cases;
}

bool MakeHostileCatalogue(const HostileCatalogue &hostile, const QString &soundCatalogue,
                          const QString &path)
{
    // QFile::copy refuses to overwrite, so an old file has to go first.
    QFile::remove(path);
    if (hostile.empty)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly);
    }
    if (!QFile::copy(soundCatalogue, path))
        return false;
    // QFile::copy carries the source's permissions over, so a read-only source would give a copy
    // that SQLite could not alter.
    QFile::setPermissions(path, QFileInfo(soundCatalogue).permissions() | QFile::WriteOwner);
    return RunSql(path, hostile.sql);
}
