#pragma once

#include "platform/Status.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>

class Database;

// Taking many film files into the catalogue at once: the files of folders
// (walked recursively), each becoming one new record with its technical
// values and three random screenshots. No window is involved; the command
// line and the window drive the same run.
namespace FolderIntake
{

// The title a file name gives: no extension, dots and underscores as blanks,
// a trailing year in brackets ("(1999)", "[1999]") moved into `year`.
QString TitleOf(const QString &fileName, QString *year = nullptr);

// A part marker in a file name: "CD1", "part 2", "Disc.3", "disk_1" in any
// letter case and with any separator. `key` is the path with the marker taken
// out, the same for every part of one film; `part` is 0 without a marker.
struct PartName
{
    QString key;
    int part = 0;
    QString bare; // the file name without its marker and extension
};
PartName PartOf(const QString &path);

// True when the file name ends in one of the open dialog's video endings.
bool HasVideoEnding(const QString &fileName);

// The film files found under `paths`: a file named is always tried (its
// content decides), a folder gives the files with a video ending, in name
// order. Links to folders are not followed and no folder is walked twice.
struct Found
{
    QStringList files;
    QList<QPair<QString, QString>> failures; // path, why (missing, unreadable folder)
    int otherFiles = 0;                      // files in folders without a video ending
};
Found FindFilms(const QStringList &paths);

// Films of the found files: one file each, or with `parts` the files that
// differ only in their part marker, in part order.
QList<QStringList> GroupFilms(const QStringList &files, bool parts);

struct Options
{
    bool parts = false;
    int32_t jpegQuality = 80;
    bool saveBigPix = false; // screenshots at the video's own size
    int threads = 0;         // 0: as many as fit the machine, at most 4
    uint32_t seed = 0;       // 0: from the clock
};

// What became of one film.
struct Report
{
    enum Outcome
    {
        Added,
        Skipped, // already in the catalogue under the same path and size
        Failed,
        Relinked, // a stored film whose file was offline or missing now points here
    };
    Outcome outcome = Failed;
    QStringList files;
    QString title;
    int message = 0; // the message number of a failure, 0 when it has none
    QString why;     // the failure's text
    QString oldPath; // a relinked film's path before
    int64_t key = 0; // the film added or relinked
    QString nfo;        // the NFO whose typed fields were taken in, "" for none
    QString nfoRefused; // why the NFO found was refused (it names the file), "" for none
    // A skipped old film whose disc could not be recorded: why ("" when it was,
    // or had no need to be). The film itself is as it was.
    QString discNotRecorded;
};

struct Summary
{
    int added = 0;
    int skipped = 0;
    int failed = 0;
    int relinked = 0;
    int otherFiles = 0;
    bool cancelled = false;
    QList<Report> reports;
};

// Called on the caller's thread after each film and a few times a second in
// between (`report` null then); false cancels. `done` counts finished films.
using Progress = std::function<bool(int done, int total, const Report *report)>;

// The catalogue's settings the screenshots follow: QJPG and SaveBigPix of
// global.ini, then of the catalogue's own settings file, in the program folder.
Options OptionsFor(const QString &catalogPath);

// Finds, reads and stores every film under `paths`. A file whose fingerprint
// is that of a stored film whose own file is offline or missing relinks that
// film instead of adding a second one. Files are read on
// several threads; each record is written in its own transaction on the
// caller's thread. Cancelled, the films stored so far stay and nothing
// half-done is written. A read-only catalogue gives Message(24) and changes
// nothing; failures of single films are in the summary, not the status.
Status Run(Database &database, const QStringList &paths, const Options &options, Summary &summary,
           const Progress &progress = {});

// One film read off its files, before it is stored.
struct Film
{
    QStringList files;
    bool ok = false;
    int message = 0;
    QString why;
    QString MovieName, Year, Time, TimeMS, FPS, Resolution, Video, AudioFormat, CDN, FileName;
    int64_t FileLen = 0;
    std::array<QByteArray, 3> shots; // JPEG bytes; empty when the frame did not decode
    QString fingerprint;             // of the first file; empty when it could not be read
    int64_t fileBytes = 0;
    bool relinkOnly = false; // a stored film's moved file: nothing else was read
};
// Reads one film (thread-safe: every call has its own readers).
Film ReadFilm(const QStringList &files, const Options &options, uint32_t seed);

} // namespace FolderIntake
