#pragma once

#include "platform/Status.h"

#include <QDateTime>
#include <QList>
#include <QString>

// Verified copies of the catalogue and of the people register in a "backups"
// folder beside the catalogue. A copy is made by VACUUM INTO a temporary name
// in that folder, checked (integrity and the row count of every table equal to
// the source), flushed to the disk and only then renamed to its own name
// ("tvk-2026-12-24-181500.mdb"), so a copy either is whole or is not there.
// Only files of that shape are ever listed or removed.
namespace Backups
{

// The copies of the catalogue and of the people register.
constexpr const char *kCatalogPrefix = "tvk";
constexpr const char *kPeoplePrefix = "people";

struct Copy
{
    QString path;
    QDateTime time; // local time from the name
    int sequence = 1; // copies of one second: "-2", "-3" ... after the time
    qint64 size = 0;
};

QString FolderFor(const QString &catalogPath);
// "<prefix>-YYYY-MM-DD-HHMMSS.mdb"
QString NameFor(const QString &prefix, const QDateTime &when);
// The copies named by `prefix` in `folder`, newest first; other files are not copies.
QList<Copy> List(const QString &folder, const QString &prefix = QLatin1String(kCatalogPrefix));

// One verified copy of `source` in `folder`; `made` gets its path. A copy that
// cannot be written leaves nothing behind and touches no older copy.
Status Make(const QString &source, const QString &folder, const QString &prefix,
            const QDateTime &now, QString *made = nullptr);

// The copies rotation keeps: the newest of each of the last 7 days that have
// copies and the newest of each of the last 4 weeks that have copies.
QList<Copy> Kept(const QList<Copy> &copies);
// Removes the copies of `prefix` that rotation does not keep; returns their paths.
QStringList Rotate(const QString &folder, const QString &prefix);

// True when the catalogue has no copy made today and changed since its newest copy.
bool IsDue(const QString &catalogPath, const QDateTime &now);

// The daily step: removes the temporaries of killed runs from the backups
// folder, and when due, copies the catalogue (and the people register when
// `peoplePath` names one) and rotates. `made` gets the catalogue copy's path
// ("" when none was due).
Status MakeDaily(const QString &catalogPath, const QString &peoplePath, const QDateTime &now,
                 QString *made = nullptr);

// Puts `copyPath` in the place of the catalogue: first a copy of the current
// file (when it exists) is made the same way, or, when the file is damaged, its
// bytes are kept as "tvk-YYYY-MM-DD-HHMMSS-damaged.mdb" beside the copies; then
// the chosen copy is checked into a temporary file beside the catalogue and
// renamed over it in one step. A copy that is not a catalogue this program can
// open is refused before anything is touched: Message(27, path) for a newer
// version, else Message(20, what is wrong). The catalogue must not
// be open; a catalogue held by another process is refused.
Status Restore(const QString &catalogPath, const QString &copyPath, const QDateTime &now,
               QString *saved = nullptr);

// Removes what a restore cut off by a kill left beside the catalogue (the
// temporary copy and its journal). Only while holding the catalogue's lock:
// every restore holds it while it writes them.
void RemoveRestoreLeftovers(const QString &catalogPath);

// The number of films in a copy (-1 when it cannot be read).
qint64 FilmCount(const QString &copyPath);

} // namespace Backups
