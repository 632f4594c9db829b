#include "storage/FilmList.h"

#include "platform/Sqlite.h"
#include "storage/Database.h"

namespace FilmList
{
namespace
{

const char *const kColumns[kFields] = {
    "MovieName", "Label",       "Janr", "Year",    "Country", "Company", "Regisser", "Role",     "Time",
    "Resolution", "AudioFormat", "FPS", "FileLen", "CDN",     "Video",   "FileName", "User"};

QByteArray ColumnList()
{
    QByteArrayList names;
    for (const char *name : kColumns)
        names.append(SqliteQuoteName(QLatin1String(name)));
    return names.join(", ");
}

} // namespace

bool HasIndex(SqliteConnection &connection)
{
    bool ok = false;
    const QVariant found = connection.QueryValue(
        "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'ListCover'", &ok);
    return ok && found.toLongLong() > 0;
}

QByteArray IndexSql()
{
    return "CREATE INDEX IF NOT EXISTS \"ListCover\" ON Storage (\"key\", " + ColumnList() + ")";
}

bool CreateIndex(SqliteConnection &connection, QString *error)
{
    return connection.Execute(IndexSql(), error);
}

QByteArray WalkSql(bool indexed)
{
    return "SELECT \"key\", " + ColumnList() + " FROM Storage" +
           (indexed ? " INDEXED BY \"ListCover\"" : "") + " ORDER BY \"key\"";
}

bool Walk(Database &database, const std::function<void(int64_t key, const Fields &)> &row,
          QString *error)
{
    SqliteConnection *connection = database.Connection();
    if (!connection)
    {
        if (error)
            *error = QStringLiteral("The database is closed.");
        return false;
    }
    auto walk = connection->Prepare(WalkSql(HasIndex(*connection)), error);
    if (!walk)
        return false;
    Fields fields;
    SqliteStep step;
    while ((step = walk->Step()) == SqliteStep::Row)
    {
        for (int i = 0; i < kFields; ++i)
            fields[size_t(i)] = walk->ColumnVariant(i + 1);
        row(walk->ColumnInt64(0), fields);
    }
    if (step == SqliteStep::Error)
    {
        if (error)
            *error = walk->ErrorText();
        return false;
    }
    return true;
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

bool WalkRows(Database &database, const QStringList &columns,
              const std::function<void(const RowValues &)> &row, QString *error)
{
    SqliteConnection *connection = database.Connection();
    if (!connection)
    {
        if (error)
            *error = QStringLiteral("The database is closed.");
        return false;
    }
    QByteArrayList names;
    for (const QString &column : columns)
        names.append(SqliteQuoteName(column));
    auto walk = connection->Prepare("SELECT \"key\", " + names.join(", ") +
                                        " FROM Storage ORDER BY \"key\"",
                                    error);
    if (!walk)
        return false;
    const RowValues values(*walk);
    SqliteStep step;
    while ((step = walk->Step()) == SqliteStep::Row)
        row(values);
    if (step == SqliteStep::Error)
    {
        if (error)
            *error = walk->ErrorText();
        return false;
    }
    return true;
}

bool WalkColumns(Database &database, const QStringList &columns,
                 const std::function<void(int64_t key, const QVariantList &)> &row, QString *error)
{
    QVariantList values;
    return WalkRows(
        database, columns,
        [&](const RowValues &walked) {
            values.clear();
            for (int i = 0; i < columns.size(); ++i)
                values.append(walked.Value(i));
            row(walked.Key(), values);
        },
        error);
}

} // namespace FilmList
