#pragma once

#include "intake/NfoFormat.h"
#include "platform/Status.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class Database;
struct Film;

// Where the movie files of media centres lie beside a video, and the runs
// that write them for the catalogue's films and read them at intake.
namespace Nfo
{
// The NFO written for a video: "<name>.nfo" beside it; for a part of a film
// in parts ("name-CD1.avi") the one "name.nfo" of the whole film.
QString PathFor(const QString &video);
// The pictures beside it: "<name>-poster.jpg", "<name>-fanart.jpg".
QString PosterPathFor(const QString &video);
QString FanartPathFor(const QString &video);

// Where an NFO for a video is looked for, in order: "<name>.nfo", the whole
// film's "name.nfo" of a part, "movie.nfo" when the folder holds only this
// film, "VIDEO_TS.nfo" of a DVD folder.
QStringList Candidates(const QString &video);

// The NFO found for `video`: `fields` and `nfoPath` set, `found` true. A file
// found but refused (damaged, hostile, outside the film's folder) gives an
// Error naming it, and `found` stays false; no NFO at all is Ok.
Status FindAndRead(const QString &video, Fields &fields, QString &nfoPath, bool &found);

// The JPEG bytes of the poster an NFO names (or "<name>-poster.jpg" beside
// the video when it names none): a local file inside the NFO's folder only,
// no link leading out of it, no address; empty when there is none.
QByteArray PosterBytes(const QString &nfoPath, const QString &video, const QString &poster);

// The typed fields and the cover of a new film from the NFO of its file;
// `nfoPath` gets the file taken ("" when there is none). A refused NFO gives
// an Error naming it, and the film is left as it was.
Status TakeInto(Film &film, const QString &video, QString &nfoPath);

// The photos of the people register by name, for the actors' thumbs.
using Faces = QList<QPair<QString, QByteArray>>;
// The people register's photos (JPEG) at `path`; an empty list when the
// file is missing or holds none.
Status ReadFaces(const QString &path, Faces &faces);

struct Outcome
{
    enum Kind
    {
        Wrote,
        Kept,    // the file's content would not change: not touched
        Skipped, // the video is not reachable, the folder is read-only, the NFO there is not
                 // readable
        Failed,  // a write failed; the old files are whole
    };
    Kind kind = Failed;
    QString path; // the NFO, or the video when there is none
    QString why;
};

// Writes the NFO of one film and its pictures (poster, fanart, actors'
// photos in ".actors"), each atomically and never through a link. `force`
// writes even what would not change.
Outcome WriteFor(const Film &film, const Faces &faces, bool force);

struct RunSummary
{
    int wrote = 0, kept = 0, skipped = 0, failed = 0;
    bool cancelled = false;
};
// Called after each film; false stops the run.
using RunProgress = std::function<bool(int done, int total, const Outcome &outcome)>;
// Writes the NFO of every film in `keys` (every film when empty) of the catalogue.
Status WriteAll(Database &database, const QList<qint64> &keys, const Faces &faces, bool force,
                RunSummary &summary, const RunProgress &progress);
} // namespace Nfo
