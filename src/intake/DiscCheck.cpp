/*
 * Compares the film files found under the given paths with the films of the catalogue and sorts
 * them into present, moved, new and missing. Run loads the films with their expected paths and
 * fingerprints, matches each walked file by path first and by fingerprint second, then looks for
 * films expected below the walked folders that no file matched. The parts share one film index,
 * and the set of seen films keeps a film from being reported twice. RecordFoundDiscs works on the
 * finished result and writes disc data for present films that had none.
 */
#include "intake/DiscCheck.h"

#include "intake/FolderIntake.h"
#include "platform/MovieHash.h"
#include "platform/Volumes.h"
#include "storage/FilmDiscs.h"
#include "storage/FilmLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace DiscCheck
{
namespace
{

QString Clean(const QString &path)
{
    return QDir::cleanPath(path);
}

bool IsBelow(const QString &path, const QStringList &folders)
{
    // The comparison is textual, so both sides must have gone through Clean. The added slash keeps
    // "/a/films" from taking in "/a/films2/x"; the root already ends in one.
    for (const QString &folder : folders)
        if (path == folder ||
            path.startsWith(folder == QLatin1String("/") ? folder : folder + u'/'))
            return true;
    return false;
}

// The catalogue as the walk needs it: films by where their file is to be
// found today, and by fingerprint.
struct Catalogue
{
    QList<FilmPlace> films;
    // Same index as `films`; Load appends one per film, even when it has no path.
    QList<FileLocation> placed;
    QHash<QString, int> byPath;
    QHash<QString, QList<int>> byFingerprint;
    QSet<int> seen; // found present, or moved to a file of the walk
};

Status Load(Database &database, Catalogue &catalogue)
{
    const Status status = ReadFilmPlaces(database, catalogue.films);
    if (!status)
        return status;
    const QList<MountedVolume> volumes = MountedVolumes();
    for (int i = 0; i < catalogue.films.size(); ++i)
    {
        const FilmPlace &film = catalogue.films[i];
        const FileLocation location = PlaceFilm(film, volumes);
        catalogue.placed.append(location);
        // Unknown means not yet looked up on the disk. When two films share a path, the later one
        // replaces the earlier here.
        if (location.state == FileState::Unknown && !location.path.isEmpty())
            catalogue.byPath.insert(Clean(location.path), i);
        // Only films with `where` get in, which is why MovedFilm may dereference it unchecked.
        if (film.where && !film.where->fingerprint.isEmpty())
            catalogue.byFingerprint[film.where->fingerprint].append(i);
    }
    return Status::Ok();
}

// A stored film whose file is not where it was recorded, with this fingerprint.
int MovedFilm(Catalogue &catalogue, const QString &file)
{
    uint64_t hash = 0;
    int64_t size = 0;
    if (!MovieHash(file, hash, &size))
        return -1;
    for (int i : catalogue.byFingerprint.value(MovieHashText(hash)))
    {
        const FilmPlace &film = catalogue.films[i];
        // The size counts only when one was recorded.
        if (catalogue.seen.contains(i) || (film.where->fileSize && *film.where->fileSize != size))
            continue;
        // A film whose own file is still in place has not moved: the walked file is then a copy
        // and ends up as new.
        const FileLocation location = StatFilm(catalogue.placed[i], film);
        if (location.state == FileState::Offline || location.state == FileState::Missing)
            return i;
    }
    return -1;
}

void Count(Result &result, const Entry &entry)
{
    switch (entry.state)
    {
    case Entry::Present:
        ++result.present;
        break;
    case Entry::Moved:
        ++result.moved;
        break;
    case Entry::New:
        ++result.fresh;
        break;
    case Entry::Missing:
        ++result.missing;
        break;
    }
    result.entries.append(entry);
}

Entry EntryOf(Entry::State state, const FilmPlace &film, const QString &path)
{
    Entry entry;
    entry.state = state;
    entry.key = film.key;
    entry.title = film.title;
    entry.path = path;
    return entry;
}

} // namespace

QString StateName(Entry::State state)
{
    switch (state)
    {
    case Entry::Present:
        return QStringLiteral("present");
    case Entry::Moved:
        return QStringLiteral("moved");
    case Entry::New:
        return QStringLiteral("new");
    case Entry::Missing:
        break;
    }
    return QStringLiteral("missing");
}

void RecordFoundDiscs(Database &database, Result &result, QList<int64_t> &recorded,
                      QList<QPair<QString, QString>> &failed)
{
    recorded.clear();
    failed.clear();
    const QList<MountedVolume> volumes = MountedVolumes();
    for (Entry &entry : result.entries)
    {
        if (entry.state != Entry::Present || !entry.withoutDisc)
            continue;
        FilmDisc disc;
        Status status = FilmDiscOf(entry.path, volumes, entry.key, disc);
        if (status)
            status = WriteFilmDisc(database, disc);
        // One film's failure does not stop the others, and its flag stays set, so a later call
        // tries it again.
        if (!status)
        {
            failed.append({entry.path, status.error});
            continue;
        }
        entry.withoutDisc = false;
        recorded.append(entry.key);
    }
}

Status Run(Database &database, const QStringList &paths, Result &result, const Progress &progress)
{
    result = Result();
    Catalogue catalogue;
    const Status status = Load(database, catalogue);
    if (!status)
        return status;
    const FolderIntake::Found found = FolderIntake::FindFilms(paths);
    result.failures = found.failures;
    const int total = int(found.files.size());
    for (int n = 0; n < total; ++n)
    {
        // With 40 files this asks at 0, 16 and 32. Cancelling returns Ok, keeps the entries so far
        // and skips the search for missing films.
        if (progress && n % 16 == 0 && !progress(n, total))
        {
            result.cancelled = true;
            return Status::Ok();
        }
        const QString file = Clean(found.files[n]);
        const int present = catalogue.byPath.value(file, -1);
        // A path met a second time falls through to the fingerprint search, which passes over
        // films already seen.
        if (present >= 0 && !catalogue.seen.contains(present))
        {
            catalogue.seen.insert(present);
            Entry entry = EntryOf(Entry::Present, catalogue.films[present], file);
            entry.withoutDisc = !catalogue.films[present].where;
            Count(result, entry);
            continue;
        }
        const int moved = MovedFilm(catalogue, file);
        if (moved < 0)
        {
            Entry entry;
            entry.path = file;
            entry.title = FolderIntake::TitleOf(file);
            Count(result, entry);
            continue;
        }
        catalogue.seen.insert(moved);
        Entry entry = EntryOf(Entry::Moved, catalogue.films[moved], file);
        entry.oldPath = RecordedPath(catalogue.films[moved]);
        Count(result, entry);
    }
    if (progress)
        progress(total, total);
    // The films recorded in the folders walked that were not met there.
    QStringList folders;
    // Only folders count here: a single file given as a path says nothing about its neighbours.
    for (const QString &path : paths)
        if (QFileInfo(path).isDir())
            folders.append(Clean(QFileInfo(path).absoluteFilePath()));
    for (int i = 0; i < catalogue.films.size(); ++i)
    {
        const FileLocation &placed = catalogue.placed[i];
        if (catalogue.seen.contains(i) || placed.state != FileState::Unknown ||
            placed.path.isEmpty() || !IsBelow(Clean(placed.path), folders))
            continue;
        // Not being met in the walk is not enough; the film is reported only when the disk
        // confirms that its file is gone.
        if (StatFilm(placed, catalogue.films[i]).state == FileState::Missing)
            Count(result, EntryOf(Entry::Missing, catalogue.films[i], Clean(placed.path)));
    }
    return Status::Ok();
}

} // namespace DiscCheck
