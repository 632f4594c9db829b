#include "storage/FilmList.h"

#include "platform/Sqlite.h"
#include "storage/CatalogSchema.h"
#include "storage/Database.h"

namespace FilmList
{
namespace
{

QByteArray ColumnList()
{
    QByteArrayList names;
    for (int column = 0; column < kFields; ++column)
        names.append(SqliteQuoteName(FilmColumnName(column)));
    return names.join(", ");
}

} // namespace

bool HasIndex(SqliteConnection &connection)
{
    QVariant found;
    return connection
               .QueryValue(
                   "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'ListCover'",
                   found)
               .IsOk() &&
           found.toLongLong() > 0;
}

QByteArray IndexSql()
{
    return "CREATE INDEX IF NOT EXISTS \"ListCover\" ON Storage (\"key\", " + ColumnList() + ")";
}

Status CreateIndex(SqliteConnection &connection)
{
    return connection.Execute(IndexSql());
}

QByteArray WalkSql(bool indexed)
{
    return "SELECT \"key\", " + ColumnList() + " FROM Storage" +
           (indexed ? " INDEXED BY \"ListCover\"" : "") + " ORDER BY \"key\"";
}

Status Walk(Database &database, const std::function<void(int64_t key, const Fields &)> &row)
{
    SqliteConnection *connection = database.Connection();
    if (!connection)
        return Status::Error(QStringLiteral("The database is closed."));
    std::unique_ptr<SqliteStatement> walk;
    const Status status = connection->Prepare(WalkSql(HasIndex(*connection)), walk);
    if (!status)
        return status;
    Fields fields;
    SqliteStep step;
    while ((step = walk->Step()) == SqliteStep::Row)
    {
        for (int i = 0; i < kFields; ++i)
            fields[size_t(i)] = walk->ColumnVariant(i + 1);
        row(walk->ColumnInt64(0), fields);
    }
    if (step == SqliteStep::Error)
        return Status::Error(walk->ErrorText());
    return Status::Ok();
}

Status ReadOne(Database &database, int64_t key, Fields &fields, bool &found)
{
    found = false;
    SqliteConnection *connection = database.Connection();
    if (!connection)
        return Status::Error(QStringLiteral("The database is closed."));
    SqliteStatement *read = nullptr;
    const Status status =
        connection->Cached("SELECT " + ColumnList() + " FROM Storage WHERE \"key\" = ?1", read);
    if (!status)
        return status;
    read->BindInt64(1, key);
    const SqliteStep step = read->Step();
    if (step == SqliteStep::Row)
    {
        found = true;
        for (int i = 0; i < kFields; ++i)
            fields[size_t(i)] = read->ColumnVariant(i);
    }
    const QString error = step == SqliteStep::Error ? read->ErrorText() : QString();
    read->Reset();
    return error.isEmpty() ? Status::Ok() : Status::Error(error);
}

int64_t RowValues::Key() const
{
    return m_statement.ColumnInt64(0);
}

bool RowValues::IsNull(int column) const
{
    return m_statement.ColumnIsNull(column + 1);
}

bool RowValues::IsBlob(int column) const
{
    return m_statement.ColumnType(column + 1) == SqliteType::Blob;
}

bool RowValues::IsText(int column) const
{
    return m_statement.ColumnType(column + 1) == SqliteType::Text;
}

QByteArrayView RowValues::Utf8(int column) const
{
    return m_statement.ColumnUtf8(column + 1);
}

QVariant RowValues::Value(int column) const
{
    return m_statement.ColumnVariant(column + 1);
}

Status WalkRows(Database &database, const QStringList &columns,
                const std::function<void(const RowValues &)> &row)
{
    SqliteConnection *connection = database.Connection();
    if (!connection)
        return Status::Error(QStringLiteral("The database is closed."));
    QByteArrayList names;
    for (const QString &column : columns)
        names.append(SqliteQuoteName(column));
    std::unique_ptr<SqliteStatement> walk;
    const Status status = connection->Prepare(
        "SELECT \"key\", " + names.join(", ") + " FROM Storage ORDER BY \"key\"", walk);
    if (!status)
        return status;
    const RowValues values(*walk);
    SqliteStep step;
    while ((step = walk->Step()) == SqliteStep::Row)
        row(values);
    if (step == SqliteStep::Error)
        return Status::Error(walk->ErrorText());
    return Status::Ok();
}

Status WalkColumns(Database &database, const QStringList &columns,
                   const std::function<void(int64_t key, const QVariantList &)> &row)
{
    QVariantList values;
    return WalkRows(database, columns, [&](const RowValues &walked) {
        values.clear();
        for (int i = 0; i < columns.size(); ++i)
            values.append(walked.Value(i));
        row(walked.Key(), values);
    });
}

} // namespace FilmList
