#include "media/AviSource.h"

#include "platform/FileName.h"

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
    const QByteArray name = FileNameBytes(path);
    // Non-blocking, so that a named pipe does not wait for a writer.
    m_iFd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (m_iFd < 0)
        return;
    // The length is the file's on disk: a cut file ends before the sizes its
    // chunks claim, and a read past its end must not move the end.
    struct stat info;
    if (::fstat(m_iFd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(m_iFd);
        m_iFd = -1;
        return;
    }
    // The walk jumps from chunk to chunk: read-ahead past the window is wasted.
    ::posix_fadvise(m_iFd, 0, 0, POSIX_FADV_RANDOM);
    if (!Fill(0))
    {
        ::close(m_iFd);
        m_iFd = -1;
        return;
    }
    m_lEnd = info.st_size;
}

AviFileSource::~AviFileSource()
{
    if (m_iFd >= 0)
        ::close(m_iFd);
}

qint64 AviFileSource::Length() const
{
    return m_lEnd;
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
    if (n < 0)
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
        if (!MayHaveDataAt(at))
            break;
        const bool inWindow = at >= m_lWindowPos && at < m_lWindowPos + m_lWindowLen;
        if (!inWindow && count - done >= qint64(m_aWindow.size()))
        {
            // A large block (a movie box) is read straight into place.
            ssize_t n = -1;
            do
                n = ::pread(m_iFd, data + done, size_t(count - done), static_cast<off_t>(at));
            while (n < 0 && errno == EINTR);
            if (n <= 0)
                break;
            done += n;
            continue;
        }
        if (!inWindow)
        {
            if (!Fill(at) || m_lWindowLen == 0)
                break;
        }
        const qint64 offset = at - m_lWindowPos;
        const qint64 n = qMin(count - done, m_lWindowLen - offset);
        std::memcpy(data + done, m_aWindow.data() + offset, static_cast<size_t>(n));
        done += n;
    }
    return done;
}
