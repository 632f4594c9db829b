#include "storage/CompactFile.h"

#include "platform/AtomicFile.h"
#include "storage/Database.h"
#include "storage/FileChecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

QString Beside(const QString &path, const QString &name)
{
    return QFileInfo(path).absoluteDir().filePath(name);
}

QByteArray Native(const QString &path)
{
    return QFile::encodeName(path);
}

bool IsSoundDatabase(const QString &path)
{
    std::unique_ptr<Database> database;
    return Database::OpenDatabase(path, true, database) && database->IntegrityCheck();
}

// A copy left by an attempt that was cut off is garbage once the file is there,
// unless it holds something else: an older program's copy of another catalogue
// can be the only one, so it is moved out of the way instead. A verified backup
// precedes every compaction, so only the newest of these is kept.
Status ClearLeftover(const QString &path, const QString &temporary, QString *setAside)
{
    const QFileInfo leftover(temporary);
    if (!leftover.exists() && !leftover.isSymLink())
        return Status::Ok();
    if (leftover.isFile() && IsSoundDatabase(temporary) && !Database::VerifyCopy(path, temporary))
    {
        const QString aside = temporary + QStringLiteral(".1");
        const QRegularExpression older(QLatin1Char('^') +
                                       QRegularExpression::escape(leftover.fileName()) +
                                       QStringLiteral("\\.\\d+$"));
        for (const QFileInfo &entry :
             leftover.absoluteDir().entryInfoList(QDir::Files | QDir::Hidden))
        {
            if (older.match(entry.fileName()).hasMatch() && !entry.isSymLink() &&
                ::unlink(Native(entry.absoluteFilePath()).constData()) != 0)
                return Status::Error(SystemErrorText(entry.absoluteFilePath(), errno));
        }
        if (::rename(Native(temporary).constData(), Native(aside).constData()) != 0)
            return Status::Error(SystemErrorText(temporary, errno));
        if (setAside)
            *setAside = aside;
        return Status::Ok();
    }
    if (::unlink(Native(temporary).constData()) != 0)
        return Status::Error(SystemErrorText(temporary, errno));
    return Status::Ok();
}

// The compacted file is the same file to its users: same permissions, and the
// same owner where this process may give it.
void TakeModeAndOwner(const QString &from, const QString &to)
{
    struct stat old = {};
    if (::stat(Native(from).constData(), &old) != 0)
        return;
    if (::chown(Native(to).constData(), old.st_uid, old.st_gid) != 0)
    {
        // Only root may give a file away; the copy then stays this user's.
    }
    ::chmod(Native(to).constData(), old.st_mode & 07777);
}

} // namespace

Status CompactDatabaseFile(const QString &path, const QString &temporaryName, QString *setAside)
{
    if (setAside)
        setAside->clear();
    const QString file = QFileInfo(path).absoluteFilePath();
    const QString temporary = Beside(file, temporaryName);
    if (!QFileInfo(file).isFile())
        return Status::Error(SystemErrorText(path, ENOENT));
    // No other program may open the file for writing while its copy is made.
    std::unique_ptr<LockFileHolder> lock;
    const Status locked = LockFileHolder::Acquire(file, lock);
    if (!locked)
        return locked;
    const Status cleared = ClearLeftover(file, temporary, setAside);
    if (!cleared)
        return cleared;
    // Writes the copy, checks it against the file and flushes it to the disk.
    const Status compacted = Database::CompactDatabase(file, temporary);
    if (!compacted)
        return compacted;
    TakeModeAndOwner(file, temporary);
    // A journal of the old file must not be played back into the copy: one
    // that cannot be removed stops the compaction, the file left as it was.
    const QString journal = file + QStringLiteral("-journal");
    if (::unlink(Native(journal).constData()) != 0 && errno != ENOENT)
    {
        const int failure = errno;
        ::unlink(Native(temporary).constData());
        return Status::Error(SystemErrorText(journal, failure));
    }
    if (::rename(Native(temporary).constData(), Native(file).constData()) != 0)
    {
        const int failure = errno;
        ::unlink(Native(temporary).constData());
        return Status::Error(SystemErrorText(path, failure));
    }
    return FlushFolderToDisk(QFileInfo(file).absolutePath());
}

Status RecoverCompactedCopy(const QString &path, const QString &temporaryName)
{
    const QString file = QFileInfo(path).absoluteFilePath();
    const QString temporary = Beside(file, temporaryName);
    if (QFileInfo::exists(file) || QFileInfo(file).isSymLink() || !QFileInfo(temporary).isFile())
        return Status::Ok();
    if (!IsSoundDatabase(temporary))
        return Status::Error(QStringLiteral("%1 is not a sound database; it is kept as it is.")
                                 .arg(QDir::toNativeSeparators(temporary)));
    if (::rename(Native(temporary).constData(), Native(file).constData()) != 0)
        return Status::Error(SystemErrorText(path, errno));
    return FlushFolderToDisk(QFileInfo(file).absolutePath());
}
