#include "storage/SchemaUpgrade.h"

#include "platform/Sqlite.h"

#include <QStringList>

namespace
{

const QString kNarrowTime = QStringLiteral("length(Time) <= 10");
const QString kWideTime = QStringLiteral("length(Time) <= 30");
const QString kTable = QStringLiteral("Storage");
const QString kWidened = QStringLiteral("Storage_widened");

void SetError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

bool ReadSql(SqliteConnection &connection, const char *sql, QStringList &out, QString *error)
{
    std::unique_ptr<SqliteStatement> query = connection.Prepare(sql, error);
    if (!query)
        return false;
    SqliteStep step;
    while ((step = query->Step()) == SqliteStep::Row)
        out << query->ColumnText(0);
    if (step == SqliteStep::Error)
    {
        SetError(error, query->ErrorText());
        return false;
    }
    return true;
}

bool Run(SqliteConnection &connection, const QString &sql, QString *error)
{
    return connection.Execute(sql.toUtf8(), error);
}

} // namespace

bool WidenCatalogColumns(SqliteConnection &connection, QString *error)
{
    QStringList table;
    if (!ReadSql(connection,
                 "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'Storage'", table,
                 error))
        return false;
    // Only the table as this program made it is rebuilt; anything else is left alone.
    const QString prefix = QStringLiteral("CREATE TABLE ") + kTable;
    if (table.size() != 1 || !table[0].startsWith(prefix) || table[0].count(kNarrowTime) != 1)
        return true;
    QStringList indexes;
    if (!ReadSql(connection,
                 "SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Storage' "
                 "AND sql IS NOT NULL",
                 indexes, error))
        return false;
    QString widened = table[0];
    widened.replace(kNarrowTime, kWideTime);
    widened.replace(0, prefix.size(), QStringLiteral("CREATE TABLE ") + kWidened);

    // A CHECK cannot be altered in place: the table is rebuilt under its own
    // name in one transaction, keys and key counter kept.
    SqliteTransaction transaction(connection);
    if (!transaction.Begin(error))
        return false;
    const bool ok =
        Run(connection, widened, error) &&
        Run(connection, QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(kWidened, kTable),
            error) &&
        // The key counter goes on where it was, even past deleted last films.
        Run(connection, QStringLiteral("DELETE FROM sqlite_sequence WHERE name = '%1'").arg(kWidened),
            error) &&
        Run(connection,
            QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT '%1', seq FROM "
                           "sqlite_sequence WHERE name = '%2'")
                .arg(kWidened, kTable),
            error) &&
        Run(connection, QStringLiteral("DROP TABLE %1").arg(kTable), error) &&
        Run(connection, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(kWidened, kTable), error);
    if (!ok)
    {
        transaction.Rollback();
        return false;
    }
    for (const QString &index : indexes)
    {
        if (!Run(connection, index, error))
        {
            transaction.Rollback();
            return false;
        }
    }
    return transaction.Commit(error);
}
