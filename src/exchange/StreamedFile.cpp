/*
 * Writes a file through a temporary that takes the target's name only in Commit. The order is
 * Open, any number of Write calls, then Commit; Abandon, also run by the destructor, drops an
 * unfinished file. An open descriptor marks a file in progress, and a non-empty m_temporary marks
 * a name still to be removed.
 */
#include "exchange/StreamedFile.h"

#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

StreamedFile::~StreamedFile()
{
    Abandon();
}

Status StreamedFile::Open(const QString &path)
{
    Abandon();
    // Made absolute so that a later change of working directory cannot move the target.
    m_path = QFileInfo(path).absoluteFilePath();
    m_written = 0;
    struct stat old = {};
    const QByteArray native = QFile::encodeName(m_path);
    // Renaming needs rights on the folder, not on the old file, so without this check a
    // write-protected file would be replaced. A missing target is fine.
    if (::stat(native.constData(), &old) == 0)
    {
        if (S_ISDIR(old.st_mode))
            return Status::Error(SystemErrorText(path, EISDIR));
        if (::access(native.constData(), W_OK) != 0)
            return Status::Error(SystemErrorText(path, errno));
    }
    m_fd = CreateTemporary(m_path, m_temporary);
    if (m_fd < 0)
        return Status::Error(SystemErrorText(path, errno));
    return Status::Ok();
}

Status StreamedFile::Write(const char *data, qint64 size)
{
    if (m_fd < 0)
        return Status::Error(QStringLiteral("%1: not open for writing").arg(m_path));
    const int failure = WriteAll(m_fd, data, size);
    if (failure != 0)
    {
        const QString path = m_path;
        // After a failed write the file is given up: further Write and Commit calls report that it
        // is not open.
        Abandon();
        return Status::Error(SystemErrorText(path, failure));
    }
    m_written += size;
    return Status::Ok();
}

Status StreamedFile::Write(const QByteArray &bytes)
{
    return Write(bytes.constData(), bytes.size());
}

Status StreamedFile::Commit()
{
    if (m_fd < 0)
        return Status::Error(QStringLiteral("%1: not open for writing").arg(m_path));
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete content. The descriptor is closed even when fsync fails, and the first error is
    // the one reported.
    int failure = ::fsync(m_fd) == 0 ? 0 : errno;
    if (::close(m_fd) != 0 && failure == 0)
        failure = errno;
    // Cleared at once so that Abandon cannot close the same number again.
    m_fd = -1;
    if (failure == 0 &&
        ::rename(m_temporary.constData(), QFile::encodeName(m_path).constData()) != 0)
        failure = errno;
    if (failure != 0)
    {
        ::unlink(m_temporary.constData());
        m_temporary.clear();
        return Status::Error(SystemErrorText(m_path, failure));
    }
    // The temporary's name no longer exists, so Abandon must not try to remove it.
    m_temporary.clear();
    // Makes the rename itself durable. An error from here comes when the target is already
    // replaced.
    return FlushFolderToDisk(QFileInfo(m_path).absolutePath());
}

// Does nothing when no file is in progress, so it may be called repeatedly and after Commit.
void StreamedFile::Abandon()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
}
