#include "media/TechnicalTexts.h"

#include "media/CodecNames.h"
#include "media/FourCC.h"
#include "media/clsAVIInfo.h"
#include "platform/MainMod.h"

#include <cmath>

namespace
{
// Thousandths of `rate`, halves to even. The product of a double and 1000
// is exact in the 64-bit mantissa of long double, so a tie is a true tie.
qint64 Thousandths(double rate)
{
    // 0.0625 gives 62.5, a tie on the even 62, so 62 stays; 0.1875 gives 187.5 and goes up to 188.
    const long double scaled = static_cast<long double>(rate) * 1000.0L;
    const long double down = std::floor(scaled);
    const long double rest = scaled - down;
    long double result = down;
    if (rest > 0.5L || (rest == 0.5L && std::fmod(down, 2.0L) != 0.0L))
        result = down + 1.0L;
    return static_cast<qint64>(result);
}

QString SystemSeparator()
{
    // The kept separator wins; GetDecimalSeparator is asked when that one is empty.
    const QString kept = DecimalSeparator();
    return kept.isEmpty() ? GetDecimalSeparator() : kept;
}
} // namespace

QString TimeText(const clsAVIInfo &reader)
{
    return clsAVIInfo::FormatTime(reader.PlayLength());
}

QString TimeMSText(const clsAVIInfo &reader)
{
    return QString::number(reader.PlayLength());
}

QString FPSText(double rate, const QString &separator)
{
    // Infinity and NaN have no integer value, so they must not reach the cast in Thousandths.
    if (!std::isfinite(rate))
        return QStringLiteral("0");
    const qint64 k = Thousandths(rate);
    // The sign comes off first because / and % would both carry it: -1500 becomes "-", 1 and 500,
    // shown as -1.5.
    const qint64 magnitude = k < 0 ? -k : k;
    QString text = (k < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 1000);
    // Padding keeps the place of the digits: 23050 leaves 50, padded to "050" and cut to "05",
    // giving 23.05. For 25000 all three zeros go, and no separator is added.
    QString fraction = QString::number(magnitude % 1000).rightJustified(3, u'0');
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += separator + fraction;
    return text;
}

QString FPSText(const clsAVIInfo &reader)
{
    return FPSText(reader.FrameRate(), SystemSeparator());
}

QString FileLenText(qint64 bytes)
{
    return QString::number(bytes / 1024);
}

QString AudioFormatText(const clsAVIInfo &reader)
{
    return reader.AllAudio();
}

QString VideoText(const clsAVIInfo &reader)
{
    if (!reader.Container().isEmpty())
        return reader.ContainerVideoText();
    // Uncompressed video has no code at all: its line is the name alone.
    const QString code = FourCCShown(reader.VideoCodec());
    const QString code2 = FourCCShown(reader.VideoCodec2());
    const QString name = CodecToName(reader.VideoCodec());
    QString text = code.isEmpty() ? name : code + QStringLiteral(" - ") + name;
    if (!code2.isEmpty())
        text += QStringLiteral(" (") + code2 + u')';
    return text;
}

QString ResolutionText(qint64 width, qint64 height)
{
    const QString text = QString::number(width) + QStringLiteral(" x ") + QString::number(height);
    // The whole text is measured: 4294967295 on both sides makes 23 characters and ends as "? x
    // ?".
    if (text.size() <= kResolutionColumnWidth)
        return text;
    // Only a damaged header has sides this long (a negative number read as
    // unsigned); a side beyond any frame size is shown as unknown.
    const auto side = [](qint64 n) {
        return n < 0 || n > kLargestFrameSide ? QStringLiteral("?") : QString::number(n);
    };
    return side(width) + QStringLiteral(" x ") + side(height);
}

QString ResolutionText(const clsAVIInfo &reader)
{
    return ResolutionText(reader.Width(), reader.Height());
}

TechnicalTexts MakeTechnicalTexts(const clsAVIInfo &reader)
{
    TechnicalTexts t;
    t.m_sTime = TimeText(reader);
    t.m_sTimeMS = TimeMSText(reader);
    t.m_sFPS = FPSText(reader);
    t.m_sFileLen = FileLenText(reader.FileSize());
    t.m_sAudioFormat = AudioFormatText(reader);
    t.g_sVideo = VideoText(reader);
    t.m_sResolution = ResolutionText(reader);
    return t;
}
