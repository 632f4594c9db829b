#pragma once

#include "platform/Status.h"
#include "storage/CatalogSchema.h"

#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <functional>

class Database;
class SqliteConnection;
class SqliteStatement;

// The film list's own walk of the catalogue: the text columns only, from the
// covering index "ListCover" when the file has it, so listing tens of
// thousands of films reads no picture pages.
namespace FilmList
{

// Columns 0-16 of Storage (MovieName ... User): what a list row shows.
constexpr int kFields = FilmColumn::kListCount;
using Fields = std::array<QVariant, kFields>;

constexpr const char *kIndexName = "ListCover";

bool HasIndex(SqliteConnection &connection);
// The statement that makes the index.
QByteArray IndexSql();
// Creates the index when missing (a writable file); the table is untouched.
Status CreateIndex(SqliteConnection &connection);
// The walk's query: by the index when `indexed`, else by the table (a
// read-only older file).
QByteArray WalkSql(bool indexed);

// Walk asks the system to read the whole file ahead when it holds at most
// this many bytes per film (no pictures).
constexpr int64_t kReadAheadBytes = 4096;

// Calls `row` for every film in key order (the record order of a cursor on
// Storage) with its key and fields 0-16. A failure carries the engine's text.
Status Walk(Database &database, const std::function<void(int64_t key, const Fields &)> &row);

// Fields 0-16 of the film with `key`; `found` is false when there is none.
Status ReadOne(Database &database, int64_t key, Fields &fields, bool &found);

// Calls `row` with the key and the texts of `columns` (names of Storage) for
// every film in key order, reading neither pictures nor other columns.
Status WalkColumns(Database &database, const QStringList &columns,
                   const std::function<void(int64_t key, const QVariantList &)> &row);

// One row of WalkRows, valid only during the call: the values as the engine
// holds them, so that a caller can skip a text it has met before without
// making a string of it. Column numbers are those of the list asked for.
class RowValues
{
public:
    explicit RowValues(const SqliteStatement &statement) : m_statement(statement) {}
    int64_t Key() const;
    bool IsNull(int column) const;
    bool IsBlob(int column) const;
    // True when the column holds a text; Utf8 gives its bytes.
    bool IsText(int column) const;
    QByteArrayView Utf8(int column) const;
    // The value as WalkColumns gives it.
    QVariant Value(int column) const;

private:
    const SqliteStatement &m_statement;
};

// WalkColumns without making the values: `row` reads what it needs.
Status WalkRows(Database &database, const QStringList &columns,
                const std::function<void(const RowValues &)> &row);

} // namespace FilmList
