#pragma once

#include "platform/Status.h"
#include "storage/CatalogSchema.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

class SqliteConnection;

// A table's columns as the cursor needs them, and the SQL texts built once
// from the names read out of the schema (values are always bound).
struct TableSchema
{
    struct Column
    {
        QString name;
        QByteArray quoted;
        bool isBlob = false;
    };

    QString table;
    QByteArray quotedTable;
    std::vector<Column> columns;
    int keyOrdinal = -1;
    QStringList keyIndexes;            // indexes on the key column alone
    QHash<QString, int> ordinalByName; // lower-case names
    // The ordinal of each FilmColumn's name (-1 for none): a film read per row
    // looks no names up.
    std::array<int, FilmColumn::kCount> filmOrdinals{};

    QByteArray keysSql;  // all keys in order
    QByteArray blockSql; // rows with keys in [?1, ?2]: values, blob lengths
    QByteArray deleteSql;
    std::vector<QByteArray> blobSql; // per column; empty for non-blob columns

    // Reads the schema of `name` (matched without regard to case). Fails when the
    // table is missing or has no INTEGER PRIMARY KEY column.
    Status Load(SqliteConnection &connection, const QString &name);
    int Ordinal(const QString &name) const;
    QByteArray UpdateSql(const std::vector<int> &ordinals) const;
    QByteArray InsertSql(const std::vector<int> &ordinals) const;
};
