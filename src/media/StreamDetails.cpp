/*
 * Maps codec identifiers to the short names listed in stream details, by plain lookups that keep
 * no state. A name from AviAudioCodec can still need MediaCentreAudioCodec: tag 0x0001 gives
 * "pcm_s16le", which that turns into "pcm", and 0x2001 gives "dts", which becomes "dca".
 */
#include "media/StreamDetails.h"

QString AviAudioCodec(quint16 tag)
{
    switch (tag)
    {
    case 0x0001:
        return QStringLiteral("pcm_s16le");
    case 0x0050:
        return QStringLiteral("mp2");
    case 0x0055:
        return QStringLiteral("mp3");
    case 0x00FF:
    case 0x1600:
    case 0x1601:
    case 0x1602:
    case 0x1610:
    case 0x706D:
        return QStringLiteral("aac");
    case 0x0160:
        return QStringLiteral("wmav1");
    case 0x0161:
        return QStringLiteral("wmav2");
    case 0x0162:
        return QStringLiteral("wmapro");
    case 0x2000:
        return QStringLiteral("ac3");
    case 0x2001:
        return QStringLiteral("dts");
    case 0x674F:
    case 0x6750:
    case 0x6751:
    case 0x676F:
    case 0x6770:
    case 0x6771:
        return QStringLiteral("vorbis");
    case 0xF1AC:
        return QStringLiteral("flac");
    default:
        return {};
    }
}

QString MediaCentreVideoCodec(const QString &codec, const QString &fourcc)
{
    // FFmpeg's name when the container gave one, except for MPEG-4 Visual.
    if (!codec.isEmpty() && codec != QLatin1String("mpeg4"))
        return codec;
    // Reached only with an empty codec or "mpeg4", so the FourCC decides nothing else. Trimming
    // and upper-casing let "xvid" or a blank-padded code match.
    const QString code = fourcc.trimmed().toUpper();
    if (code == QLatin1String("XVID"))
        return QStringLiteral("xvid");
    if (code == QLatin1String("DIVX") || code == QLatin1String("DX50") ||
        code == QLatin1String("DIV4") || code == QLatin1String("DIV5"))
        return QStringLiteral("divx");
    if (code == QLatin1String("DIV3"))
        return QStringLiteral("msmpeg4v3");
    if (code == QLatin1String("H264") || code == QLatin1String("X264") ||
        code == QLatin1String("AVC1"))
        return QStringLiteral("h264");
    if (code == QLatin1String("HEVC") || code == QLatin1String("H265") ||
        code == QLatin1String("HVC1") || code == QLatin1String("HEV1"))
        return QStringLiteral("hevc");
    if (code == QLatin1String("FMP4") || code == QLatin1String("MP4V"))
        return QStringLiteral("mpeg4");
    if (code == QLatin1String("MPG2"))
        return QStringLiteral("mpeg2video");
    if (code == QLatin1String("MJPG"))
        return QStringLiteral("mjpeg");
    // A FourCC matched by none of the above: "mpeg4" stays as it is, while without a codec name
    // the code itself is used, so "ABCD" gives "abcd" and an empty code gives "".
    return codec.isEmpty() ? code.toLower() : codec;
}

QString MediaCentreAudioCodec(const QString &codec)
{
    if (codec == QLatin1String("dts"))
        return QStringLiteral("dca");
    // Sample size and byte order are dropped with the rest of the name.
    if (codec.startsWith(QLatin1String("pcm_")))
        return QStringLiteral("pcm");
    return codec;
}
