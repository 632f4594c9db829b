#include "storage/CatalogFiles.h"

#include "platform/MessageIds.h"
#include "platform/ProgramFolder.h"
#include "storage/CatalogSchema.h"
#include "storage/CatalogState.h"
#include "storage/CompactFile.h"
#include "storage/Database.h"
#include "storage/FileChecks.h"
#include "storage/FilmDiscs.h"
#include "storage/FilmList.h"
#include "storage/Loans.h"
#include "storage/RecordCursor.h"
#include "storage/SchemaCheck.h"
#include "storage/SchemaUpgrade.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace
{

// The statements that take a file of schema version `from` to from + 1.
QByteArrayList UpgradeStep(int from, const QByteArray &content)
{
    switch (from)
    {
    case 0:
        // Files written before the TvkMeta table: the tables are the same.
        return {"CREATE TABLE TvkMeta (name TEXT PRIMARY KEY, value TEXT)",
                "INSERT INTO TvkMeta (name, value) VALUES ('SchemaVersion', '1')",
                "INSERT INTO TvkMeta (name, value) VALUES ('Content', '" + content + "')"};
    case 1:
        // Version 2: the film list's covering index (the Time column is widened
        // in place before this step).
        if (content == "catalogue")
            return {FilmList::IndexSql(),
                    "UPDATE TvkMeta SET value = '2' WHERE name = 'SchemaVersion'"};
        return {"UPDATE TvkMeta SET value = '2' WHERE name = 'SchemaVersion'"};
    case 2: {
        // Version 3: every film's fingerprint and volume, in a table of their own.
        QByteArrayList statements;
        if (content == "catalogue")
            statements = FilmDiscTableSql();
        statements.append("UPDATE TvkMeta SET value = '3' WHERE name = 'SchemaVersion'");
        return statements;
    }
    case 3: {
        // Version 4: the loans; every film lent so far gets an open loan from today.
        QByteArrayList step;
        if (content == "catalogue")
            step = LoanTablesSql(LoanToday());
        step << "UPDATE TvkMeta SET value = '4' WHERE name = 'SchemaVersion'";
        return step;
    }
    default:
        return {};
    }
}

// A file of a newer version is refused before anything is written to it; an
// older one is upgraded step by step once its table is known to be ours (a
// read-only one is read as it is: every older version reads the same).
Status CheckSchemaVersion(Database &database, int version, const QByteArray &content)
{
    if (version > kSchemaVersion)
        return Status::Message(kMsgNewerVersion, database.Path());
    for (int from = version; from < kSchemaVersion && !database.IsReadOnly(); ++from)
    {
        if (from == 1 && content == "catalogue" && database.Connection())
        {
            if (!WidenCatalogColumns(*database.Connection()))
                return Status::Ok(); // read as it is; the step is tried again at the next open
        }
        // An older file reads the same, so a step that cannot be written now
        // (a full disk) leaves it as it was and is tried at the next open.
        if (!database.ExecuteInTransaction(UpgradeStep(from, content)))
            return Status::Ok();
    }
    return Status::Ok();
}

// Opens `path` and its table with the named index, the schema version check
// and the blank-record rule.
Status OpenTable(const QString &path, bool readOnly, const QString &table, const QString &index,
                 const QStringList &columns, const QByteArray &content,
                 std::unique_ptr<Database> &database, std::unique_ptr<RecordCursor> &cursor)
{
    const Status opened = Database::OpenDatabase(path, readOnly, database);
    if (!opened)
        return opened;
    int version = 0;
    const Status read = database->ReadSchemaVersion(version);
    if (!read)
        return read;
    if (version > kSchemaVersion)
        return CheckSchemaVersion(*database, version, content);
    // Checked before anything reads the table: a trigger or view would run then.
    const Status own = CheckSchemaObjects(*database->Connection(), table);
    if (!own)
        return own;
    const Status openedTable = database->OpenRecordset(table, cursor);
    if (!openedTable)
        return openedTable;
    if (!HasColumns(*cursor, columns))
        return Status::Error(
            QStringLiteral("The table %1 does not have the expected columns.").arg(table));
    const Status indexed = cursor->SetIndex(index);
    if (!indexed)
        return indexed;
    const Status checked = CheckSchemaVersion(*database, version, content);
    if (!checked)
        return checked;
    return ApplyBlankRecordRule(*cursor);
}

// The differences between compacting the catalogue and the people register.
struct CompactionTarget
{
    int readOnlyMessage;
    int lockedMessage;
    bool readOnly;
    bool locked;
    std::unique_ptr<Database> &database;
    std::unique_ptr<RecordCursor> &cursor;
    QString path;
    QString temporary; // the name of the compacted copy, beside the file
    QString table;
};

// The compacted copy replaces the file in one step, so there is never a moment
// without a whole catalogue.
Status CompactFile(const CompactionTarget &target, QString *setAside)
{
    if (!QFileInfo::exists(target.path))
        return Status::Ok();
    return CompactDatabaseFile(target.path, target.temporary, setAside);
}

// The catalogue or the people register as a compaction target.
CompactionTarget TargetOf(CatalogState &state, CompactionKind kind, const QString &path)
{
    if (kind == CompactionKind::Catalogue)
        return CompactionTarget{24,
                                22,
                                state.g_bCatalogReadOnly,
                                state.g_bCatalogLocked,
                                state.m_dbCatalog,
                                state.m_rsCatalog,
                                path,
                                QStringLiteral("tvkmdb.tmp"),
                                QStringLiteral("Storage")};
    return CompactionTarget{25,
                            23,
                            state.g_bPeopleReadOnly,
                            state.g_bPeopleLocked,
                            state.m_dbPeople,
                            state.m_rsPeople,
                            path,
                            QStringLiteral("pmdb.tmp"),
                            QStringLiteral("Acter")};
}

} // namespace

Status ApplyBlankRecordRule(RecordCursor &cursor)
{
    if (!cursor.IsEOF() || !cursor.IsBOF())
        return Status::Ok();
    Status status = cursor.AddNew();
    if (status)
        status = cursor.Update();
    if (!status)
        return status;
    cursor.MoveLast();
    return Status::Ok();
}

QString FileSizeKbText(const QString &path)
{
    const double kilobytes = double(QFileInfo(path).size()) / 1024.0;
    QString text = QString::number(kilobytes, 'g', 15);
    return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

Status UpgradeCatalogFile(Database &database)
{
    int version = 0;
    Status status = database.ReadSchemaVersion(version);
    if (!status || version >= kSchemaVersion || database.IsReadOnly())
        return status;
    if (!(status = CheckSchemaObjects(*database.Connection(), QStringLiteral("Storage"))))
        return status;
    return CheckSchemaVersion(database, version, "catalogue");
}

Status OpenCatalogFile(CatalogState &state, const QString &path, bool readOnly)
{
    std::unique_ptr<Database> database;
    std::unique_ptr<RecordCursor> cursor;
    const Status opened =
        OpenTable(path, readOnly, QStringLiteral("Storage"), QStringLiteral("Key"),
                  StorageColumns(), "catalogue", database, cursor);
    if (!opened && opened.message == 0)
    {
        Status refused = Status::Message(kMsgCatalogueDamaged, opened.error);
        refused.source = opened.source;
        return refused;
    }
    if (!opened)
        return opened;
    state.m_rsCatalog = std::move(cursor);
    state.m_dbCatalog = std::move(database);
    return Status::Ok();
}

Status OpenPeopleFile(CatalogState &state, const QString &path, bool readOnly)
{
    std::unique_ptr<Database> database;
    std::unique_ptr<RecordCursor> cursor;
    const Status opened =
        OpenTable(path, readOnly, QStringLiteral("Acter"), QStringLiteral("KeyAct"), ActerColumns(),
                  "people", database, cursor);
    if (!opened)
        return opened;
    state.m_rsPeople = std::move(cursor);
    state.m_dbPeople = std::move(database);
    return Status::Ok();
}

Status CreateCatalogFile(const QString &path)
{
    return WriteTemplate(kCatalogTemplate, path);
}

Status CreatePeopleFile(const QString &path)
{
    return WriteTemplate(kPeopleTemplate, path);
}

Status CompactionRefusal(const CatalogState &state, CompactionKind kind, const QString &path)
{
    const bool catalogue = kind == CompactionKind::Catalogue;
    const bool readOnly = catalogue ? state.g_bCatalogReadOnly : state.g_bPeopleReadOnly;
    const bool locked = catalogue ? state.g_bCatalogLocked : state.g_bPeopleLocked;
    if (readOnly)
        return Status::Message(catalogue ? kMsgCatalogueReadOnly : kMsgPeopleReadOnly);
    if (locked)
        return Status::Message(catalogue ? kMsgCatalogueLocked : kMsgPeopleLocked);
    if (path.isEmpty())
        return Status::Error(QString());
    return Status::Ok();
}

Status CompactDatabaseFile(CatalogState &state, CompactionKind kind, const QString &path,
                           QString *setAside)
{
    const Status refused = CompactionRefusal(state, kind, path);
    if (!refused)
        return refused;
    const CompactionTarget target = TargetOf(state, kind, path);
    target.cursor.reset();
    target.database.reset();
    Status status = CompactFile(target, setAside);
    Status opened = Database::OpenDatabase(target.path, false, target.database);
    if (opened)
        opened = target.database->OpenRecordset(target.table, target.cursor);
    else
        target.cursor.reset();
    if (!target.cursor)
        status = Status::Error(status.IsOk() ? opened.error
                                             : status.error + QLatin1Char('\n') + opened.error);
    return status;
}
