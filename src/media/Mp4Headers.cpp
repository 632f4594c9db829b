#include "media/HeaderReaders.h"

#include "media/HeaderBytes.h"
#include "platform/ContainerProbe.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>
#include <cstring>

using namespace headerbytes;

namespace
{
// Packs four characters as a box type is stored, so "moov" becomes 0x6D6F6F76 and compares
// directly with a type read by BigEndian. The argument must have at least four bytes.
quint32 Code(const char *four)
{
    return quint32(BigEndian(four, 4));
}

// The boxes inside `bytes` (the contents of a box read whole). A box found
// is a view into `bytes`, not a copy (a long film's moov holds megabytes of
// tables): it is valid while the moov read lives, and what outlives it is
// copied out of it.
bool FindBox(const QByteArray &bytes, qint64 from, quint32 type, QByteArray &found)
{
    qint64 pos = from;
    while (pos + 8 <= bytes.size())
    {
        const char *p = bytes.constData() + pos;
        qint64 size = qint64(BigEndian(p, 4));
        qint64 header = 8;
        if (size == 1 && pos + 16 <= bytes.size())
        {
            size = qint64(BigEndian(p + 8, 8));
            header = 16;
        }
        else if (size == 0)
            size = bytes.size() - pos;
        if (size < header || size > bytes.size() - pos)
            return false;
        if (quint32(BigEndian(p + 4, 4)) == type)
        {
            found = QByteArray::fromRawData(p + header, size - header);
            return true;
        }
        pos += size;
    }
    return false;
}

// Every box of `type` inside `bytes`.
QList<QByteArray> AllBoxes(const QByteArray &bytes, quint32 type)
{
    QList<QByteArray> all;
    qint64 pos = 0;
    while (pos + 8 <= bytes.size())
    {
        const char *p = bytes.constData() + pos;
        qint64 size = qint64(BigEndian(p, 4));
        if (size == 0)
            size = bytes.size() - pos;
        if (size < 8 || size > bytes.size() - pos)
            break;
        if (quint32(BigEndian(p + 4, 4)) == type)
            all << QByteArray::fromRawData(p + 8, size - 8);
        pos += size;
    }
    return all;
}

// A box inside nested boxes: "mdia/minf/stbl".
bool Path(const QByteArray &bytes, std::initializer_list<const char *> path, QByteArray &found)
{
    // Each step takes the first box of its type and searches only inside it. The caller's array is
    // written only when the whole path exists.
    QByteArray at = bytes;
    for (const char *type : path)
    {
        QByteArray inner;
        if (!FindBox(at, 0, Code(type), inner))
            return false;
        at = inner;
    }
    found = at;
    return true;
}

// MPEG-4 object type of the first sample entry's esds box, 0 without one;
// `channels` gets the channel configuration of an AAC stream (0 when absent).
int ObjectType(const QByteArray &entry, int headerSize, int *channels = nullptr)
{
    QByteArray esds;
    if (!FindBox(entry, headerSize, Code("esds"), esds) || esds.size() < 6)
        return 0;
    qint64 pos = 4; // version and flags
    const auto length = [&](qint64 &at) {
        qint64 n = 0;
        for (int i = 0; i < 4 && at < esds.size(); ++i)
        {
            const quint8 b = quint8(esds[at++]);
            n = n << 7 | (b & 0x7F);
            if (!(b & 0x80))
                break;
        }
        return n;
    };
    if (pos >= esds.size() || quint8(esds[pos++]) != 0x03)
        return 0;
    length(pos);
    if (pos + 3 > esds.size())
        return 0;
    const quint8 flags = quint8(esds[pos + 2]);
    pos += 3;
    if (flags & 0x80)
        pos += 2;
    if (flags & 0x40 && pos < esds.size())
        pos += 1 + quint8(esds[pos]);
    if (flags & 0x20)
        pos += 2;
    if (pos >= esds.size() || quint8(esds[pos++]) != 0x04)
        return 0;
    length(pos);
    if (pos >= esds.size())
        return 0;
    const int type = quint8(esds[pos]);
    // AAC's own configuration, after the 13 bytes of the decoder
    // configuration, holds the true channel count (the sample entry says 2).
    qint64 asc = pos + 13;
    if (channels && asc + 3 <= esds.size() && quint8(esds[asc++]) == 0x05)
    {
        length(asc);
        if (asc + 2 <= esds.size())
        {
            quint64 bits =
                BigEndian(esds.constData() + asc, int(qMin<qint64>(esds.size() - asc, 8)));
            int left = int(qMin<qint64>(esds.size() - asc, 8)) * 8;
            const auto take = [&](int n) {
                left -= n;
                return left < 0 ? -1 : int((bits >> left) & ((1u << n) - 1));
            };
            if (take(5) == 31)
                take(6);
            if (take(4) == 15)
                take(24);
            *channels = take(4);
        }
    }
    return type;
}

QString Mp4Codec(quint32 format, const QByteArray &entry, int headerSize)
{
    static const struct
    {
        const char *format;
        const char *codec;
    } kFormats[] = {
        {"avc1", "h264"}, {"avc3", "h264"},      {"hvc1", "hevc"},      {"hev1", "hevc"},
        {"vp09", "vp9"},  {"av01", "av1"},       {"jpeg", "mjpeg"},     {"mjpa", "mjpeg"},
        {"ac-3", "ac3"},  {"ec-3", "eac3"},      {"Opus", "opus"},      {"fLaC", "flac"},
        {".mp3", "mp3"},  {"sowt", "pcm_s16le"}, {"twos", "pcm_s16be"}, {"alac", "alac"},
    };
    for (const auto &f : kFormats)
    {
        if (format == Code(f.format))
            return QString::fromLatin1(f.codec);
    }
    // Dolby Vision's own sample entries.
    if (format == Code("dvh1") || format == Code("dvhe"))
        return QStringLiteral("hevc");
    if (format == Code("dav1"))
        return QStringLiteral("av1");
    // MPEG-4 systems entries name the codec by their object type.
    if (format == Code("mp4v") || format == Code("mp4a"))
    {
        switch (ObjectType(entry, headerSize))
        {
        case 0x20:
            return QStringLiteral("mpeg4");
        case 0x40:
        case 0x66:
        case 0x67:
        case 0x68:
            return QStringLiteral("aac");
        case 0x6B:
            return QStringLiteral("mp3");
        case 0x69:
            return QStringLiteral("mp3");
        default:
            return {};
        }
    }
    return {};
}

// Time scale and length of a movie or media header box (mvhd, mdhd: the
// same fields, 32-bit or, in version 1, 64-bit times).
bool ReadTimes(const QByteArray &box, quint64 &timescale, quint64 &duration)
{
    // Version 1 widens the two dates and the duration to 8 bytes, which moves the time scale from
    // offset 12 to 20 and the duration from 16 to 24.
    const bool wide = box.size() >= 1 && box[0] == 1;
    if (box.size() < (wide ? 32 : 20))
        return false;
    timescale = BigEndian(box.constData() + (wide ? 20 : 12), 4);
    duration = BigEndian(box.constData() + (wide ? 24 : 16), wide ? 8 : 4);
    // Callers divide by the time scale, so zero counts as failure.
    return timescale != 0;
}

// The language of a media header box: ISO 639-2/T packed in three five-bit
// letters, or a Macintosh language code below 0x400 (0 is English).
QString Mp4Language(const QByteArray &mdhd)
{
    const bool wide = !mdhd.isEmpty() && mdhd[0] == 1;
    const int at = wide ? 32 : 20;
    if (mdhd.size() < at + 2)
        return {};
    const quint32 code = quint32(BigEndian(mdhd.constData() + at, 2));
    if (code < 0x400)
        return code == 0 ? QStringLiteral("eng") : QString();
    QString text;
    for (int shift = 10; shift >= 0; shift -= 5)
    {
        const quint32 letter = (code >> shift) & 0x1F;
        if (letter < 1 || letter > 26)
            return {};
        text += QChar(char16_t(u'a' + letter - 1));
    }
    return StreamLanguage(text);
}

// The HDR type a visual sample entry states: its colour box's transfer
// characteristics and a Dolby Vision configuration box.
QString Mp4HdrType(const QByteArray &entry, quint32 format, bool &stated)
{
    QByteArray box;
    const bool dolbyVision = format == Code("dvh1") || format == Code("dvhe") ||
                             format == Code("dav1") || FindBox(entry, 86, Code("dvcC"), box) ||
                             FindBox(entry, 86, Code("dvvC"), box);
    int transfer = 0;
    if (FindBox(entry, 86, Code("colr"), box) && box.size() >= 10 &&
        (box.startsWith("nclx") || box.startsWith("nclc")))
        transfer = int(BigEndian(box.constData() + 6, 2));
    stated = transfer != 0 && transfer != 2; // 2: unspecified
    return HdrTypeOf(transfer, dolbyVision);
}

QString Mp4SubtitleCodec(quint32 format)
{
    if (format == Code("tx3g") || format == Code("text"))
        return QStringLiteral("mov_text");
    if (format == Code("wvtt"))
        return QStringLiteral("webvtt");
    if (format == Code("stpp"))
        return QStringLiteral("ttml");
    if (format == Code("mp4s"))
        return QStringLiteral("dvd_subtitle");
    return {};
}

bool ReadTrak(const QByteArray &trak, ProbedContainer &out)
{
    ++out.streamCount;
    QByteArray hdlr;
    QByteArray mdhd;
    QByteArray stbl;
    if (!Path(trak, {"mdia", "hdlr"}, hdlr) || hdlr.size() < 12)
        return false;
    const quint32 handler = quint32(BigEndian(hdlr.constData() + 8, 4));
    const bool video = handler == Code("vide");
    if (handler == Code("sbtl") || handler == Code("subt") || handler == Code("text") ||
        handler == Code("subp"))
    {
        ProbedStream sub;
        QByteArray stsd;
        if (Path(trak, {"mdia", "minf", "stbl", "stsd"}, stsd) && stsd.size() >= 16)
            sub.codec = Mp4SubtitleCodec(quint32(BigEndian(stsd.constData() + 12, 4)));
        if (Path(trak, {"mdia", "mdhd"}, mdhd))
            sub.language = Mp4Language(mdhd);
        out.subtitles.push_back(sub);
        return true;
    }
    if (!video && handler != Code("soun"))
        return true; // timecodes, hints: counted, not described
    quint64 timescale = 0;
    quint64 duration = 0;
    if (!Path(trak, {"mdia", "mdhd"}, mdhd) || !ReadTimes(mdhd, timescale, duration) ||
        !Path(trak, {"mdia", "minf", "stbl"}, stbl))
        return false;
    QByteArray stsd;
    QByteArray stts;
    if (!FindBox(stbl, 0, Code("stsd"), stsd) || stsd.size() < 16 ||
        !FindBox(stbl, 0, Code("stts"), stts) || stts.size() < 8)
        return false;
    const qint64 entrySize = qint64(BigEndian(stsd.constData() + 8, 4));
    if (entrySize < 36 || entrySize > stsd.size() - 8)
        return false;
    const QByteArray entry = stsd.mid(8, entrySize);
    const quint32 format = quint32(BigEndian(entry.constData() + 4, 4));

    ProbedStream s;
    s.video = video;
    s.tag = qbswap(format); // the FourCC in the order of its bytes, as codec tags go
    // Sample entries: 86 bytes before their boxes for pictures, 36 for sound
    // (version 1 sound entries 16 more).
    const int headerSize = video ? 86 : 36 + (BigEndian(entry.constData() + 16, 2) == 1 ? 16 : 0);
    s.codec = Mp4Codec(format, entry, headerSize);
    if (s.codec.isEmpty())
        return false;
    s.language = Mp4Language(mdhd);
    if (video)
        s.hdrType = Mp4HdrType(entry, format, s.transferStated);
    // Samples and their total time, from the time-to-sample table.
    const quint64 entries = BigEndian(stts.constData() + 4, 4);
    if (entries > quint64(stts.size() - 8) / 8)
        return false;
    quint64 samples = 0;
    quint64 ticks = 0;
    for (quint64 i = 0; i < entries; ++i)
    {
        const char *p = stts.constData() + 8 + i * 8;
        const quint64 count = BigEndian(p, 4);
        samples += count;
        ticks += count * BigEndian(p + 4, 4);
    }
    s.duration = double(duration) / double(timescale);
    if (video)
    {
        if (entry.size() < 36)
            return false;
        s.width = int(BigEndian(entry.constData() + 32, 2));
        s.height = int(BigEndian(entry.constData() + 34, 2));
        s.frames = qint64(samples);
        if (ticks == 0 || s.width <= 0 || s.height <= 0)
            return false;
        s.frameRate = double(timescale) * double(samples) / double(ticks);
    }
    else
    {
        // Version 0 and 1 sound entries; version 2 keeps its rate elsewhere.
        if (BigEndian(entry.constData() + 16, 2) > 1)
            return false;
        s.channels = int(BigEndian(entry.constData() + 24, 2));
        s.sampleRate = int(BigEndian(entry.constData() + 32, 2));
        int configured = 0;
        // Channel configurations 1 to 7 stand for 1 to 6 and 8 channels.
        if (s.codec == QLatin1String("aac") && ObjectType(entry, headerSize, &configured) &&
            configured >= 1 && configured <= 7)
            s.channels = configured == 7 ? 8 : configured;
        if (s.channels <= 0 || s.sampleRate <= 0)
            return false;
    }
    // The rate of the data as libavformat gives it: its size over its time.
    QByteArray stsz;
    if (FindBox(stbl, 0, Code("stsz"), stsz) && stsz.size() >= 12 && ticks > 0)
    {
        const quint64 constant = BigEndian(stsz.constData() + 4, 4);
        const quint64 count = BigEndian(stsz.constData() + 8, 4);
        quint64 bytes = 0;
        if (constant != 0)
            bytes = constant * count;
        else if (count <= quint64(stsz.size() - 12) / 4)
            for (quint64 i = 0; i < count; ++i)
                bytes += BigEndian(stsz.constData() + 12 + i * 4, 4);
        const double rate = double(bytes) * 8 * double(timescale) / double(ticks);
        s.bitRate = rate < 1e12 ? qint64(rate) : 0; // no film has a terabit a second
    }
    out.streams.push_back(s);
    return true;
}

} // namespace

bool LooksLikeMp4(AviByteSource &source)
{
    char head[8];
    if (source.ReadAt(0, head, 8) != 8)
        return false;
    // The type stands after the 4-byte size. Several types are accepted because a file need not
    // begin with ftyp.
    const quint32 type = quint32(BigEndian(head + 4, 4));
    return type == Code("ftyp") || type == Code("moov") || type == Code("mdat") ||
           type == Code("wide") || type == Code("free");
}

bool ReadMp4Headers(AviByteSource &source, ProbedContainer &out)
{
    out = ProbedContainer();
    out.format = QStringLiteral("mov,mp4,m4a,3gp,3g2,mj2");
    // The top-level boxes: the movie box may come after the media data.
    QByteArray moov;
    // Reads only box heads, so large media data is stepped over unread. Running out of data leaves
    // the movie box empty, which fails below.
    for (qint64 pos = 0; source.MayHaveDataAt(pos);)
    {
        char head[16];
        const qint64 got = source.ReadAt(pos, head, 16);
        if (got < 8)
            break;
        qint64 size = qint64(BigEndian(head, 4));
        qint64 header = 8;
        if (size == 1)
        {
            if (got < 16)
                return false;
            size = qint64(BigEndian(head + 8, 8));
            header = 16;
        }
        else if (size == 0)
            size = qMax<qint64>(source.Length(), 0) - pos;
        // Also refuses a box that runs to the end of a source whose length is not known, since its
        // size then comes out as zero or less.
        if (size < header)
            return false;
        if (quint32(BigEndian(head + 4, 4)) == Code("moov"))
        {
            moov = ReadBytes(source, pos + header, size - header);
            break;
        }
        // Keeps the next position from overflowing.
        if (size > INT64_MAX - pos)
            return false;
        pos += size;
    }
    QByteArray mvhd;
    quint64 timescale = 0;
    quint64 duration = 0;
    if (moov.isEmpty() || !FindBox(moov, 0, Code("mvhd"), mvhd) ||
        !ReadTimes(mvhd, timescale, duration))
        return false;
    for (const QByteArray &trak : AllBoxes(moov, Code("trak")))
    {
        if (!ReadTrak(trak, out))
            return false;
    }
    // Uses the movie header's own time scale; each track has a separate one in its media header.
    out.duration = double(duration) / double(timescale);
    out.fileSize = qMax<qint64>(source.Length(), 0);
    bool video = false;
    for (const ProbedStream &s : out.streams)
        video = video || s.video;
    return video && out.duration > 0;
}
