/*
 * Reads a table's layout from SQLite's schema and turns it into the SQL texts used to read, change
 * and delete its rows. Load runs the steps in a fixed order: find the table, read its columns,
 * require a key column, list the indexes on that key, then build the texts. The texts for updates
 * and inserts depend on the columns involved, so they are put together on request from the same
 * quoted names.
 */
#include "storage/TableSchema.h"

#include "platform/Sqlite.h"

namespace
{

Status ReadColumns(SqliteConnection &connection, TableSchema &schema)
{
    SqliteStatement *info = nullptr;
    const Status status = connection.Cached(
        "SELECT name, upper(type), pk FROM pragma_table_info(?1) ORDER BY cid", info);
    if (!status)
        return status;
    info->BindText(1, schema.table);
    SqliteStep step;
    while ((step = info->Step()) == SqliteStep::Row)
    {
        TableSchema::Column column;
        column.name = info->ColumnText(0);
        column.quoted = SqliteQuoteName(column.name);
        const QString type = info->ColumnText(1);
        // SQLite's affinity rule: a BLOB type or no type at all holds bytes as given.
        column.isBlob = type.contains(QLatin1String("BLOB")) || type.isEmpty();
        // pk is the column's 1-based place in the primary key and 0 outside it. Only the exact
        // type INTEGER makes a key column SQLite's row id; INT does not. The size is read before
        // push_back, so it is this column's own ordinal.
        if (info->ColumnInt64(2) == 1 && type == QLatin1String("INTEGER"))
            schema.keyOrdinal = int(schema.columns.size());
        schema.ordinalByName.insert(column.name.toLower(), int(schema.columns.size()));
        schema.columns.push_back(column);
    }
    info->Reset();
    if (step == SqliteStep::Error)
        return Status::Error(connection.ErrorText());
    // Must follow the loop, as Ordinal searches the map filled there. Film columns this table
    // lacks get -1.
    for (int c = 0; c < FilmColumn::kCount; ++c)
        schema.filmOrdinals[size_t(c)] = schema.Ordinal(FilmColumnName(c));
    return Status::Ok();
}

Status ReadKeyIndexes(SqliteConnection &connection, TableSchema &schema)
{
    SqliteStatement *indexes = nullptr;
    // The count of 1 keeps out indexes over several columns, so the second subquery has just one
    // name to compare with the key.
    const Status status = connection.Cached(
        "SELECT m.name FROM sqlite_master AS m WHERE m.type = 'index' AND m.tbl_name = ?1 "
        "AND (SELECT count(*) FROM pragma_index_info(m.name)) = 1 "
        "AND (SELECT name FROM pragma_index_info(m.name)) = ?2",
        indexes);
    if (!status)
        return status;
    indexes->BindText(1, schema.table);
    indexes->BindText(2, schema.columns[size_t(schema.keyOrdinal)].name);
    while (indexes->Step() == SqliteStep::Row)
        schema.keyIndexes.append(indexes->ColumnText(0));
    indexes->Reset();
    // An INTEGER PRIMARY KEY has no index of its own in sqlite_master, so a name for the key order
    // is added by hand.
    schema.keyIndexes.append(QStringLiteral("PrimaryKey"));
    return Status::Ok();
}

void BuildSql(TableSchema &schema)
{
    const QByteArray key = schema.columns[size_t(schema.keyOrdinal)].quoted;
    QByteArrayList values;
    // For columns Id, Name and a blob Picture, the block query selects Id, Name, length(Picture),
    // so a range of rows is read without handing over the picture bytes.
    for (const auto &column : schema.columns)
        values.append(column.isBlob ? "length(" + column.quoted + ")" : column.quoted);
    schema.keysSql = "SELECT " + key + " FROM " + schema.quotedTable + " ORDER BY " + key;
    schema.blockSql = "SELECT " + values.join(", ") + " FROM " + schema.quotedTable + " WHERE " +
                      key + " BETWEEN ?1 AND ?2 ORDER BY " + key;
    schema.deleteSql = "DELETE FROM " + schema.quotedTable + " WHERE " + key + " = ?1";
    // Non-blob columns get an empty entry, which keeps this list in step with the column ordinals.
    for (const auto &column : schema.columns)
        schema.blobSql.push_back(column.isBlob ? "SELECT " + column.quoted + " FROM " +
                                                     schema.quotedTable + " WHERE " + key + " = ?1"
                                               : QByteArray());
}

} // namespace

// Expects a newly made schema, since columns, key indexes and blob texts are appended without
// clearing.
Status TableSchema::Load(SqliteConnection &connection, const QString &name)
{
    SqliteStatement *find = nullptr;
    Status status = connection.Cached(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE", find);
    if (!status)
        return status;
    find->BindText(1, name);
    const bool found = find->Step() == SqliteStep::Row;
    // Keeps the spelling stored in the file: the index query compares the table name with case,
    // unlike the search above.
    table = found ? find->ColumnText(0) : QString();
    find->Reset();
    if (!found)
        return Status::Error(QStringLiteral("The table %1 does not exist.").arg(name));
    quotedTable = SqliteQuoteName(table);
    if (!(status = ReadColumns(connection, *this)))
        return status;
    // The two steps below use the key ordinal as an index into the columns, so a table without a
    // key must stop here.
    if (keyOrdinal < 0)
        return Status::Error(QStringLiteral("The table %1 has no key column.").arg(table));
    if (!(status = ReadKeyIndexes(connection, *this)))
        return status;
    BuildSql(*this);
    return Status::Ok();
}

int TableSchema::Ordinal(const QString &name) const
{
    return ordinalByName.value(name.toLower(), -1);
}

// Parameters follow the order of the ordinals, with the key last: for ordinals 2 and 5 the values
// are ?1 and ?2 and the key is ?3. The list must not be empty, or SET would have nothing after it.
QByteArray TableSchema::UpdateSql(const std::vector<int> &ordinals) const
{
    QByteArrayList sets;
    for (size_t i = 0; i < ordinals.size(); ++i)
        sets.append(columns[size_t(ordinals[i])].quoted + " = ?" + QByteArray::number(i + 1));
    return "UPDATE " + quotedTable + " SET " + sets.join(", ") + " WHERE " +
           columns[size_t(keyOrdinal)].quoted + " = ?" + QByteArray::number(ordinals.size() + 1);
}

QByteArray TableSchema::InsertSql(const std::vector<int> &ordinals) const
{
    // SQLite accepts no empty column list, so a row without given values needs this form.
    if (ordinals.empty())
        return "INSERT INTO " + quotedTable + " DEFAULT VALUES";
    QByteArrayList names, marks;
    for (size_t i = 0; i < ordinals.size(); ++i)
    {
        names.append(columns[size_t(ordinals[i])].quoted);
        marks.append("?" + QByteArray::number(i + 1));
    }
    return "INSERT INTO " + quotedTable + " (" + names.join(", ") + ") VALUES (" +
           marks.join(", ") + ")";
}
