/*
 * Finds, reads and writes the NFO and the pictures beside a video. At intake TakeInto has
 * FindAndRead parse the first of the Candidates that exists, lays the fields over the film and
 * adds a cover from PosterBytes. For the catalogue WriteAll reads films in batches and lets a few
 * threads run WriteFor, which gathers the pictures, has Compose merge the film with the NFO there
 * and writes the NFO last. Both ways name files by one rule for parts, so WriteFor's NFO is among
 * the Candidates. The threads only read the shared photos from ReadFaces.
 */
#include "intake/NfoFiles.h"

#include "intake/FolderIntake.h"
#include "media/FilmIntake.h"
#include "media/clsAVIInfo.h"
#include "platform/AtomicFile.h"
#include "platform/Sqlite.h"
#include "storage/Database.h"
#include "storage/FilmStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace Nfo
{
namespace
{
// A poster or a photo larger than this is not taken in.
constexpr qint64 kMostPictureBytes = qint64(32) << 20;
// Films read at a time, and the threads that write them.
constexpr qsizetype kBatch = 32;
constexpr unsigned kWriteThreads = 4;

// The path without its ending, on which the names of the NFO, poster and fanart are built.
// "Film-CD1.avi" and "Film-CD2.avi" both give "Film", so the parts share one set of files; a
// number of 0, as in "Film-CD0.avi", counts as no part and the name stays whole.
QString Stem(const QString &video)
{
    const QFileInfo info(video);
    const FolderIntake::PartName part = FolderIntake::PartOf(video);
    const QString name = part.part > 0 ? part.bare : info.completeBaseName();
    return info.absoluteDir().filePath(name);
}

bool IsJpeg(const QByteArray &bytes)
{
    return bytes.startsWith("\xFF\xD8\xFF");
}

// True when `path` is a symbolic link (it is never written through).
bool IsLink(const QString &path)
{
    struct stat st
    {
    };
    // lstat looks at the link itself, so a dangling link is seen as well; a path that does not
    // exist gives false.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Both paths are resolved through their links before they are compared. A missing file or a
// dangling link has no canonical path and so counts as outside.
bool Inside(const QString &folder, const QString &path)
{
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // The added slash keeps "/films/ab" from passing as inside "/films/a".
    return !canonicalFolder.isEmpty() && !canonical.isEmpty() &&
           canonical.startsWith(canonicalFolder + u'/');
}

// A regular file of at most `most` bytes, read whole; false otherwise.
bool ReadSmallFile(const QString &path, qint64 most, QByteArray &bytes, QString *why)
{
    const QFileInfo info(path);
    // `why` stays as it was here, and callers take an empty one to mean "not a regular file". The
    // test follows links, so callers that refuse links check for them first.
    if (!info.isFile())
        return false;
    if (info.size() > most)
    {
        if (why)
            *why = QStringLiteral("%1: larger than %2 bytes").arg(path).arg(most);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
    {
        if (why)
            *why = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    // Read one byte past the cap: the file may have grown since.
    bytes = file.read(most + 1);
    if (bytes.size() > most)
    {
        if (why)
            *why = QStringLiteral("%1: larger than %2 bytes").arg(path).arg(most);
        return false;
    }
    return true;
}

// Compares part keys, not names: "Film-CD1.avi" and "Film-CD2.avi" have one key and count as one
// film. A video without a part marker has its own path as key, so a second video beside it makes
// this false.
bool HoldsOneFilm(const QString &folder, const QString &video)
{
    const QString key = FolderIntake::PartOf(video).key;
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
    {
        if (FolderIntake::HasVideoEnding(entry.fileName()) &&
            FolderIntake::PartOf(entry.absoluteFilePath()).key != key)
            return false;
    }
    return true;
}

// A name safe to join to a folder: a slash becomes "_", and leading dots go, so the name cannot
// climb out of the folder. "J. Doe" gives "J._Doe.jpg".
QString ActorFileName(const QString &name)
{
    QString file;
    for (const QChar c : name)
        file += c.isLetterOrNumber() || c == u'-' || c == u'.' ? c : QChar(u'_');
    while (file.startsWith(u'.'))
        file.remove(0, 1);
    return file + QStringLiteral(".jpg");
}

// A write of one file unless it already holds `bytes`.
struct Write
{
    QString path;
    QByteArray bytes;
};
} // namespace

QString PathFor(const QString &video)
{
    return Stem(video) + QStringLiteral(".nfo");
}

QString PosterPathFor(const QString &video)
{
    return Stem(video) + QStringLiteral("-poster.jpg");
}

QString FanartPathFor(const QString &video)
{
    return Stem(video) + QStringLiteral("-fanart.jpg");
}

// The order is the priority, since FindAndRead stops at the first that exists. "Film-CD1.avi"
// gives "Film-CD1.nfo" before the shared "Film.nfo".
QStringList Candidates(const QString &video)
{
    const QFileInfo info(video);
    const QDir folder = info.absoluteDir();
    QStringList paths{folder.filePath(info.completeBaseName() + QStringLiteral(".nfo"))};
    if (FolderIntake::PartOf(video).part > 0)
        paths << PathFor(video);
    // The folder is listed only when there is a movie.nfo: a large folder of
    // films taken in is not listed once for each of them.
    const QString movie = folder.filePath(QStringLiteral("movie.nfo"));
    if (QFileInfo::exists(movie) && HoldsOneFilm(folder.path(), video))
        paths << movie;
    if (folder.dirName().compare(QLatin1String("VIDEO_TS"), Qt::CaseInsensitive) == 0)
        paths << folder.filePath(QStringLiteral("VIDEO_TS.nfo"));
    // A video called "movie.avi", or "VIDEO_TS.VOB" in its DVD folder, has already put the same
    // path first.
    paths.removeDuplicates();
    return paths;
}

// The first candidate that exists decides: when it is refused, the later ones are not tried, and
// `nfoPath` still names the refused file.
Status FindAndRead(const QString &video, Fields &fields, QString &nfoPath, bool &found)
{
    found = false;
    const QString folder = QFileInfo(video).absolutePath();
    for (const QString &candidate : Candidates(video))
    {
        // A dangling link does not "exist" but is taken up all the same, so that Inside refuses it
        // with an error instead of it being passed over.
        if (!QFileInfo::exists(candidate) && !IsLink(candidate))
            continue;
        nfoPath = candidate;
        if (!Inside(folder, candidate))
            return Status::Error(
                QStringLiteral("%1: leads out of the film's folder").arg(candidate));
        QByteArray bytes;
        QString why;
        if (!ReadSmallFile(candidate, kMostBytes, bytes, &why))
            return Status::Error(
                why.isEmpty() ? QStringLiteral("%1: not a regular file").arg(candidate) : why);
        if (const Status parsed = Parse(bytes, candidate, fields); !parsed)
            return parsed;
        found = true;
        return Status::Ok();
    }
    return Status::Ok();
}

// The picture beside the video is tried also when the named one is missing, too large, outside the
// folder or no JPEG. An absolute name is kept as it is by filePath, and Inside then decides on it.
QByteArray PosterBytes(const QString &nfoPath, const QString &video, const QString &poster)
{
    const QString folder = QFileInfo(nfoPath).absolutePath();
    QStringList tries;
    // An address (http:, file:) is never fetched; a local name is taken
    // relative to the NFO's folder and must stay inside it.
    if (!poster.isEmpty() && !poster.contains(QStringLiteral("://")) &&
        !poster.startsWith(QLatin1String("file:")))
        tries << QDir(folder).filePath(poster);
    tries << PosterPathFor(video);
    for (const QString &path : tries)
    {
        QByteArray bytes;
        if (Inside(folder, path) && ReadSmallFile(path, kMostPictureBytes, bytes, nullptr) &&
            IsJpeg(bytes))
            return bytes;
    }
    return {};
}

Status TakeInto(Film &film, const QString &video, QString &nfoPath)
{
    nfoPath.clear();
    Fields fields;
    QString nfo;
    bool found = false;
    if (const Status status = FindAndRead(video, fields, nfo, found); !status || !found)
        return status;
    // Up to here the film has not been touched, so a refused or missing NFO leaves it whole. The
    // cover is replaced only when a picture was really read.
    Apply(fields, film);
    nfoPath = nfo;
    const QByteArray poster = PosterBytes(nfo, video, fields.poster);
    if (!poster.isEmpty())
        film.cover = poster;
    return Status::Ok();
}

Status ReadFaces(const QString &path, Faces &faces)
{
    faces.clear();
    if (!QFileInfo(path).isFile())
        return Status::Ok();
    std::unique_ptr<Database> people;
    if (const Status opened = Database::OpenDatabase(path, true, people); !opened)
        return opened;
    SqliteConnection *connection = people->Connection();
    if (!connection)
        return Status::Error(QStringLiteral("%1: the register is closed").arg(path));
    // Declared after `people`, so the statement is destroyed before the database it reads from.
    std::unique_ptr<SqliteStatement> rows;
    if (const Status prepared = connection->Prepare(
            "SELECT Name, Face FROM Acter WHERE length(Face) > 0 ORDER BY key", rows);
        !prepared)
        return prepared;
    SqliteStep step;
    while ((step = rows->Step()) == SqliteStep::Row)
    {
        const QByteArray face = rows->ColumnBlob(1);
        if (IsJpeg(face))
            faces.append({rows->ColumnText(0).trimmed(), face});
    }
    // The loop ends on an error just as on the last row; without this test a broken read would
    // pass for a complete list. The faces read before the error stay in `faces`.
    if (step == SqliteStep::Error)
        return Status::Error(rows->ErrorText());
    return Status::Ok();
}

// Works in two stages. First come the checks, the gathering of `writes` and Compose, and a film
// given up there is Skipped with nothing on the disc changed; then the files are written one by
// one, and trouble there is Failed.
Outcome WriteFor(const Film &film, const Faces &faces, bool force)
{
    Outcome outcome;
    const QString video = film.FileName;
    const QFileInfo info(video);
    if (video.isEmpty() || !info.isFile())
    {
        outcome.kind = Outcome::Skipped;
        outcome.path = video.isEmpty() ? QStringLiteral("#%1").arg(film.key) : video;
        outcome.why = video.isEmpty() ? QStringLiteral("no video file named")
                                      : QStringLiteral("the video file is not reachable");
        return outcome;
    }
    outcome.path = PathFor(video);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isWritable())
    {
        outcome.kind = Outcome::Skipped;
        outcome.why = QStringLiteral("the folder is read-only");
        return outcome;
    }
    QByteArray existing;
    // Tested before the read below, which would follow the link.
    if (IsLink(outcome.path))
    {
        outcome.kind = Outcome::Skipped;
        outcome.why = QStringLiteral("a symbolic link; it is not written through");
        return outcome;
    }
    // The old content is needed by Compose, which carries over other programs' elements. An NFO
    // that cannot be read is therefore not replaced, or those would be lost.
    QString why;
    if (QFileInfo::exists(outcome.path) && !ReadSmallFile(outcome.path, kMostBytes, existing, &why))
    {
        outcome.kind = Outcome::Skipped;
        outcome.why = (why.isEmpty() ? QStringLiteral("not a regular file") : why) +
                      QStringLiteral("; left as it is");
        return outcome;
    }

    std::vector<Write> writes;
    Extras extras;
    // `extras.streams` points into the reader, which must live until Compose is done. When the
    // video cannot be read the pointer stays null and Compose keeps the old stream details.
    clsAVIInfo reader;
    if (reader.ReadFile(video))
        extras.streams = &reader.Values();
    // A picture is named in `extras` only when it is also queued for writing, and by its bare file
    // name, as it lies in the NFO's folder.
    if (IsJpeg(film.cover))
    {
        writes.push_back({PosterPathFor(video), film.cover});
        extras.poster = QFileInfo(writes.back().path).fileName();
    }
    if (IsJpeg(film.shots[0]))
    {
        writes.push_back({FanartPathFor(video), film.shots[0]});
        extras.fanart = QFileInfo(writes.back().path).fileName();
    }
    // Names match without regard to case, but the thumb is filed under the cast's own spelling,
    // because Compose looks it up by exact name. When the register holds two photos for one actor,
    // the first wins.
    const QStringList cast = SplitList(film.Role);
    for (const auto &[name, face] : faces)
    {
        if (!cast.contains(name, Qt::CaseInsensitive))
            continue;
        for (const QString &actor : cast)
        {
            if (actor.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const QString relative = QStringLiteral(".actors/") + ActorFileName(actor);
            if (std::none_of(extras.actorThumbs.begin(), extras.actorThumbs.end(),
                             [&](const auto &t) { return t.first == actor; }))
            {
                extras.actorThumbs.append({actor, relative});
                writes.push_back({QDir(folder).filePath(relative), face});
            }
        }
    }
    QByteArray bytes;
    if (const Status made = Compose(film, extras, existing, bytes); !made)
    {
        outcome.kind = Outcome::Skipped;
        outcome.why = made.error + QStringLiteral("; left as it is");
        return outcome;
    }
    // The pictures first: the NFO that names them comes when they are there.
    writes.push_back({outcome.path, bytes});
    bool wrote = false;
    for (const Write &w : writes)
    {
        // Nor through a linked folder of the actors' photos.
        const QString dir = QFileInfo(w.path).absolutePath();
        // The film's own folder may be a link; only a folder below it, such as ".actors", is
        // refused for being one.
        if (IsLink(w.path) || (dir != folder && IsLink(dir)))
        {
            outcome.kind = Outcome::Failed;
            outcome.why =
                QStringLiteral("%1: a symbolic link; it is not written through").arg(w.path);
            return outcome;
        }
        // The cap is the size of the new content: a longer old file fails the read and is simply
        // written anew, without being loaded whole.
        QByteArray old;
        if (!force && QFileInfo(w.path).isFile() &&
            ReadSmallFile(w.path, qMax<qint64>(w.bytes.size(), 1), old, nullptr) && old == w.bytes)
            continue;
        if (!QDir().mkpath(dir))
        {
            outcome.kind = Outcome::Failed;
            outcome.why = QStringLiteral("%1: the folder cannot be made").arg(dir);
            return outcome;
        }
        // A failure leaves the files written before it in place. As the NFO is last in the list,
        // it is then still the old one.
        if (const Status written = WriteFileAtomically(w.path, w.bytes); !written)
        {
            outcome.kind = Outcome::Failed;
            outcome.why = written.error;
            return outcome;
        }
        wrote = true;
    }
    outcome.kind = wrote ? Outcome::Wrote : Outcome::Kept;
    return outcome;
}

// The result is Ok even when single films fail: those are counted in `summary` and told to
// `progress`. An Error comes only from the walk that lists the keys.
Status WriteAll(Database &database, const QList<qint64> &keys, const Faces &faces, bool force,
                RunSummary &summary, const RunProgress &progress)
{
    summary = RunSummary();
    using namespace FilmColumn;
    // Just these columns are asked for. A column that WriteFor or Compose starts to use has to be
    // added here too.
    const FilmColumnSet columns =
        FilmColumns({MovieName, Year, Janr, Country, Regisser, Role, Time, CDN, FileName, User,
                     Annotation, SnapShot1, FrontFace});
    QList<qint64> wanted = keys;
    if (wanted.isEmpty())
    {
        if (const Status walked = WalkFilms(database, FilmColumns({FileName}),
                                            [&](const Film &f) { wanted << f.key; });
            !walked)
            return walked;
    }
    // One NFO for a film in parts, however many records name its files.
    QSet<QString> claimed;
    int done = 0;
    // Films are read here, a batch at a time, and written on a few threads:
    // each write waits for the disc, and the waits overlap. Outcomes are
    // reported in the catalogue's order.
    const int threads =
        int(std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, kWriteThreads));
    // Batches bound how many films and pictures are held at once: 70 films go as 32, 32 and 6. A
    // cancel takes effect between batches.
    for (qsizetype from = 0; from < wanted.size() && !summary.cancelled; from += kBatch)
    {
        const qsizetype count = std::min<qsizetype>(kBatch, wanted.size() - from);
        std::vector<Film> films(static_cast<size_t>(count));
        std::vector<Outcome> outcomes(static_cast<size_t>(count));
        std::vector<char> toWrite(static_cast<size_t>(count), 0);
        std::vector<char> blank(static_cast<size_t>(count), 0);
        for (qsizetype i = 0; i < count; ++i)
        {
            const qint64 key = wanted[from + i];
            Film &film = films[size_t(i)];
            Outcome &outcome = outcomes[size_t(i)];
            const Status read = ReadFilm(database, key, film, columns);
            // Compose writes the key as the film's uniqueid, and WriteFor names a film without a
            // video by it.
            film.key = key;
            if (!read)
            {
                outcome.kind = Outcome::Failed;
                outcome.path = QStringLiteral("#%1").arg(key);
                outcome.why = read.error;
            }
            else if (film.FileName.isEmpty() && film.MovieName.isEmpty())
                blank[size_t(i)] = 1; // the blank record an empty catalogue keeps is no film
            else if (!film.FileName.isEmpty() && claimed.contains(PathFor(film.FileName)))
            {
                outcome.kind = Outcome::Skipped;
                outcome.path = PathFor(film.FileName);
                outcome.why = QStringLiteral("written already for another part of the film");
            }
            else
            {
                // Claimed while still on the one reading thread, so the set needs no lock and two
                // threads are not handed the same NFO. The claim stands even if the write then
                // fails.
                if (!film.FileName.isEmpty())
                    claimed.insert(PathFor(film.FileName));
                toWrite[size_t(i)] = 1;
            }
        }
        // Each fetch_add hands out an index once, so a thread writes to an element of `outcomes`
        // that no other thread touches.
        std::atomic<qsizetype> next{0};
        const auto work = [&] {
            for (qsizetype i; (i = next.fetch_add(1)) < count;)
            {
                if (toWrite[size_t(i)])
                    outcomes[size_t(i)] = WriteFor(films[size_t(i)], faces, force);
            }
        };
        std::vector<std::thread> workers;
        // Starts at 1 because the calling thread does its share through work() below.
        for (int t = 1; t < threads; ++t)
            workers.emplace_back(work);
        work();
        for (std::thread &w : workers)
            w.join();
        for (qsizetype i = 0; i < count; ++i)
        {
            // Blank records count as done, since they are part of the total, but are neither
            // reported nor summed up.
            ++done;
            if (blank[size_t(i)])
                continue;
            const Outcome &outcome = outcomes[size_t(i)];
            switch (outcome.kind)
            {
            case Outcome::Wrote:
                ++summary.wrote;
                break;
            case Outcome::Kept:
                ++summary.kept;
                break;
            case Outcome::Skipped:
                ++summary.skipped;
                break;
            case Outcome::Failed:
                ++summary.failed;
                break;
            }
            // After a cancel `progress` is still called for the rest of the batch, and a later
            // true does not take the cancel back.
            if (progress && !progress(done, int(wanted.size()), outcome))
            {
                // The batch's films are written already: their outcomes still count.
                summary.cancelled = true;
            }
        }
    }
    return Status::Ok();
}
} // namespace Nfo
