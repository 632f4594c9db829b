#include "media/AviSource.h"

#include <cstring>

namespace
{
constexpr qint64 kWindowSize = 64 * 1024;
}

qint64 AviMemorySource::ReadAt(qint64 pos, char *data, qint64 count)
{
    const qint64 size = m_aBytes.size();
    if (pos < 0 || count <= 0 || pos >= size)
        return 0;
    const qint64 n = qMin(count, size - pos);
    std::memcpy(data, m_aBytes.constData() + pos, static_cast<size_t>(n));
    return n;
}

AviFileSource::AviFileSource(QFile &file) : m_cFile(file), m_lLength(file.size())
{
    m_aWindow.resize(kWindowSize);
}

bool AviFileSource::Fill(qint64 pos)
{
    m_lWindowPos = pos;
    m_lWindowLen = 0;
    if (!m_cFile.seek(pos))
        return false;
    const qint64 n = m_cFile.read(m_aWindow.data(), kWindowSize);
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
        std::memcpy(data + done, m_aWindow.constData() + offset, static_cast<size_t>(n));
        done += n;
    }
    return done;
}
