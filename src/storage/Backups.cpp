#include "storage/Backups.h"

#include "platform/AtomicFile.h"
#include "platform/Sqlite.h"
#include "storage/Database.h"
#include "storage/FileChecks.h"
#include "storage/SchemaCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <signal.h>
#include <unistd.h>

namespace Backups
{
namespace
{

// Writes and parses the time in a copy's name. It must agree with the digit groups in
// CopyPattern(), or List() stops recognising the copies.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd-HHmmss");

// Capture 1 is the time and capture 2 the optional sequence: "tvk-2026-12-24-181500-2.mdb" gives
// "2026-12-24-181500" and "2".
QRegularExpression CopyPattern(const QString &prefix)
{
    return QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(prefix) +
                              QStringLiteral("-(\\d{4}-\\d{2}-\\d{2}-\\d{6})(?:-(\\d+))?\\.mdb$"));
}

// The temporary name of a copy being written: never a name List() takes.
QString TempPath(const QString &folder, const QString &prefix)
{
    return folder +
           QStringLiteral("/.%1-backup-%2.tmp").arg(prefix).arg(QCoreApplication::applicationPid());
}

// Temporary files of earlier runs that were killed (their process is gone) are
// only ever partial copies; the engine's journal of one is as dead as it.
void RemoveDeadTemps(const QString &folder, const QString &prefix)
{
    const QRegularExpression temp(QStringLiteral("^\\.%1-backup-(\\d+)\\.tmp(?:-journal)?$")
                                      .arg(QRegularExpression::escape(prefix)));
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
    {
        const QRegularExpressionMatch match = temp.match(name);
        if (!match.hasMatch())
            continue;
        const pid_t pid = pid_t(match.captured(1).toLongLong());
        if (pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH))
            QFile::remove(folder + QLatin1Char('/') + name);
    }
}

Status RenameInOneStep(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return Status::Error(QString::fromLocal8Bit(std::strerror(errno)));
    // The flush's own failure says why (the system's reason), not only that it failed.
    return FlushFolderToDisk(QFileInfo(to).absolutePath());
}

void RemoveWithJournal(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

// A copy is only worth keeping of a file that is what its name says: an
// empty file or another database would push sound copies out of rotation.
Status HoldsItsTable(const QString &path, const QString &prefix)
{
    const QString table = prefix == QLatin1String(kPeoplePrefix) ? QStringLiteral("Acter")
                                                                 : QStringLiteral("Storage");
    std::unique_ptr<SqliteConnection> connection;
    Status status = SqliteConnection::Open(path, true, connection);
    if (status)
        status = CheckSchemaObjects(*connection, table);
    if (status)
        return status;
    return Status::Error(
        QStringLiteral("%1 is not a file this program can copy (%2); no copy was made.")
            .arg(QFileInfo(path).absoluteFilePath(), status.error));
}

bool IsSound(const QString &path)
{
    std::unique_ptr<Database> database;
    return Database::OpenDatabase(path, true, database) && database->IntegrityCheck();
}

// The bytes of a catalogue that cannot be read as a database, kept as they
// are (with its journal, which may be what makes it whole again).
Status CopyBytes(const QString &from, const QString &to)
{
    for (const QString &suffix : {QString(), QStringLiteral("-journal")})
    {
        if (suffix.isEmpty() || QFileInfo(from + suffix).isFile())
        {
            if (!QFile::copy(from + suffix, to + suffix))
                return Status::Error(
                    QStringLiteral("Cannot copy %1 to %2.").arg(from + suffix, to + suffix));
            if (!SyncFileToDisk(to + suffix))
                return Status::Error(
                    QStringLiteral("Cannot flush %1 to the disk.").arg(to + suffix));
        }
    }
    return Status::Ok();
}

// The replaced catalogue is kept: a verified copy when it is sound, else its
// bytes as they are under a name of its own, never listed as a copy. A
// damaged catalogue is exactly the one that needs restoring.
Status SaveReplaced(const QString &catalog, const QDateTime &now, QString *saved)
{
    const QString folder = FolderFor(catalog);
    if (IsSound(catalog) && HoldsItsTable(catalog, QLatin1String(kCatalogPrefix)))
        return Make(catalog, folder, QLatin1String(kCatalogPrefix), now, saved);
    if (!QDir().mkpath(folder))
        return Status::Error(QStringLiteral("Cannot make the folder %1.").arg(folder));
    const QString stem = folder + QLatin1Char('/') + QLatin1String(kCatalogPrefix) +
                         QLatin1Char('-') + now.toString(kTimeFormat);
    QString target = stem + QStringLiteral("-damaged.mdb");
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = stem + QStringLiteral("-damaged-%1.mdb").arg(n);
    const QString temp = TempPath(folder, QLatin1String(kCatalogPrefix));
    RemoveWithJournal(temp);
    Status status = CopyBytes(catalog, temp);
    if (status && QFileInfo(temp + QStringLiteral("-journal")).isFile())
        status =
            RenameInOneStep(temp + QStringLiteral("-journal"), target + QStringLiteral("-journal"));
    if (status)
        status = RenameInOneStep(temp, target);
    if (!status)
    {
        RemoveWithJournal(temp);
        return status;
    }
    if (saved)
        *saved = target;
    return Status::Ok();
}

// The ISO week number comes with its own year, so a week across New Year keeps one key: 2026-12-31
// and 2027-01-01 both give 202653.
int WeekKey(const QDate &date)
{
    int year = 0;
    const int week = date.weekNumber(&year);
    return year * 100 + week;
}

} // namespace

QString FolderFor(const QString &catalogPath)
{
    return QFileInfo(catalogPath).absolutePath() + QStringLiteral("/backups");
}

QString NameFor(const QString &prefix, const QDateTime &when)
{
    return prefix + QLatin1Char('-') + when.toString(kTimeFormat) + QStringLiteral(".mdb");
}

QList<Copy> List(const QString &folder, const QString &prefix)
{
    const QRegularExpression pattern = CopyPattern(prefix);
    QList<Copy> copies;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &entry : entries)
    {
        const QRegularExpressionMatch match = pattern.match(entry.fileName());
        if (!match.hasMatch())
            continue;
        const QDateTime time = QDateTime::fromString(match.captured(1), kTimeFormat);
        // The pattern checks digits only; a name with month 13 matches it but is dropped here.
        if (!time.isValid())
            continue;
        // A name without a suffix counts as 1, which is why Make() starts numbering at 2.
        const int sequence = match.captured(2).isEmpty() ? 1 : match.captured(2).toInt();
        copies.append({entry.absoluteFilePath(), time, sequence, entry.size()});
    }
    std::stable_sort(copies.begin(), copies.end(), [](const Copy &a, const Copy &b) {
        return a.time != b.time ? a.time > b.time : a.sequence > b.sequence;
    });
    return copies;
}

Status Make(const QString &source, const QString &folder, const QString &prefix,
            const QDateTime &now, QString *made)
{
    if (!QFileInfo(source).isFile())
        return Status::Error(QStringLiteral("The file %1 does not exist.").arg(source));
    const Status usable = HoldsItsTable(source, prefix);
    if (!usable)
        return usable;
    if (!QDir().mkpath(folder))
        return Status::Error(QStringLiteral("Cannot make the folder %1.").arg(folder));
    // A copy of a second that already has copies comes after all of them, so
    // rotation, which keeps the highest number of a second, keeps the new one.
    const QString second = now.toString(kTimeFormat);
    int sequence = 1;
    for (const Copy &copy : List(folder, prefix))
        if (copy.time.toString(kTimeFormat) == second)
            sequence = std::max(sequence, copy.sequence + 1);
    const auto numbered = [&](int n) {
        return n == 1 ? folder + QLatin1Char('/') + NameFor(prefix, now)
                      : folder + QLatin1Char('/') + prefix + QLatin1Char('-') + second +
                            QStringLiteral("-%1.mdb").arg(n);
    };
    QString target = numbered(sequence);
    while (QFileInfo::exists(target))
        target = numbered(++sequence);
    RemoveDeadTemps(folder, prefix);
    const QString temp = TempPath(folder, prefix);
    // Writes, checks and flushes the copy (and removes it when any step fails).
    const Status compacted = Database::CompactDatabase(source, temp);
    if (!compacted)
    {
        QFile::remove(temp);
        return compacted;
    }
    const Status renamed = RenameInOneStep(temp, target);
    if (!renamed)
    {
        QFile::remove(temp);
        return renamed;
    }
    if (made)
        *made = target;
    return Status::Ok();
}

// Walks from newest to oldest, so the first copy met for a day or week is its newest. The two
// rules are counted separately and one copy may satisfy both. With daily copies over 28 days
// ending on a Sunday, the day rule keeps Monday to Sunday and the week rule adds the three earlier
// Sundays, 10 in all.
QList<Copy> Kept(const QList<Copy> &copies)
{
    QList<Copy> newestFirst = copies;
    std::stable_sort(newestFirst.begin(), newestFirst.end(), [](const Copy &a, const Copy &b) {
        return a.time != b.time ? a.time > b.time : a.sequence > b.sequence;
    });
    QSet<QString> keep;
    QSet<QDate> days;
    QSet<int> weeks;
    for (const Copy &copy : newestFirst)
    {
        const QDate day = copy.time.date();
        if (!days.contains(day) && days.size() < 7)
        {
            days.insert(day);
            keep.insert(copy.path);
        }
        const int week = WeekKey(day);
        if (!weeks.contains(week) && weeks.size() < 4)
        {
            weeks.insert(week);
            keep.insert(copy.path);
        }
    }
    QList<Copy> kept;
    for (const Copy &copy : newestFirst)
        if (keep.contains(copy.path))
            kept.append(copy);
    return kept;
}

QStringList Rotate(const QString &folder, const QString &prefix)
{
    const QList<Copy> copies = List(folder, prefix);
    QSet<QString> keep;
    for (const Copy &copy : Kept(copies))
        keep.insert(copy.path);
    QStringList removed;
    for (const Copy &copy : copies)
    {
        // A file that cannot be removed is left out of the result and comes up again at the next
        // rotation.
        if (!keep.contains(copy.path) && QFile::remove(copy.path))
            removed.append(copy.path);
    }
    return removed;
}

bool IsDue(const QString &catalogPath, const QDateTime &now)
{
    const QList<Copy> copies = List(FolderFor(catalogPath));
    // Without any copy, the catalogue is due as soon as its file exists.
    if (copies.isEmpty())
        return QFileInfo(catalogPath).isFile();
    const Copy &newest = copies.first();
    // Copies made by Restore() carry the same prefix, so they count as today's copy as well.
    if (newest.time.date() == now.date())
        return false;
    // Against the copy's own write time: its name holds whole seconds only.
    return QFileInfo(catalogPath).lastModified() > QFileInfo(newest.path).lastModified();
}

Status MakeDaily(const QString &catalogPath, const QString &peoplePath, const QDateTime &now,
                 QString *made)
{
    if (made)
        made->clear();
    const QString folder = FolderFor(catalogPath);
    // Once a run, due or not: what killed runs left goes.
    for (const char *prefix : {kCatalogPrefix, kPeoplePrefix})
        RemoveDeadTemps(folder, QLatin1String(prefix));
    if (!IsDue(catalogPath, now))
        return Status::Ok();
    Status status = Make(catalogPath, folder, QLatin1String(kCatalogPrefix), now, made);
    if (!status)
        return status;
    Rotate(folder, QLatin1String(kCatalogPrefix));
    if (!peoplePath.isEmpty() && QFileInfo(peoplePath).isFile())
    {
        status = Make(peoplePath, folder, QLatin1String(kPeoplePrefix), now);
        if (!status)
            return status;
        Rotate(folder, QLatin1String(kPeoplePrefix));
    }
    return Status::Ok();
}

Status Restore(const QString &catalogPath, const QString &copyPath, const QDateTime &now,
               QString *saved)
{
    const QString catalog = QFileInfo(catalogPath).absoluteFilePath();
    if (!QFileInfo(copyPath).isFile())
        return Status::Error(QStringLiteral("The file %1 does not exist.").arg(copyPath));
    // Only a catalogue this program can open takes the catalogue's place.
    const Status usable = CheckCatalogCopy(copyPath);
    if (!usable)
        return usable;
    // Nobody may have the catalogue open while it is replaced.
    std::unique_ptr<LockFileHolder> lock;
    const Status locked = LockFileHolder::Acquire(catalog, lock);
    if (!locked)
        return locked;
    if (QFileInfo(catalog).isFile())
    {
        const Status status = SaveReplaced(catalog, now, saved);
        if (!status)
            return status;
    }
    RemoveRestoreLeftovers(catalog);
    const QString temp = catalog + QStringLiteral(".restore.tmp");
    const Status compacted = Database::CompactDatabase(copyPath, temp);
    if (!compacted)
    {
        RemoveWithJournal(temp);
        return compacted;
    }
    // A journal of the replaced file would be played back into the restored one.
    QFile::remove(catalog + QStringLiteral("-journal"));
    const Status renamed = RenameInOneStep(temp, catalog);
    if (!renamed)
        RemoveWithJournal(temp);
    return renamed;
}

void RemoveRestoreLeftovers(const QString &catalogPath)
{
    RemoveWithJournal(QFileInfo(catalogPath).absoluteFilePath() + QStringLiteral(".restore.tmp"));
}

qint64 FilmCount(const QString &copyPath)
{
    std::unique_ptr<SqliteConnection> connection;
    if (!SqliteConnection::Open(copyPath, true, connection))
        return -1;
    QVariant count;
    return connection->QueryValue("SELECT count(*) FROM Storage", count) ? count.toLongLong() : -1;
}

} // namespace Backups
