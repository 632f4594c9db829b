#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

Status Fail(const QString &path, int number)
{
    return Status::Error(SystemErrorText(path, number));
}

// The file a write to `path` must replace: the target of a symbolic link, so
// the link itself stays.
QString ReplacedFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return info.absoluteFilePath();
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? info.symLinkTarget() : target;
}

// Gives the new file what the old one had; only root may give a file away, so a
// failed chown leaves the file ours.
void TakeOver(int fd, const struct stat &old, bool keepTimes)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
    {
        // Not permitted: the new file stays this user's.
    }
    ::fchmod(fd, old.st_mode & 07777);
    if (keepTimes)
    {
        const timespec times[2] = {old.st_atim, old.st_mtim};
        ::futimens(fd, times);
    }
}

} // namespace

int WriteAll(int fd, const char *data, qint64 size)
{
    while (size > 0)
    {
        const ssize_t n = ::write(fd, data, size_t(std::min<qint64>(size, 1 << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        data += n;
        size -= n;
    }
    return 0;
}

void RemoveDeadTemporaries(const QString &folder)
{
    static const QRegularExpression pattern(
        QStringLiteral("^.+\\.tvk-(\\d+)-[0-9a-z]{1,8}\\.tmp$"));
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
    {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        const qint64 pid = match.captured(1).toLongLong();
        // Only a process that is gone: a live one (ours included) may still write it.
        if (pid > 0 && pid != ::getpid() && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            ::unlink(QFile::encodeName(dir.filePath(name)).constData());
    }
}

int CreateTemporary(const QString &target, QByteArray &name)
{
    // Once per folder and run: a write of every file of an export must not
    // read the folder again.
    {
        static QMutex mutex;
        static QSet<QString> cleaned;
        const QString folder = QFileInfo(target).absolutePath();
        const QMutexLocker locker(&mutex);
        if (!cleaned.contains(folder))
        {
            cleaned.insert(folder);
            RemoveDeadTemporaries(folder);
        }
    }
    const QString pid = QString::number(::getpid());
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const QString suffix =
            QString::number(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFull, 36);
        name = QFile::encodeName(target + QStringLiteral(".tvk-") + pid + QLatin1Char('-') +
                                 suffix + QStringLiteral(".tmp"));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

QString SystemErrorText(const QString &path, int number)
{
    return QDir::toNativeSeparators(path) + QStringLiteral(": ") + qt_error_string(number);
}

Status WriteFileAtomically(const QString &path, const QByteArray &bytes, bool keepTimes)
{
    const QString target = ReplacedFile(path);
    const QByteArray native = QFile::encodeName(target);
    struct stat old = {};
    const bool existed = ::stat(native.constData(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode))
        return Fail(path, EISDIR);
    if (existed && ::access(native.constData(), W_OK) != 0)
        return Fail(path, errno);
    QByteArray temporary;
    const int fd = CreateTemporary(target, temporary);
    if (fd < 0)
        return Fail(path, errno);
    int failure = WriteAll(fd, bytes.constData(), bytes.size());
    if (failure == 0 && existed)
        TakeOver(fd, old, keepTimes);
    if (failure == 0 && ::fsync(fd) != 0)
        failure = errno;
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && ::rename(temporary.constData(), native.constData()) != 0)
        failure = errno;
    if (failure != 0)
    {
        ::unlink(temporary.constData());
        return Fail(path, failure);
    }
    return FlushFolderToDisk(QFileInfo(target).absolutePath());
}

Status FlushFileToDisk(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Fail(path, errno);
    const int failure = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return failure == 0 ? Status::Ok() : Fail(path, failure);
}

Status FlushFolderToDisk(const QString &folder)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Fail(folder, errno);
    // Some network file systems cannot flush a folder; the data itself is on the disk.
    const int failure = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return failure == 0 ? Status::Ok() : Fail(folder, failure);
}
