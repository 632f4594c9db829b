#pragma once

#include "platform/Status.h"
#include "platform/Volumes.h"
#include "storage/FilmStore.h"

#include <QByteArrayList>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class Database;
class SqliteConnection;

// Where a film's file was taken from: its content fingerprint and the volume
// it was on. Kept in the table FilmDisc beside Storage, one row per film that
// has been seen since the catalogue learnt volumes; a film without a row
// keeps working on its FileName alone.
struct FilmDisc
{
    int64_t key = 0;
    QString fingerprint; // 16 hex digits (MovieHashText); empty when unknown
    std::optional<int64_t> fileSize;
    VolumeIdentity volume;
    QString mountPath;  // where the volume was mounted then
    QString volumePath; // the file's path inside the volume ("/films/a.avi")

    bool operator==(const FilmDisc &) const = default;
};

// A film with what the disc checks and the duplicate search need.
struct FilmPlace
{
    int64_t key = 0;
    QString title, year, disc, fileName; // MovieName, Year, CDN, FileName
    std::optional<FilmDisc> where;       // none for a film not seen since
};

// The statements that add the table to a catalogue of the previous version.
QByteArrayList FilmDiscTableSql();

// Every film, in key order. A catalogue without the table (an old one read as
// it is) gives films without `where`.
Status ReadFilmPlaces(Database &database, QList<FilmPlace> &films);
// The films with keys above `after`, in key order, at most `limit` (all when
// 0), each handed to `take` as it is read: a walk of a large catalogue in
// pieces, none of them held whole.
Status WalkFilmPlaces(Database &database, int64_t after, int limit,
                      const std::function<void(const FilmPlace &)> &take);
// The film with `key` (none when there is no such film).
Status ReadFilmPlace(Database &database, int64_t key, QList<FilmPlace> &films);
// The films whose fingerprint is `fingerprint`, in key order.
Status FilmsWithFingerprint(Database &database, const QString &fingerprint,
                            QList<FilmPlace> &films);
// Removes the disc row of the film `key`, inside the caller's transaction (a
// catalogue without the table has nothing to remove).
Status ForgetFilmDisc(SqliteConnection &connection, int64_t key);
// Writes `disc` for the film `disc.key` (replacing what it had).
Status WriteFilmDisc(Database &database, const FilmDisc &disc);
// Points the film `disc.key` at its new file: FileName (its end kept when the
// column is too narrow) and the disc row, in one transaction.
Status RelinkFilm(Database &database, const QString &fileName, const FilmDisc &disc);

// A new film and its disc row in one transaction (`disc.key` and `film.key`
// get the new key). A catalogue not yet upgraded stores the film alone.
Status StoreFilmWithDisc(Database &database, Film &film, const FilmColumnSet &columns,
                         const FilmFit &fit, FilmDisc &disc);

// The fingerprint and volume of the file at `path` for the film `key`.
Status FilmDiscOf(const QString &path, const QList<MountedVolume> &volumes, int64_t key,
                  FilmDisc &disc);
