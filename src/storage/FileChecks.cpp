#include "storage/FileChecks.h"

#include "platform/AtomicFile.h"
#include "platform/MainMod.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSysInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The lock files this process holds, by path: the open file carrying the
// advisory lock, and how many databases of this process share it.
struct HeldLock
{
    int fd = -1;
    int holders = 0;
};

QMap<QString, HeldLock> &HeldLocks()
{
    static QMap<QString, HeldLock> held;
    return held;
}

QString CanonicalLockPath(const QString &databasePath)
{
    return QDir::cleanPath(QFileInfo(LockFilePath(databasePath)).absoluteFilePath());
}

QByteArray LockContent()
{
    return QSysInfo::machineHostName().toUtf8() + '\n' +
           QByteArray::number(QCoreApplication::applicationPid()) + '\n';
}

// 0 when the advisory lock was taken, EWOULDBLOCK when another holds it, else errno.
int TryLock(int fd, int how)
{
    while (::flock(fd, how | LOCK_NB) != 0)
    {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

// A file system that keeps no locks (some shares): the file's text is all there is.
bool NoLocksHere(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL;
}

// True while `fd` is still the file the path names: a holder leaving removes
// its lock file, and a lock taken on the removed file would guard nothing.
bool StillNamed(int fd, const QByteArray &path)
{
    struct stat open = {}, named = {};
    return ::fstat(fd, &open) == 0 && ::stat(path.constData(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// Writes who holds the lock, for the user's eyes; 0 or the errno of the failure.
int WriteHolder(int fd)
{
    const QByteArray content = LockContent();
    if (::ftruncate(fd, 0) != 0)
        return errno;
    qint64 done = 0;
    while (done < content.size())
    {
        const ssize_t n =
            ::pwrite(fd, content.constData() + done, size_t(content.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        done += n;
    }
    return ::fsync(fd) == 0 ? 0 : errno;
}

} // namespace

bool IsFileReadOnly(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info;
    if (::stat(native.constData(), &info) != 0)
        return false;
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return true;
    if (::access(native.constData(), W_OK) != 0)
        return true;
    const QString folder = QFileInfo(path).absolutePath();
    return ::access(QFile::encodeName(folder).constData(), W_OK) != 0;
}

// The extension is taken from the file name alone: a dot in a folder name
// ("/home/me/.local/tvk") must not move the lock file out of the folder.
QString LockFilePath(const QString &databasePath)
{
    const QString name = FileNameOf(databasePath);
    QString base;
    SplitExtension(name, base);
    if (base.isEmpty())
        base = name;
    return databasePath.left(databasePath.size() - name.size()) + base + QStringLiteral(".ldb");
}

bool LockFileInUse(const QString &databasePath)
{
    const QString lockPath = CanonicalLockPath(databasePath);
    if (HeldLocks().contains(lockPath))
        return false;
    const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno != ENOENT; // a lock file this user cannot even read is someone's
    // A shared lock only tests: it keeps no other tester out.
    const int busy = TryLock(fd, LOCK_SH);
    ::close(fd);
    return busy == EWOULDBLOCK;
}

Status LockFileHolder::Acquire(const QString &databasePath, std::unique_ptr<LockFileHolder> &holder)
{
    holder.reset();
    auto fail = [](const QString &text) { return Status::Error(text); };
    const QString lockPath = CanonicalLockPath(databasePath);
    auto &held = HeldLocks();
    if (held.contains(lockPath))
    {
        ++held[lockPath].holders;
        holder.reset(new LockFileHolder(lockPath));
        return Status::Ok();
    }
    const QByteArray native = QFile::encodeName(lockPath);
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        bool writable = true;
        int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0 && (errno == EACCES || errno == EPERM))
        {
            // Another user's lock file left behind: it can still be locked.
            writable = false;
            fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        }
        if (fd < 0)
            return fail(SystemErrorText(lockPath, errno));
        const int locked = TryLock(fd, LOCK_EX);
        if (locked == EWOULDBLOCK)
        {
            ::close(fd);
            // Another program may be testing the lock for a moment.
            ::usleep(5000);
            continue;
        }
        if (locked != 0 && !NoLocksHere(locked))
        {
            ::close(fd);
            return fail(SystemErrorText(lockPath, locked));
        }
        if (!StillNamed(fd, native))
        {
            ::close(fd);
            continue;
        }
        const int written = writable ? WriteHolder(fd) : 0;
        if (written != 0)
        {
            ::unlink(native.constData());
            ::close(fd);
            return fail(SystemErrorText(lockPath, written));
        }
        held[lockPath] = HeldLock{fd, 1};
        holder.reset(new LockFileHolder(lockPath));
        return Status::Ok();
    }
    return fail(QStringLiteral("The database is in use by another program (%1).").arg(lockPath));
}

LockFileHolder::~LockFileHolder()
{
    auto &held = HeldLocks();
    auto found = held.find(m_path);
    if (found == held.end())
        return;
    if (--found.value().holders > 0)
        return;
    const int fd = found.value().fd;
    held.erase(found);
    // Removed while still locked, so no one locks the file on its way out.
    const QByteArray native = QFile::encodeName(m_path);
    if (StillNamed(fd, native))
        ::unlink(native.constData());
    ::close(fd);
}

bool SyncFileToDisk(const QString &path)
{
    return FlushFileToDisk(path).IsOk();
}

bool SyncFolderOf(const QString &path)
{
    return FlushFolderToDisk(QFileInfo(path).absolutePath()).IsOk();
}
