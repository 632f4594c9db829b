#include "media/AviSource.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

qint64 AviMemorySource::ReadAt(qint64 pos, char *data, qint64 count)
{
    const qint64 size = m_aBytes.size();
    if (pos < 0 || count <= 0 || pos >= size)
        return 0;
    const qint64 n = qMin(count, size - pos);
    std::memcpy(data, m_aBytes.constData() + pos, static_cast<size_t>(n));
    return n;
}

AviFileSource::AviFileSource(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        return;
    }
    m_iFd = fd;
    m_lLength = info.st_size;
}

AviFileSource::~AviFileSource()
{
    if (m_iFd >= 0)
        ::close(m_iFd);
}

bool AviFileSource::Fill(qint64 pos)
{
    m_lWindowPos = pos;
    m_lWindowLen = 0;
    if (m_iFd < 0)
        return false;
    ssize_t n = -1;
    do
        n = ::pread(m_iFd, m_aWindow.data(), m_aWindow.size(), static_cast<off_t>(pos));
    while (n < 0 && errno == EINTR);
    if (n <= 0)
        return false;
    m_lWindowLen = n;
    return true;
}

qint64 AviFileSource::ReadAt(qint64 pos, char *data, qint64 count)
{
    if (pos < 0 || count <= 0)
        return 0;
    qint64 done = 0;
    while (done < count)
    {
        const qint64 at = pos + done;
        if (at < m_lWindowPos || at >= m_lWindowPos + m_lWindowLen)
        {
            if (!Fill(at))
                break;
        }
        const qint64 offset = at - m_lWindowPos;
        const qint64 n = qMin(count - done, m_lWindowLen - offset);
        std::memcpy(data + done, m_aWindow.data() + offset, static_cast<size_t>(n));
        done += n;
    }
    return done;
}
