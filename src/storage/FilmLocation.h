#pragma once

#include "platform/Status.h"
#include "platform/Volumes.h"
#include "storage/FilmDiscs.h"

#include <QList>
#include <QString>
#include <optional>

class Database;

// Whether a film's file can be had now.
enum class FileState
{
    Unknown, // no file recorded, or not looked at yet
    Present, // its volume is mounted and the file is there
    Offline, // its volume is not mounted: nothing is wrong with the film
    Missing, // its volume is mounted but the file is gone
};

// Where a film's file is to be looked for now.
struct FileLocation
{
    FileState state = FileState::Unknown;
    QString path; // the file's path now (on the volume where it is mounted today)
};

// Decides from the mount table alone: Offline, or Unknown with the path to
// look at (no file system is touched).
FileLocation PlaceFilm(const FilmPlace &film, const QList<MountedVolume> &volumes);
// Looks at the file of a placed film: Present or Missing (Offline as it came).
FileLocation StatFilm(const FileLocation &placed, const FilmPlace &film);
// Both.
FileLocation LocateFilm(const FilmPlace &film, const QList<MountedVolume> &volumes);

// The stored film a newly found file is a moved copy of: the first, in key
// order, with the same fingerprint whose own file is offline or missing.
// None when every film with that fingerprint is present (a second copy).
Status FindMovedFilm(Database &database, const FilmDisc &incoming,
                     const QList<MountedVolume> &volumes, std::optional<FilmPlace> &film,
                     QString *oldPath = nullptr);

// The path a film shows for its file: where it was when last seen.
QString RecordedPath(const FilmPlace &film);
