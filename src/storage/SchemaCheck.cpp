/*
 * Decides whether a SQLite file holds only the objects the program makes, and whether it can be
 * opened as a catalogue. Both object checks share one walk over sqlite_master, strict when it is
 * given a table name and lenient when the name is empty. The names it collects become a refusal
 * tagged with a source, which tells it apart from other failures. The catalogue check adds tests
 * of the file, its version, its columns and its integrity around the strict walk, and stops at the
 * first one that fails.
 */
#include "storage/SchemaCheck.h"

#include "platform/MessageIds.h"
#include "platform/Sqlite.h"
#include "storage/CatalogSchema.h"
#include "storage/Database.h"
#include "storage/RecordCursor.h"

#include <QFileInfo>
#include <QStringList>

namespace
{

bool Same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool IsPlainTable(const QString &sql)
{
    // A virtual table is also listed with type "table", but its stored text starts with CREATE
    // VIRTUAL TABLE and so does not match.
    return sql.trimmed().startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive);
}

// The engine's own tables: the autonumber counters and the planner's statistics.
bool IsEngineTable(const QString &name)
{
    return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

// Tables this program keeps beside the main table of a file.
bool IsCompanionTable(const QString &table, const QString &name)
{
    return Same(table, QStringLiteral("Storage")) &&
           (Same(name, QStringLiteral("FilmDisc")) || Same(name, QStringLiteral("Loans")) ||
            Same(name, QStringLiteral("Borrowers")));
}

// Runs a counting query that takes the name as ?1. The statement belongs to the connection's
// cache, so it is reset before returning; otherwise its next user would find it part-way through.
// The count is 0 after a failed step too, so it means something only when the status is Ok.
Status Count(SqliteConnection &connection, const QByteArray &sql, const QString &name,
             qint64 &count)
{
    SqliteStatement *query = nullptr;
    const Status status = connection.Cached(sql, query);
    if (!status)
        return status;
    query->BindText(1, name);
    const SqliteStep step = query->Step();
    count = step == SqliteStep::Row ? query->ColumnInt64(0) : 0;
    query->Reset();
    return step == SqliteStep::Error ? Status::Error(connection.ErrorText()) : Status::Ok();
}

// An index the engine evaluates only on stored values: no expression, no WHERE.
Status IsPlainIndex(SqliteConnection &connection, const QString &name, bool &plain)
{
    qint64 expressions = 0, partial = 0;
    // A cid of -2 marks an expression, and key = 1 leaves out the extra columns SQLite stores with
    // each index entry.
    Status status =
        Count(connection, "SELECT count(*) FROM pragma_index_xinfo(?1) WHERE key = 1 AND cid = -2",
              name, expressions);
    if (status)
        status = Count(connection,
                       "SELECT count(*) FROM sqlite_master AS m, pragma_index_list(m.tbl_name) "
                       "AS l WHERE m.type = 'index' AND m.name = ?1 AND l.name = m.name "
                       "AND l.partial = 1",
                       name, partial);
    // If a query failed, the counts may still be 0 and the result true, so callers test the status
    // first.
    plain = expressions == 0 && partial == 0;
    return status;
}

// Columns the engine computes (generated) are hidden from the table's column list.
Status HasOnlyStoredColumns(SqliteConnection &connection, const QString &table, bool &stored)
{
    qint64 hidden = 0;
    const Status status = Count(
        connection, "SELECT count(*) FROM pragma_table_xinfo(?1) WHERE hidden <> 0", table, hidden);
    stored = hidden == 0;
    return status;
}

Status NotACatalogue(const QString &why)
{
    return Status::Message(kMsgCatalogueDamaged, why);
}

} // namespace

bool HasColumns(const RecordCursor &cursor, const QStringList &names)
{
    // Comparing the sizes first rejects extra columns and keeps the index valid for both lists.
    if (cursor.FieldCount() != names.size())
        return false;
    for (int i = 0; i < names.size(); ++i)
        if (cursor.FieldName(i).compare(names[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

namespace
{

// Lists the objects of the file that are not this program's. With `table`
// empty only those that run when a table is written count (triggers, views,
// indexes on expressions or with WHERE, generated columns); otherwise
// everything but `table`, TvkMeta, the catalogue's loan tables, the engine's
// tables and plain indexes on them.
Status ForeignObjects(SqliteConnection &connection, const QString &table, QStringList &foreign,
                      bool &hasTable)
{
    // This statement is owned here rather than cached, and stays open while the loop runs the
    // cached counting queries on the same connection.
    std::unique_ptr<SqliteStatement> objects;
    Status status = connection.Prepare(
        "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid", objects);
    if (!status)
        return status;
    const bool strict = !table.isEmpty();
    const QString meta = QStringLiteral("TvkMeta");
    SqliteStep step;
    while ((step = objects->Step()) == SqliteStep::Row)
    {
        const QString type = objects->ColumnText(0);
        const QString name = objects->ColumnText(1);
        const QString owner = objects->ColumnText(2);
        const QString sql = objects->ColumnText(3);
        bool ours = false;
        if (type == QLatin1String("table"))
        {
            // Set only in a strict walk, and only by an ordinary table: a view or virtual table of
            // the same name does not count as the table being there.
            hasTable = hasTable || (strict && Same(name, table) && IsPlainTable(sql));
            ours = IsEngineTable(name) || !strict ||
                   ((Same(name, table) || Same(name, meta) || IsCompanionTable(table, name)) &&
                    IsPlainTable(sql));
            // An accepted table can still turn foreign here, since the answer about generated
            // columns overwrites the flag. Engine tables and virtual tables skip this query.
            if (ours && !IsEngineTable(name) && IsPlainTable(sql) &&
                !(status = HasOnlyStoredColumns(connection, name, ours)))
                return status;
        }
        else if (type == QLatin1String("index"))
        {
            // An index is judged by the table it belongs to, not by its own name, so the ones
            // SQLite makes for UNIQUE columns pass along with their table.
            ours = !strict || Same(owner, table) || Same(owner, meta) || IsEngineTable(owner) ||
                   IsCompanionTable(table, owner);
            if (ours && !(status = IsPlainIndex(connection, name, ours)))
                return status;
        }
        // Triggers and views match neither branch above, so they are listed in both modes.
        if (!ours)
            foreign << QStringLiteral("%1 \"%2\"").arg(type, name);
    }
    // A walk cut short by an error must not pass for a complete list.
    if (step == SqliteStep::Error)
        return Status::Error(connection.ErrorText());
    return Status::Ok();
}

// Joins the names behind the fixed sentence, which ForeignObjectNames later cuts off again. The
// source is what marks the failure as this kind.
Status Refusal(const QStringList &foreign)
{
    Status refused =
        Status::Error(QLatin1String(kForeignObjectsText) + foreign.join(QStringLiteral(", ")));
    refused.source = QLatin1String(kForeignObjectsSource);
    return refused;
}

} // namespace

Status CheckSchemaObjects(SqliteConnection &connection, const QString &table)
{
    QStringList foreign;
    bool hasTable = false;
    const Status status = ForeignObjects(connection, table, foreign, hasTable);
    if (!status)
        return status;
    // A file without the table is simply some other file, whatever else it holds.
    if (!hasTable)
        return Status::Error(QStringLiteral("The table %1 does not exist.").arg(table));
    return foreign.isEmpty() ? Status::Ok() : Refusal(foreign);
}

// The empty table name selects the lenient walk, in which the table flag stays false and is not
// looked at.
Status CheckNoActiveObjects(SqliteConnection &connection)
{
    QStringList foreign;
    bool hasTable = false;
    const Status status = ForeignObjects(connection, QString(), foreign, hasTable);
    if (!status)
        return status;
    return foreign.isEmpty() ? Status::Ok() : Refusal(foreign);
}

QString ForeignObjectNames(const Status &status)
{
    const QString text = status.error;
    return text.startsWith(QLatin1String(kForeignObjectsText))
               ? text.mid(int(qstrlen(kForeignObjectsText)))
               : text;
}

Status CheckCatalogCopy(const QString &path)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return Status::Error(QStringLiteral("The file %1 does not exist.").arg(path));
    // SQLite opens a zero-length file as a valid empty database, so this case is caught before
    // opening.
    if (file.size() == 0)
        return NotACatalogue(QStringLiteral("The file is empty."));
    std::unique_ptr<Database> database;
    Status status = Database::OpenDatabase(path, true, database);
    if (!status)
        return NotACatalogue(status.error);
    int version = 0;
    if (!(status = database->ReadSchemaVersion(version)))
        return NotACatalogue(status.error);
    // Only a newer version is refused; an older one goes on to the remaining tests.
    if (version > kSchemaVersion)
        return Status::Message(kMsgNewerVersion, file.absoluteFilePath());
    if (!(status = CheckSchemaObjects(*database->Connection(), QStringLiteral("Storage"))))
    {
        // The new message replaces the whole status, so the source is copied over; without it the
        // caller could not recognise a refusal for foreign objects.
        Status refused = NotACatalogue(status.error);
        refused.source = status.source;
        return refused;
    }
    std::unique_ptr<RecordCursor> cursor;
    if (!(status = database->OpenRecordset(QStringLiteral("Storage"), cursor)))
        return NotACatalogue(status.error);
    if (!HasColumns(*cursor, StorageColumns()))
        return NotACatalogue(
            QStringLiteral("The table Storage does not have the expected columns."));
    cursor.reset();
    QString report;
    if (!database->IntegrityCheck(&report))
        return NotACatalogue(QStringLiteral("The file is damaged: %1").arg(report));
    return Status::Ok();
}
