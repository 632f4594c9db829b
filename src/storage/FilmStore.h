#pragma once

#include "platform/Status.h"
#include "storage/CatalogSchema.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

class Database;
class RecordCursor;
class SqliteConnection;
class SqliteStatement;

// Which columns of Storage a read or a write touches, by FilmColumn number.
using FilmColumnSet = std::bitset<FilmColumn::kCount>;

FilmColumnSet FilmColumns(std::initializer_list<int> columns);
// The number of the column named `name` (letter case ignored, as the engine
// does); -1 for none.
int FilmColumnOf(const QString &name);
// Every column but the key.
FilmColumnSet AllFilmColumns();
// The texts and the file length: no picture, no key.
FilmColumnSet TextFilmColumns();

// One row of Storage. A null QString or QByteArray and an empty FileLen stand
// for the engine's NULL; an empty, not null, text is stored as "".
struct Film
{
    int64_t key = 0; // 0 until the film is stored
    QString MovieName, Label, Janr, Year, Country, Company, Regisser, Role, Time, Resolution,
        AudioFormat, FPS;
    std::optional<int64_t> FileLen; // kilobytes
    QString CDN, Video, FileName, User, Annotation, TimeMS;
    std::array<QByteArray, 3> shots;
    QByteArray cover;

    // The text of a text column; nullptr for FileLen, the pictures and the key.
    QString *Text(int column);
    const QString *Text(int column) const;
    // The bytes of a picture column; nullptr for the others.
    QByteArray *Picture(int column);
    const QByteArray *Picture(int column) const;
    // The value as the engine takes it: an invalid QVariant for NULL.
    QVariant Value(int column) const;
    // Sets a column from a value the engine gave (invalid or null: NULL).
    void SetValue(int column, const QVariant &value);

    bool operator==(const Film &) const = default;
};

// Storage as the file's own table declares it: which columns it has, the
// widths of their texts and the range of their numbers (the CHECK constraints).
struct FilmSchema
{
    std::array<bool, FilmColumn::kCount> present{};
    std::array<int, FilmColumn::kCount> width{}; // -1: no width
    std::array<bool, FilmColumn::kCount> integer{};
    std::array<std::optional<std::pair<int64_t, int64_t>>, FilmColumn::kCount> range{};

    // Fails when the file holds no film table.
    static Status Read(SqliteConnection &connection, FilmSchema &schema);
    static Status Read(Database &database, FilmSchema &schema);
    // The table of the catalogue the cursor walks.
    static Status Read(const RecordCursor &cursor, FilmSchema &schema);
};

// How a write meets a text wider than its column: the columns of `cut` are cut
// keeping their start, those of `cutKeepingEnd` their end (a path's end names
// the file); any other is refused.
struct FilmFit
{
    FilmColumnSet cut;
    FilmColumnSet cutKeepingEnd;
};

// Cuts `film`'s `columns` as `fit` says, counting characters as the engine
// does (code points). `cutColumns` gets the columns that were cut. An Error
// names the first column too wide to be refused or a number out of its range.
Status FitFilm(const FilmSchema &schema, const FilmFit &fit, const FilmColumnSet &columns,
               Film &film, QList<int> *cutColumns = nullptr);

// Cuts `value` to `width` code points, keeping its start (or its end); a pair
// of surrogates is never split. True when it cut.
bool CutText(QString &value, int width, bool keepEnd = false);

// Adds films with the same columns through one prepared statement: the writer
// of the CSV import and of every other run of new films. The caller holds the
// transaction.
class FilmWriter
{
public:
    FilmWriter();
    ~FilmWriter();
    FilmWriter(const FilmWriter &) = delete;
    FilmWriter &operator=(const FilmWriter &) = delete;

    // Prepares the insert of `columns` (the others are left NULL) into the
    // catalogue; refused when it is read-only or a column is missing.
    Status Open(Database &database, const FilmColumnSet &columns);
    // Adds `film` as it stands (fit it first); `film.key` gets the new key.
    // A failure carries the engine's text and adds nothing.
    Status Add(Film &film);
    const FilmSchema &Schema() const { return m_schema; }

private:
    SqliteConnection *m_connection = nullptr;
    std::unique_ptr<SqliteStatement> m_insert;
    std::vector<int> m_columns;
    bool m_writesBorrower = false;
    FilmSchema m_schema;
};

// One new film in a transaction of its own, its texts fitted by `fit`.
Status StoreFilm(Database &database, Film &film, const FilmColumnSet &columns,
                 const FilmFit &fit = {});
// As above, with `alongside` run on the new film's key inside the same transaction:
// when it fails, the film is not stored either.
Status StoreFilm(Database &database, Film &film, const FilmColumnSet &columns, const FilmFit &fit,
                 const std::function<Status(int64_t key)> &alongside);
// Writes `columns` of the film whose key is `film.key`; an Error when there is none.
Status UpdateFilm(Database &database, const Film &film, const FilmColumnSet &columns);
// Reads the film with `key`; an Error when there is none.
Status ReadFilm(Database &database, int64_t key, Film &film,
                const FilmColumnSet &columns = AllFilmColumns());
// Calls `row` for every film in key order with `columns` and the key filled.
Status WalkFilms(Database &database, const FilmColumnSet &columns,
                 const std::function<void(const Film &)> &row);

// The cursor's current record (a column the file lacks stays NULL).
Film ReadFilm(const RecordCursor &cursor, const FilmColumnSet &columns);
// Sets `columns` of the record the cursor edits or adds (no Update); an Error
// carries the cursor's reason.
Status WriteFilm(RecordCursor &cursor, const Film &film, const FilmColumnSet &columns);
// A new record through the cursor: its texts fitted to the cursor's table by
// `fit` (`film` takes what was stored), written and updated. On failure the
// new record is dropped and the file is as before.
Status AddFilm(RecordCursor &cursor, Film &film, const FilmColumnSet &columns,
               const FilmFit &fit = {});
