/*
 * Joins films to the disc rows that tell where their files were taken from, and writes those rows.
 * The reads share one query builder, which asks first whether the catalogue has the FilmDisc table
 * and then turns each result row into a FilmPlace, with or without its disc part. Writing the disc
 * row of a film already stored needs a writable catalogue with that table and runs in a
 * transaction, while removal joins the one its caller has open. For a new film the row's write
 * goes to the film store as a callback, since the row needs the key the film gets there.
 */
#include "storage/FilmDiscs.h"

#include "platform/MovieHash.h"
#include "platform/Sqlite.h"
#include "storage/CatalogSchema.h"
#include "storage/Database.h"
#include "storage/FilmList.h"
#include "storage/FilmStore.h"

#include <QDir>
#include <functional>

namespace
{

// PlaceOf reads these by position, so the order here and its indexes 0 to 12 must change together.
// The first five also have to match the shorter list WalkPlaces selects when there is no disc
// table.
const QByteArray kPlaceColumns =
    "s.\"key\", s.MovieName, s.Year, s.CDN, s.FileName, d.\"key\", d.Fingerprint, d.FileSize, "
    "d.VolumeId, d.VolumeLabel, d.VolumeDate, d.MountPath, d.VolumePath";

Status Closed()
{
    return Status::Error(QStringLiteral("The database is closed."));
}

// A failed query leaves `has` false, so the Status must be looked at before a false is taken to
// mean that the table is missing.
Status HasDiscTable(SqliteConnection &connection, bool &has)
{
    QVariant count;
    const Status status = connection.QueryValue(
        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'FilmDisc'", count);
    has = status && count.toLongLong() > 0;
    return status;
}

// Without the disc table the row has only columns 0 to 4, so `withDisc` is tested before column 5
// is touched. With it, column 5 is the disc row's own key, and NULL there means the LEFT JOIN
// found no row for this film: `where` then stays empty.
FilmPlace PlaceOf(const SqliteStatement &row, bool withDisc)
{
    FilmPlace film;
    film.key = row.ColumnInt64(0);
    film.title = row.ColumnText(1);
    film.year = row.ColumnText(2);
    film.disc = row.ColumnText(3);
    film.fileName = row.ColumnText(4);
    if (!withDisc || row.ColumnIsNull(5))
        return film;
    FilmDisc disc;
    disc.key = film.key;
    disc.fingerprint = row.ColumnText(6);
    // A NULL size stays an empty optional, which keeps an unknown size apart from a file of 0
    // bytes.
    if (!row.ColumnIsNull(7))
        disc.fileSize = row.ColumnInt64(7);
    disc.volume.uuid = row.ColumnText(8);
    disc.volume.label = row.ColumnText(9);
    disc.volume.created = row.ColumnText(10);
    disc.mountPath = row.ColumnText(11);
    disc.volumePath = row.ColumnText(12);
    film.where = disc;
    return film;
}

// The films of `where` (a condition on s and d, ?1 bound to `value` when
// given), at most `limit` of them when it is above 0, each handed to `take`.
Status WalkPlaces(Database &database, const QByteArray &where, const QString &value, int limit,
                  const std::function<void(const FilmPlace &)> &take)
{
    SqliteConnection *connection = database.Connection();
    if (!connection)
        return Closed();
    bool withDisc = false;
    Status status = HasDiscTable(*connection, withDisc);
    if (!status)
        return status;
    // The text of `where` decides this: a condition that names d cannot be prepared without the
    // table, and no film could meet it, so the answer is an empty success and not an error.
    if (!withDisc && where.contains("d."))
        return Status::Ok(); // nothing has a fingerprint yet
    const QByteArray condition = where.isEmpty() ? QByteArray() : " WHERE " + where;
    // A walk of every film (or one film by key) reads the list's covering
    // index, never the rows with their pictures; a search by fingerprint
    // starts from the disc table's own index.
    const QByteArray storage = !where.contains("d.") && FilmList::HasIndex(*connection)
                                   ? "Storage AS s INDEXED BY \"ListCover\""
                                   : "Storage AS s";
    // The LEFT JOIN keeps films that have no disc row. The key order is part of what the callers
    // promise, and walking in pieces depends on it.
    const QByteArray sql = withDisc
                               ? "SELECT " + kPlaceColumns + " FROM " + storage +
                                     " LEFT JOIN FilmDisc AS d ON d.\"key\" = s.\"key\"" +
                                     condition + " ORDER BY s.\"key\""
                               : "SELECT s.\"key\", s.MovieName, s.Year, s.CDN, s.FileName FROM " +
                                     storage + condition + " ORDER BY s.\"key\"";
    const QByteArray bounded = limit > 0 ? sql + " LIMIT " + QByteArray::number(limit) : sql;
    std::unique_ptr<SqliteStatement> query;
    // SQLite refuses a statement whose INDEXED BY names a missing index, which is why HasIndex was
    // asked before the text was built.
    if (!(status = connection->Prepare(bounded, query)))
        return status;
    // A null `value` means the condition has no ?1. A null fingerprint also ends up here: its ?1
    // stays unbound, SQLite takes it as NULL, and nothing equals NULL, so no film is found.
    if (!value.isNull())
        query->BindText(1, value);
    SqliteStep step;
    while ((step = query->Step()) == SqliteStep::Row)
        take(PlaceOf(*query, withDisc));
    // Films read before the error have already gone to `take`, so a failed walk may have delivered
    // part of its films.
    if (step == SqliteStep::Error)
        return Status::Error(query->ErrorText());
    return Status::Ok();
}

Status ReadPlaces(Database &database, const QByteArray &where, const QString &value,
                  QList<FilmPlace> &films)
{
    films.clear();
    return WalkPlaces(database, where, value, 0,
                      [&films](const FilmPlace &film) { films.append(film); });
}

// Empty text is stored as NULL because the table's CHECK wants a fingerprint of exactly 16
// characters: an empty one would be refused, while a NULL passes a CHECK.
void BindText(SqliteStatement &statement, int index, const QString &text)
{
    if (text.isEmpty())
        statement.BindNull(index);
    else
        statement.BindText(index, text);
}

// The row's write, inside the caller's transaction.
Status Replace(SqliteConnection &connection, const FilmDisc &disc)
{
    // The whole row is replaced, so a field left empty in `disc` also clears what the film had
    // there before.
    SqliteStatement *write = nullptr;
    const Status status = connection.Cached(
        "INSERT OR REPLACE INTO FilmDisc (\"key\", Fingerprint, FileSize, VolumeId, VolumeLabel, "
        "VolumeDate, MountPath, VolumePath) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
        write);
    if (!status)
        return status;
    write->BindInt64(1, disc.key);
    BindText(*write, 2, disc.fingerprint);
    if (disc.fileSize)
        write->BindInt64(3, *disc.fileSize);
    else
        write->BindNull(3);
    BindText(*write, 4, disc.volume.uuid);
    BindText(*write, 5, disc.volume.label);
    BindText(*write, 6, disc.volume.created);
    BindText(*write, 7, disc.mountPath);
    BindText(*write, 8, disc.volumePath);
    const SqliteStep step = write->Step();
    // The text is copied before Reset, while it still belongs to the step. The cached statement is
    // then reset and its bindings cleared, so that its next use starts without this film's values.
    const QString why = write->ErrorText();
    write->Reset();
    write->ClearBindings();
    return step == SqliteStep::Done ? Status::Ok() : Status::Error(why);
}

// Gives the connection only for a catalogue that is open, writable and has the disc table; on an
// Error the callers stop before using it.
Status Writable(Database &database, SqliteConnection *&connection)
{
    connection = database.Connection();
    if (!connection)
        return Closed();
    if (database.IsReadOnly())
        return Status::Error(QStringLiteral("The catalogue is open read-only."));
    bool has = false;
    const Status status = HasDiscTable(*connection, has);
    if (status && !has)
        return Status::Error(QStringLiteral("The catalogue has no table FilmDisc."));
    return status;
}

} // namespace

// Both statements may be run again on a catalogue that already has the table. The CHECKs refuse a
// label of 65 characters rather than cutting it, and the index serves the search by fingerprint.
QByteArrayList FilmDiscTableSql()
{
    return {"CREATE TABLE IF NOT EXISTS FilmDisc (\"key\" INTEGER PRIMARY KEY, "
            "Fingerprint TEXT CHECK (length(Fingerprint) = 16), FileSize INTEGER, "
            "VolumeId TEXT CHECK (length(VolumeId) <= 64), "
            "VolumeLabel TEXT CHECK (length(VolumeLabel) <= 64), "
            "VolumeDate TEXT CHECK (length(VolumeDate) <= 32), MountPath TEXT, VolumePath TEXT)",
            "CREATE INDEX IF NOT EXISTS FilmDiscPrint ON FilmDisc (Fingerprint)"};
}

Status ReadFilmPlaces(Database &database, QList<FilmPlace> &films)
{
    return ReadPlaces(database, QByteArray(), QString(), films);
}

// The value is bound as text, so the CAST makes it a number again. With films 3, 7 and 9, `after`
// 3 and `limit` 1 give film 7; passing 7 as the next `after` gives film 9.
Status WalkFilmPlaces(Database &database, int64_t after, int limit,
                      const std::function<void(const FilmPlace &)> &take)
{
    return WalkPlaces(database, "s.\"key\" > CAST(?1 AS INTEGER)", QString::number(after), limit,
                      take);
}

// An unknown key is no error: the Status is Ok and the list is empty.
Status ReadFilmPlace(Database &database, int64_t key, QList<FilmPlace> &films)
{
    return ReadPlaces(database, "s.\"key\" = CAST(?1 AS INTEGER)", QString::number(key), films);
}

Status FilmsWithFingerprint(Database &database, const QString &fingerprint, QList<FilmPlace> &films)
{
    return ReadPlaces(database, "d.Fingerprint = ?1", fingerprint, films);
}

// Deleting a row that is not there also succeeds, so a film never seen on a disc needs no test by
// the caller.
Status ForgetFilmDisc(SqliteConnection &connection, int64_t key)
{
    bool has = false;
    Status status = HasDiscTable(connection, has);
    if (!status || !has)
        return status;
    SqliteStatement *remove = nullptr;
    if (!(status = connection.Cached("DELETE FROM FilmDisc WHERE \"key\" = ?1", remove)))
        return status;
    remove->BindInt64(1, key);
    const SqliteStep step = remove->Step();
    const QString why = remove->ErrorText();
    remove->Reset();
    remove->ClearBindings();
    return step == SqliteStep::Done ? Status::Ok() : Status::Error(why);
}

Status WriteFilmDisc(Database &database, const FilmDisc &disc)
{
    SqliteConnection *connection = nullptr;
    Status status = Writable(database, connection);
    if (!status)
        return status;
    SqliteTransaction transaction(*connection);
    if (!(status = transaction.Begin()))
        return status;
    if (!(status = Replace(*connection, disc)))
    {
        transaction.Rollback();
        return status;
    }
    return transaction.Commit();
}

Status RelinkFilm(Database &database, const QString &fileName, const FilmDisc &disc)
{
    SqliteConnection *connection = nullptr;
    Status status = Writable(database, connection);
    if (!status)
        return status;
    // The name is fitted before the transaction begins, so a failure up to here has nothing to
    // roll back.
    FilmSchema schema;
    if (!(status = FilmSchema::Read(*connection, schema)))
        return status;
    Film film;
    film.key = disc.key;
    film.FileName = fileName;
    // The film holds just its key and file name. This set keeps the update to that one column, so
    // the empty fields do not overwrite the stored ones.
    const FilmColumnSet columns = FilmColumns({FilmColumn::FileName});
    FilmFit fit;
    fit.cutKeepingEnd = columns;
    if (!(status = FitFilm(schema, fit, columns, film)))
        return status;
    SqliteTransaction transaction(*connection);
    if (!(status = transaction.Begin()))
        return status;
    // The film comes first: when its update fails, the disc row is not written at all.
    if (!(status = UpdateFilm(database, film, columns)) || !(status = Replace(*connection, disc)))
    {
        transaction.Rollback();
        return status;
    }
    return transaction.Commit();
}

Status StoreFilmWithDisc(Database &database, Film &film, const FilmColumnSet &columns,
                         const FilmFit &fit, FilmDisc &disc)
{
    SqliteConnection *connection = database.Connection();
    if (!connection)
        return Closed();
    bool withDisc = false;
    if (Status status = HasDiscTable(*connection, withDisc); !status)
        return status;
    // The callback receives the new key and sets it on `disc` even when there is no table to write
    // the row to.
    return StoreFilm(database, film, columns, fit, [&](int64_t key) {
        disc.key = key;
        return withDisc ? Replace(*connection, disc) : Status::Ok();
    });
}

Status FilmDiscOf(const QString &path, const QList<MountedVolume> &volumes, int64_t key,
                  FilmDisc &disc)
{
    uint64_t hash = 0;
    int64_t size = 0;
    // A relative path is taken from the current folder and cleaned of "." and ".." parts, so that
    // it can be matched with the volumes' roots.
    const QString file = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    const Status status = MovieHash(file, hash, &size);
    if (!status)
        return status;
    // Reset only after the hash succeeded: on an Error the caller's `disc` is as it was.
    disc = FilmDisc();
    disc.key = key;
    disc.fingerprint = MovieHashText(hash);
    disc.fileSize = size;
    disc.volumePath = file;
    // On a volume mounted at /media/usb, the file /media/usb/films/a.avi gets the path
    // /films/a.avi. When no volume matches, the full path stays and the mount path is empty.
    if (const MountedVolume *volume = VolumeOf(volumes, file))
    {
        disc.volume = volume->identity;
        disc.mountPath = volume->root;
        disc.volumePath = PathInVolume(*volume, file);
    }
    return Status::Ok();
}
