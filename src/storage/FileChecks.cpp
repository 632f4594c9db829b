#include "storage/FileChecks.h"

#include "platform/MainMod.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSysInfo>

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Lock files this process holds, by path, with their holder counts.
QMap<QString, int> &HeldLocks()
{
    static QMap<QString, int> held;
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

bool ProcessRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

enum class LockOwner
{
    None,
    ThisProcess,
    Stale,
    Other,
};

LockOwner OwnerOf(const QString &lockPath)
{
    QFile file(lockPath);
    if (!file.exists())
        return LockOwner::None;
    if (!file.open(QIODevice::ReadOnly))
        return LockOwner::Other;
    const QList<QByteArray> lines = file.read(4096).split('\n');
    if (lines.size() < 2 || QString::fromUtf8(lines[0]) != QSysInfo::machineHostName())
        return LockOwner::Other;
    bool ok = false;
    const qint64 pid = lines[1].trimmed().toLongLong(&ok);
    if (!ok)
        return LockOwner::Other;
    if (pid == QCoreApplication::applicationPid())
        return HeldLocks().contains(lockPath) ? LockOwner::ThisProcess : LockOwner::Stale;
    return ProcessRunning(pid) ? LockOwner::Other : LockOwner::Stale;
}

bool SyncPath(const QString &path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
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
    switch (OwnerOf(lockPath))
    {
    case LockOwner::Other:
        return true;
    case LockOwner::Stale:
        QFile::remove(lockPath);
        return false;
    default:
        return false;
    }
}

std::unique_ptr<LockFileHolder> LockFileHolder::Acquire(const QString &databasePath, QString *error)
{
    const QString lockPath = CanonicalLockPath(databasePath);
    auto &held = HeldLocks();
    if (held.contains(lockPath))
    {
        ++held[lockPath];
        return std::unique_ptr<LockFileHolder>(new LockFileHolder(lockPath));
    }
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        QFile file(lockPath);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        {
            const QByteArray content = LockContent();
            if (file.write(content) != content.size() || !file.flush())
            {
                file.close();
                QFile::remove(lockPath);
                break;
            }
            held[lockPath] = 1;
            return std::unique_ptr<LockFileHolder>(new LockFileHolder(lockPath));
        }
        if (!file.exists())
            break;
        if (LockFileInUse(databasePath))
        {
            if (error)
                *error =
                    QStringLiteral("The database is in use by another program (%1).").arg(lockPath);
            return nullptr;
        }
    }
    if (error)
        *error = QStringLiteral("Cannot create the lock file %1.").arg(lockPath);
    return nullptr;
}

LockFileHolder::~LockFileHolder()
{
    auto &held = HeldLocks();
    auto found = held.find(m_path);
    if (found == held.end())
        return;
    if (--found.value() > 0)
        return;
    held.erase(found);
    QFile::remove(m_path);
}

bool SyncFileToDisk(const QString &path)
{
    return SyncPath(path, O_RDONLY);
}

bool SyncFolderOf(const QString &path)
{
    return SyncPath(QFileInfo(path).absolutePath(), O_RDONLY | O_DIRECTORY);
}
