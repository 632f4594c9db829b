/*
 * Fills one AviInfoValues from a file or byte source and answers questions about it. ReadFile lets
 * WalkAvi parse the bytes and turns to ReadContainer when the header is not that of an AVI;
 * ReadFrom does the walk alone. Both return success and send the error text through ReadError. The
 * getters then read the stored values, so they describe the latest read.
 */
#include "media/clsAVIInfo.h"

#include "media/CodecNames.h"
#include "media/ContainerInfo.h"
#include "media/FourCC.h"

clsAVIInfo::clsAVIInfo(QObject *parent) : QObject(parent) {}

bool clsAVIInfo::ReadFile(const QString &path)
{
    // Clearing comes before the open, so a file that cannot be opened does not leave the previous
    // film's values behind.
    ClearInfo();
    // A missing, unreadable or empty file gives false without ReadError.
    AviFileSource source(path);
    if (!source.IsOpen() || !source.MayHaveDataAt(0))
        return false;
    const AviWalkResult result = WalkAvi(source, path, m_v);
    // The content decides: what is no AVI may be another container.
    if (result.error == AviReadError::IncorrectHeader && ReadContainer(source, path, m_v))
        return true;
    if (result.error != AviReadError::None)
        emit ReadError(AviReadErrorText(result.error));
    return result.ok;
}

bool clsAVIInfo::ReadFrom(AviByteSource &source, const QString &path)
{
    // There is no second try with ReadContainer here, so an IncorrectHeader error is emitted at
    // once.
    const AviWalkResult result = WalkAvi(source, path, m_v);
    if (result.error != AviReadError::None)
        emit ReadError(AviReadErrorText(result.error));
    return result.ok;
}

void clsAVIInfo::ClearInfo()
{
    m_v = AviInfoValues();
}

QString clsAVIInfo::Channels() const
{
    return m_v.HasAudio ? ChannelsText(m_v.Channels) : QString();
}

int clsAVIInfo::NumCodecs() const
{
    // The leading :: picks the free function; without it the method would call itself without end.
    // The same holds for the other forwarding methods below.
    return ::NumCodecs();
}

QString clsAVIInfo::FormatTime(qint64 seconds)
{
    const auto two = [](qint64 n) { return QString::number(n).rightJustified(2, u'0'); };
    QString text;
    qint64 s = seconds;
    // 93784 seconds give "1:" and leave 7384, then "02:" and leave 184, then "03:04", so
    // 1:02:03:04. The hours are written even when zero, so 59 seconds read 00:00:59.
    if (s >= 86400)
    {
        text += QString::number(s / 86400) + u':';
        s %= 86400;
    }
    if (s >= 3600)
    {
        text += two(s / 3600) + u':';
        s %= 3600;
    }
    else
    {
        text += QStringLiteral("00:");
    }
    return text + two(s / 60) + u':' + two(s % 60);
}

QString clsAVIInfo::LongToFourCC(qint32 value)
{
    return ::LongToFourCC(value);
}

qint32 clsAVIInfo::FourCCToLong(const QString &text)
{
    return ::FourCCToLong(text);
}

QString clsAVIInfo::CodecToName(const QString &code)
{
    return ::CodecToName(code);
}

QString clsAVIInfo::GetInfoName(qint32 id)
{
    return ::GetInfoName(id);
}

int clsAVIInfo::GetInfoList(QList<qint32> &ids) const
{
    const int count = static_cast<int>(m_v.InfoItems.size());
    if (count == 0)
        return 0;
    // Resizing also cuts off ids left over from a longer earlier list.
    ids.resize(count);
    for (int i = 0; i < count; ++i)
        ids[i] = m_v.InfoItems[i].id;
    return count;
}

QString clsAVIInfo::QueryInfo(qint32 id) const
{
    for (const AviInfoItem &item : m_v.InfoItems)
    {
        if (item.id == id)
            return item.text;
    }
    return QString();
}
