#include "storage/SchemaUpgrade.h"

#include "platform/Sqlite.h"

#include <QStringList>

namespace
{

const QString kNarrowTime = QStringLiteral("length(Time) <= 10");
const QString kWideTime = QStringLiteral("length(Time) <= 30");
const QString kTable = QStringLiteral("Storage");

Status ReadSql(SqliteConnection &connection, const char *sql, QStringList &out)
{
    std::unique_ptr<SqliteStatement> query;
    const Status status = connection.Prepare(sql, query);
    if (!status)
        return status;
    SqliteStep step;
    while ((step = query->Step()) == SqliteStep::Row)
        out << query->ColumnText(0);
    if (step == SqliteStep::Error)
        return Status::Error(query->ErrorText());
    return Status::Ok();
}

} // namespace

Status WidenCatalogColumns(SqliteConnection &connection)
{
    QStringList table;
    const Status read =
        ReadSql(connection,
                "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'Storage'", table);
    if (!read)
        return read;
    // Only the table as this program made it is changed; anything else is left alone.
    const QString prefix = QStringLiteral("CREATE TABLE ") + kTable;
    if (table.size() != 1 || !table[0].startsWith(prefix) || table[0].count(kNarrowTime) != 1)
        return Status::Ok();
    // A wider CHECK only lets more rows in: the definition changes in place and
    // no row is copied, so a catalogue of thousands of pictures opens at once.
    return connection.EditTableDefinition(kTable, kNarrowTime, kWideTime);
}
