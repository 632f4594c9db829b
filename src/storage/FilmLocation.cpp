/*
 * Tells where a film's file should be now and whether it is there, from the recorded place and the
 * list of mounted volumes. PlaceFilm turns the record into a path without touching the disk,
 * StatFilm then looks at that path, and LocateFilm runs the two in that order. FindMovedFilm puts
 * films that share a fingerprint through LocateFilm to find one whose own file cannot be reached.
 */
#include "storage/FilmLocation.h"

#include <QDir>
#include <QFileInfo>

namespace
{

// Catalogues written on Windows keep "\" in FileName.
QString Slashed(const QString &path)
{
    return QDir::fromNativeSeparators(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

// A volume recorded without an identity (a RAM disk, a network share): the
// one mounted at the same place.
const MountedVolume *MountedAt(const QList<MountedVolume> &volumes, const QString &root)
{
    // A volume with a known identity is passed over, so another disc mounted at the same place is
    // not taken for this one.
    for (const MountedVolume &volume : volumes)
        if (volume.root == root && !volume.identity.IsKnown())
            return &volume;
    return nullptr;
}

} // namespace

QString RecordedPath(const FilmPlace &film)
{
    if (film.where && !film.where->volumePath.isEmpty())
    {
        const QString &root = film.where->mountPath;
        // The parts are joined without a separator: "/media/disc" and "/a.avi" give
        // "/media/disc/a.avi", while a root of "/" would give "//a.avi".
        if (root.isEmpty() || root == QLatin1String("/"))
            return film.where->volumePath;
        return root + film.where->volumePath;
    }
    return Slashed(film.fileName);
}

FileLocation PlaceFilm(const FilmPlace &film, const QList<MountedVolume> &volumes)
{
    FileLocation location;
    if (film.where && !film.where->volumePath.isEmpty())
    {
        const FilmDisc &disc = *film.where;
        const MountedVolume *volume = disc.volume.IsKnown() ? FindVolume(volumes, disc.volume, disc.mountPath)
                                                            : MountedAt(volumes, disc.mountPath);
        if (!volume)
        {
            location.state = FileState::Offline;
            location.path = RecordedPath(film);
            return location;
        }
        location.path = PathOnVolume(*volume, disc.volumePath);
        // The state stays Unknown, which is what lets StatFilm go on and look at the file.
        return location;
    }
    location.path = Slashed(film.fileName);
    return location;
}

FileLocation StatFilm(const FileLocation &placed, const FilmPlace &film)
{
    FileLocation location = placed;
    if (placed.state != FileState::Unknown || placed.path.isEmpty())
        return location;
    const QFileInfo file(placed.path);
    if (file.isFile())
    {
        location.state = FileState::Present;
        return location;
    }
    // A film never seen with its volume: its folder tells a disc that is out
    // (no such folder) from a file that is gone.
    const bool volumeKnown = film.where && !film.where->volumePath.isEmpty();
    // A film with a volume path gets here only when PlaceFilm found its volume mounted, so no file
    // means Missing whatever its folder says.
    location.state = volumeKnown || file.dir().exists() ? FileState::Missing : FileState::Offline;
    return location;
}

FileLocation LocateFilm(const FilmPlace &film, const QList<MountedVolume> &volumes)
{
    return StatFilm(PlaceFilm(film, volumes), film);
}

Status FindMovedFilm(Database &database, const FilmDisc &incoming,
                     const QList<MountedVolume> &volumes, std::optional<FilmPlace> &film,
                     QString *oldPath)
{
    film.reset();
    if (incoming.fingerprint.isEmpty())
        return Status::Ok();
    QList<FilmPlace> same;
    const Status status = FilmsWithFingerprint(database, incoming.fingerprint, same);
    if (!status)
        return status;
    for (const FilmPlace &candidate : same)
    {
        // Sizes rule a candidate out only when both are known; otherwise the fingerprint alone
        // decides.
        if (candidate.where && candidate.where->fileSize && incoming.fileSize &&
            *candidate.where->fileSize != *incoming.fileSize)
            continue;
        const FileLocation location = LocateFilm(candidate, volumes);
        if (location.state == FileState::Offline || location.state == FileState::Missing)
        {
            if (oldPath)
                *oldPath = RecordedPath(candidate);
            film = candidate;
            return Status::Ok();
        }
    }
    return Status::Ok();
}
