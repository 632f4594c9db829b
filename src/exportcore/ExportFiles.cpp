#include "exportcore/ExportFiles.h"

#include "platform/AtomicFile.h"
#include "storage/FileChecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Old pages larger than this are not read for picture names.
constexpr qint64 kMaxPageBytes = 64ll << 20;

QString SystemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

Status Failed(const QString &path, const QString &why)
{
    return Status::Error(QDir::toNativeSeparators(path) + QStringLiteral(": ") + why);
}

// lstat: what the entry itself is, a link being a link.
bool EntryKind(const QString &path, mode_t &mode)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    mode = info.st_mode;
    return true;
}

// Removes a file or a link (the link itself), never a folder.
void RemoveEntry(const QString &path)
{
    mode_t mode = 0;
    if (EntryKind(path, mode) && !S_ISDIR(mode))
        ::unlink(QFile::encodeName(path).constData());
}

bool IsPageName(const QString &name)
{
    static const QRegularExpression page(QStringLiteral("^tvk[0-9]+\\.htm$"),
                                         QRegularExpression::CaseInsensitiveOption);
    return page.match(name).hasMatch();
}

// The picture names a page refers to, "PIX/" or (older pages) "PIX\".
void CollectPictureNames(const QString &page, QSet<QString> &names)
{
    mode_t mode = 0;
    if (!EntryKind(page, mode) || !S_ISREG(mode))
        return;
    QFile file(page);
    if (file.size() > kMaxPageBytes || !file.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromLatin1(file.readAll());
    static const QRegularExpression ref(QStringLiteral("PIX[/\\\\]([^'\"/\\\\<>\\s]+)"),
                                        QRegularExpression::CaseInsensitiveOption);
    for (auto it = ref.globalMatch(text); it.hasNext();)
    {
        const QString name = it.next().captured(1);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names.insert(name);
    }
}

// Makes `path` a real folder: a link or file in its place is removed itself.
Status EnsureFolder(const QString &path)
{
    mode_t mode = 0;
    if (EntryKind(path, mode))
    {
        if (S_ISDIR(mode))
            return Status::Ok();
        RemoveEntry(path);
    }
    if (::mkdir(QFile::encodeName(path).constData(), 0777) != 0 && errno != EEXIST)
        return Failed(path, SystemError(errno));
    if (!EntryKind(path, mode) || !S_ISDIR(mode))
        return Failed(path, QStringLiteral("not a folder"));
    return Status::Ok();
}

// The file reaches the disk with the folder's flush at the end of the export,
// not one by one: a flush per file costs more than writing it.
Status ReplaceUnflushed(const QString &path, const QByteArray &bytes)
{
    const QByteArray target = QFile::encodeName(path);
    struct stat old;
    const bool existed = ::lstat(target.constData(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode))
        return Failed(path, SystemError(EISDIR));
    QByteArray temporary;
    const int fd = CreateTemporary(path, temporary);
    if (fd < 0)
        return Failed(path, SystemError(errno));
    int failure = WriteAll(fd, bytes.constData(), bytes.size());
    if (failure == 0 && existed && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && ::rename(temporary.constData(), target.constData()) != 0)
        failure = errno;
    if (failure == 0)
        return Status::Ok();
    ::unlink(temporary.constData());
    return Failed(path, SystemError(failure));
}

} // namespace

Status WriteNewExportFile(const QString &path, const QByteArray &bytes, bool *taken)
{
    if (taken)
        *taken = false;
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
    {
        const int code = errno;
        if (taken && code == EEXIST)
            *taken = true;
        return Failed(path, SystemError(code));
    }
    int failure = WriteAll(fd, bytes.constData(), bytes.size());
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0)
        return Status::Ok();
    ::unlink(native.constData());
    return Failed(path, SystemError(failure));
}

Status WriteExportFile(const QString &path, const QByteArray &bytes, bool sync)
{
    if (!sync)
        return ReplaceUnflushed(path, bytes);
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return Failed(path, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.flush())
    {
        const QString why = file.errorString();
        file.cancelWriting();
        return Failed(path, why);
    }
    if (::fsync(file.handle()) != 0)
    {
        const QString why = SystemError(errno);
        file.cancelWriting();
        return Failed(path, why);
    }
    if (!file.commit())
        return Failed(path, file.errorString());
    if (!SyncFolderOf(path))
        return Failed(path, QStringLiteral("the folder could not be written to the disk"));
    return Status::Ok();
}

Status SyncExportFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Failed(folder, SystemError(errno));
    const bool ok = ::syncfs(fd) == 0;
    const int code = errno;
    ::close(fd);
    return ok ? Status::Ok() : Failed(folder, SystemError(code));
}

OldExport FindOldExport(const QString &folder)
{
    OldExport old;
    QSet<QString> pictures;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot))
    {
        if (!IsPageName(name))
            continue;
        const QString page = folder + QLatin1Char('/') + name;
        old.pages << page;
        CollectPictureNames(page, pictures);
    }
    const QString pix = folder + QStringLiteral("/PIX");
    mode_t mode = 0;
    if (EntryKind(pix, mode) && S_ISDIR(mode))
    {
        for (const QString &name : pictures)
        {
            const QString picture = pix + QLatin1Char('/') + name;
            if (EntryKind(picture, mode) && !S_ISDIR(mode))
                old.pictures << picture;
        }
    }
    old.pages.sort();
    old.pictures.sort();
    return old;
}

Status PrepareExportFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
    {
        const OldExport old = FindOldExport(folder);
        for (const QString &path : old.pictures)
            RemoveEntry(path);
        for (const QString &path : old.pages)
            RemoveEntry(path);
    }
    else if (!QDir().mkpath(folder))
        return Failed(folder, QStringLiteral("the folder cannot be made"));
    if (!QFileInfo(folder).isDir())
        return Failed(folder, QStringLiteral("not a folder"));
    return EnsureFolder(folder + QStringLiteral("/PIX"));
}
