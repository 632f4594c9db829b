/*
 * Reads length, size and stream details of Matroska and MP4 films straight from their headers,
 * without decoding anything. Each format has a quick test of the first bytes and a reader that
 * walks the top level of the file by position, loads the header parts whole and then works on them
 * in memory. Each track found there is counted and, if it is picture or sound, added to the probed
 * container. The readers would rather give up than guess: an unknown codec or a missing value in
 * one such track makes the whole read return false, and what was filled in by then is incomplete.
 */
#include "media/HeaderReaders.h"

#include "platform/ContainerProbe.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace
{
// Elements and boxes read whole are small; a header larger than this is not
// the common layout and goes to libavformat.
constexpr qint64 kMostHeaderBytes = qint64(64) << 20;

QByteArray ReadBytes(AviByteSource &source, qint64 pos, qint64 count)
{
    // The count is tested before the buffer is made, so a damaged size field cannot ask for a huge
    // allocation.
    if (count < 0 || count > kMostHeaderBytes || !source.MayHaveDataAt(pos))
        return {};
    QByteArray bytes(qsizetype(count), '\0');
    if (source.ReadAt(pos, bytes.data(), count) != count)
        return {};
    return bytes;
}

quint64 BigEndian(const char *p, int n)
{
    quint64 v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 8 | quint8(p[i]);
    return v;
}

// ---- Matroska -------------------------------------------------------------

constexpr quint32 kEbml = 0x1A45DFA3;
// The ids are written with their length marker bits still in place, which is how Vint returns them
// when keepMarker is true.
constexpr quint32 kSegment = 0x18538067;
constexpr quint32 kInfo = 0x1549A966;
constexpr quint32 kTracks = 0x1654AE6B;
constexpr quint32 kCluster = 0x1F43B675;
constexpr quint32 kTimecodeScale = 0x2AD7B1;
constexpr quint32 kDuration = 0x4489;
constexpr quint32 kTrackEntry = 0xAE;
constexpr quint32 kTrackType = 0x83;
constexpr quint32 kCodecId = 0x86;
constexpr quint32 kCodecPrivate = 0x63A2;
constexpr quint32 kDefaultDuration = 0x23E383;
constexpr quint32 kVideo = 0xE0;
constexpr quint32 kPixelWidth = 0xB0;
constexpr quint32 kPixelHeight = 0xBA;
constexpr quint32 kAudio = 0xE1;
constexpr quint32 kSamplingFrequency = 0xB5;
constexpr quint32 kChannels = 0x9F;
constexpr qint64 kUnknownSize = -1;

struct Element
{
    quint32 id = 0;
    qint64 size = 0; // kUnknownSize when the element does not say
    qint64 data = 0; // where its data starts
};

// One variable-length number at `p` (of `left` bytes); its length, 0 when invalid.
int Vint(const char *p, qint64 left, quint64 &value, bool keepMarker)
{
    // A zero first byte has no marker bit, and the loop below would never find one to stop at.
    if (left < 1 || quint8(p[0]) == 0)
        return 0;
    int length = 1;
    // The position of the first set bit gives the length: 0x42 is 0100 0010 in binary, so the
    // number takes 2 bytes.
    while (!(quint8(p[0]) & (0x80 >> (length - 1))))
        ++length;
    if (length > 8 || left < length)
        return 0;
    value = BigEndian(p, length);
    // Each byte gives up one bit to the length, leaving 7 per byte: 0x42 0x86 is 0x4286 with its
    // marker and 0x286 without.
    if (!keepMarker)
        value &= (quint64(1) << (7 * length)) - 1;
    return length;
}

bool ReadElement(AviByteSource &source, qint64 pos, Element &e)
{
    // Room for the longest head accepted: 4 bytes of id and 8 of size. Near the end of the file
    // fewer bytes may arrive, and Vint checks against the number actually read.
    char head[12];
    const qint64 got = source.ReadAt(pos, head, sizeof head);
    quint64 id = 0;
    quint64 size = 0;
    const int idLength = Vint(head, got, id, true);
    if (idLength == 0 || idLength > 4)
        return false;
    const int sizeLength = Vint(head + idLength, got - idLength, size, false);
    if (sizeLength == 0)
        return false;
    e.id = quint32(id);
    // A size with every value bit set means "not known": the single byte 0xFF gives 127, which
    // equals 2^7 - 1.
    e.size = size == (quint64(1) << (7 * sizeLength)) - 1 ? kUnknownSize : qint64(size);
    if (e.size != kUnknownSize && e.size > (qint64(1) << 56))
        return false;
    e.data = pos + idLength + sizeLength;
    return true;
}

// The children of a master element held in `bytes` (its data), one by one.
class Children
{
public:
    // Only a reference is kept, so the byte array must outlive the walk and stay unchanged during
    // it.
    explicit Children(const QByteArray &bytes) : m_bytes(bytes) {}
    bool Next(quint32 &id, QByteArray &data)
    {
        const qint64 left = m_bytes.size() - m_pos;
        if (left <= 0)
            return false;
        quint64 rawId = 0;
        quint64 size = 0;
        const char *p = m_bytes.constData() + m_pos;
        const int idLength = Vint(p, left, rawId, true);
        if (idLength == 0 || idLength > 4)
            return false;
        const int sizeLength = Vint(p + idLength, left - idLength, size, false);
        // A child may not reach past its parent's data. The walk then ends just as it does after
        // the last child, so callers see no difference and keep what they have read so far.
        if (sizeLength == 0 || size > quint64(left - idLength - sizeLength))
            return false;
        id = quint32(rawId);
        data = m_bytes.mid(m_pos + idLength + sizeLength, qsizetype(size));
        m_pos += idLength + sizeLength + qint64(size);
        return true;
    }

private:
    const QByteArray &m_bytes;
    qint64 m_pos = 0;
};

quint64 UInt(const QByteArray &d)
{
    // An empty or overlong number counts as 0, which the checks in ReadTrack treat as a missing
    // value.
    return d.size() >= 1 && d.size() <= 8 ? BigEndian(d.constData(), int(d.size())) : 0;
}

double Float(const QByteArray &d)
{
    if (d.size() == 4)
    {
        // The bytes are put in order as an integer first and then copied bit for bit, since a
        // plain conversion would change the value. Lengths other than 4 and 8 give 0.
        const quint32 bits = quint32(BigEndian(d.constData(), 4));
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    if (d.size() == 8)
    {
        const quint64 bits = BigEndian(d.constData(), 8);
        double f;
        std::memcpy(&f, &bits, 8);
        return f;
    }
    return 0;
}

struct MatroskaCodec
{
    const char *id;
    const char *codec;
};

const MatroskaCodec kMatroskaCodecs[] = {
    {"V_MPEG4/ISO/AVC", "h264"},
    {"V_MPEGH/ISO/HEVC", "hevc"},
    {"V_VP8", "vp8"},
    {"V_VP9", "vp9"},
    {"V_AV1", "av1"},
    {"V_MPEG4/ISO/ASP", "mpeg4"},
    {"V_MPEG4/ISO/SP", "mpeg4"},
    {"V_MPEG4/ISO/AP", "mpeg4"},
    {"V_MPEG2", "mpeg2video"},
    {"V_MPEG1", "mpeg1video"},
    {"V_MJPEG", "mjpeg"},
    {"V_THEORA", "theora"},
    {"A_AAC", "aac"},
    {"A_AC3", "ac3"},
    {"A_EAC3", "eac3"},
    {"A_DTS", "dts"},
    {"A_MPEG/L3", "mp3"},
    {"A_MPEG/L2", "mp2"},
    {"A_VORBIS", "vorbis"},
    {"A_OPUS", "opus"},
    {"A_FLAC", "flac"},
    {"A_TRUEHD", "truehd"},
    {"A_PCM/INT/LIT", "pcm_s16le"},
};

QString MatroskaCodecName(const QByteArray &id)
{
    QByteArray name = id;
    // Text elements may be padded with zero bytes, which would defeat the comparison with the
    // table.
    const qsizetype nul = name.indexOf('\0');
    if (nul >= 0)
        name.truncate(nul);
    for (const MatroskaCodec &c : kMatroskaCodecs)
    {
        // A_AAC comes with profile suffixes (A_AAC/MPEG4/LC).
        if (name == c.id || (std::strcmp(c.id, "A_AAC") == 0 && name.startsWith("A_AAC/")))
            return QString::fromLatin1(c.codec);
    }
    return {};
}

bool ReadTrack(const QByteArray &entry, ProbedContainer &out)
{
    Children children(entry);
    quint32 id = 0;
    QByteArray data;
    quint64 type = 0;
    QString codec;
    ProbedStream s;
    double defaultDuration = 0;
    s.channels = 1; // Matroska's default
    // Also a default: it stands when the audio element leaves the rate out.
    s.sampleRate = 8000;
    while (children.Next(id, data))
    {
        // Children may come in any order, so values are only gathered here and judged after the
        // loop, once the track type is known.
        if (id == kTrackType)
            type = UInt(data);
        else if (id == kCodecId)
            codec = MatroskaCodecName(data);
        else if (id == kDefaultDuration)
            defaultDuration = double(UInt(data));
        else if (id == kVideo || id == kAudio)
        {
            // Picture and sound settings share one loop because their ids do not overlap.
            Children inner(data);
            quint32 innerId = 0;
            QByteArray value;
            while (inner.Next(innerId, value))
            {
                if (innerId == kPixelWidth)
                    s.width = int(UInt(value));
                else if (innerId == kPixelHeight)
                    s.height = int(UInt(value));
                else if (innerId == kSamplingFrequency)
                    s.sampleRate = int(std::lround(Float(value)));
                else if (innerId == kChannels)
                    s.channels = int(UInt(value));
            }
        }
    }
    ++out.streamCount;
    if (type != 1 && type != 2)
        return true; // subtitles and the like: counted, not described
    // An empty name means the codec is not in the table, and that refuses the whole file rather
    // than only this track.
    if (codec.isEmpty())
        return false;
    s.codec = codec;
    s.video = type == 1;
    if (s.video)
    {
        // The default duration is the only source of the frame rate here, so a video track without
        // it is refused.
        if (s.width <= 0 || s.height <= 0 || defaultDuration <= 0)
            return false;
        // Nanoseconds per frame turned into frames per second: 40000000 gives 25.
        s.frameRate = 1e9 / defaultDuration;
        // Clears the sound defaults set at the top, which would otherwise show up on a picture
        // stream.
        s.sampleRate = s.channels = 0;
    }
    else
    {
        s.width = s.height = 0;
        if (s.sampleRate <= 0 || s.channels <= 0)
            return false;
    }
    out.streams.push_back(s);
    return true;
}

// ---- MP4 / QuickTime ------------------------------------------------------

struct Box
{
    quint32 type = 0;
    qint64 data = 0; // where its contents start
    qint64 size = 0; // of its contents
};

quint32 Code(const char *four)
{
    // Read in the same byte order as the type field of a box, so the two compare directly.
    return quint32(BigEndian(four, 4));
}

// The boxes inside `bytes` (the contents of a box read whole).
bool FindBox(const QByteArray &bytes, qint64 from, quint32 type, QByteArray &found)
{
    qint64 pos = from;
    while (pos + 8 <= bytes.size())
    {
        const char *p = bytes.constData() + pos;
        qint64 size = qint64(BigEndian(p, 4));
        qint64 header = 8;
        // A size of 1 says that the real size follows the type as a 64-bit number, which makes the
        // header 16 bytes long.
        if (size == 1 && pos + 16 <= bytes.size())
        {
            size = qint64(BigEndian(p + 8, 8));
            header = 16;
        }
        else if (size == 0)
            size = bytes.size() - pos;
        // A size below the header's would stall the walk or step it backwards; this also catches
        // 64-bit sizes that turned negative in the cast.
        if (size < header || size > bytes.size() - pos)
            return false;
        if (quint32(BigEndian(p + 4, 4)) == type)
        {
            found = bytes.mid(pos + header, size - header);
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
        // Damage ends the list here, but the boxes collected before it are still returned.
        if (size < 8 || size > bytes.size() - pos)
            break;
        if (quint32(BigEndian(p + 4, 4)) == type)
            all << bytes.mid(pos + 8, size - 8);
        pos += size;
    }
    return all;
}

// A box inside nested boxes: "mdia/minf/stbl".
bool Path(const QByteArray &bytes, std::initializer_list<const char *> path, QByteArray &found)
{
    QByteArray at = bytes;
    for (const char *type : path)
    {
        // Each step takes the first box of the wanted type and searches the next one only inside
        // its contents; `found` is left alone when a step fails.
        QByteArray inner;
        if (!FindBox(at, 0, Code(type), inner))
            return false;
        at = inner;
    }
    found = at;
    return true;
}

// MPEG-4 object type of the first sample entry's esds box, 0 without one.
int ObjectType(const QByteArray &entry, int headerSize)
{
    QByteArray esds;
    if (!FindBox(entry, headerSize, Code("esds"), esds) || esds.size() < 6)
        return 0;
    qint64 pos = 4; // version and flags
    // Steps `at` over a descriptor length of up to four bytes, 7 bits each, where a set high bit
    // means that another byte follows. 0x80 0x80 0x80 0x22 is 34 and moves the position by 4. The
    // callers below need only the move, not the value.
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
    // Tag 3 opens the elementary stream descriptor, which wraps the decoder configuration looked
    // for below.
    if (pos >= esds.size() || quint8(esds[pos++]) != 0x03)
        return 0;
    length(pos);
    if (pos + 3 > esds.size())
        return 0;
    // Two bytes of stream id come before the flags. Each of the three flags tested announces an
    // optional field, which has to be stepped over to reach the next tag.
    const quint8 flags = quint8(esds[pos + 2]);
    pos += 3;
    if (flags & 0x80)
        pos += 2;
    // This field is a text with its length in the first byte, hence the 1 added to that length.
    if (flags & 0x40 && pos < esds.size())
        pos += 1 + quint8(esds[pos]);
    if (flags & 0x20)
        pos += 2;
    // Tag 4 is the decoder configuration, and its first byte after the length is the object type.
    if (pos >= esds.size() || quint8(esds[pos++]) != 0x04)
        return 0;
    length(pos);
    return pos < esds.size() ? quint8(esds[pos]) : 0;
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
    // These format codes settle the codec by themselves, so the sample entry need not be opened.
    for (const auto &f : kFormats)
    {
        if (format == Code(f.format))
            return QString::fromLatin1(f.codec);
    }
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
            // An empty name makes ReadTrak refuse the file, as it does for format codes known to
            // neither list.
            return {};
        }
    }
    return {};
}

// Time scale and length of a movie or media header box (mvhd, mdhd: the
// same fields, 32-bit or, in version 1, 64-bit times).
bool ReadTimes(const QByteArray &box, quint64 &timescale, quint64 &duration)
{
    // The first byte is the version. Version 1 widens the two dates ahead of the time scale from 4
    // to 8 bytes each, which moves the scale from offset 12 to 20 and the duration from 16 to 24.
    const bool wide = box.size() >= 1 && box[0] == 1;
    if (box.size() < (wide ? 32 : 20))
        return false;
    timescale = BigEndian(box.constData() + (wide ? 20 : 12), 4);
    duration = BigEndian(box.constData() + (wide ? 24 : 16), wide ? 8 : 4);
    // Callers divide by the time scale, so zero counts as a failure.
    return timescale != 0;
}

bool ReadTrak(const QByteArray &trak, ProbedContainer &out)
{
    // Counted before anything can be refused or skipped, so that tracks which are not described
    // still appear in the total.
    ++out.streamCount;
    QByteArray hdlr;
    QByteArray mdhd;
    QByteArray stbl;
    if (!Path(trak, {"mdia", "hdlr"}, hdlr) || hdlr.size() < 12)
        return false;
    const quint32 handler = quint32(BigEndian(hdlr.constData() + 8, 4));
    const bool video = handler == Code("vide");
    if (!video && handler != Code("soun"))
        return true; // timecodes, hints, subtitles: counted, not described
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
    // Only the first sample entry is used. Its size field stands at offset 8, after version, flags
    // and entry count, and counts itself.
    const qint64 entrySize = qint64(BigEndian(stsd.constData() + 8, 4));
    // The fixed fields read below end at byte 36 of the entry, so this one check covers them all.
    if (entrySize < 36 || entrySize > stsd.size() - 8)
        return false;
    const QByteArray entry = stsd.mid(8, entrySize);
    const quint32 format = quint32(BigEndian(entry.constData() + 4, 4));

    ProbedStream s;
    s.video = video;
    // "avc1" is read as 0x61766331 and kept as 0x31637661.
    s.tag = qbswap(format); // the FourCC in the order of its bytes, as codec tags go
    // Sample entries: 86 bytes before their boxes for pictures, 36 for sound
    // (version 1 sound entries 16 more).
    const int headerSize = video ? 86 : 36 + (BigEndian(entry.constData() + 16, 2) == 1 ? 16 : 0);
    s.codec = Mp4Codec(format, entry, headerSize);
    if (s.codec.isEmpty())
        return false;
    // Samples and their total time, from the time-to-sample table.
    const quint64 entries = BigEndian(stts.constData() + 4, 4);
    // Each entry takes 8 bytes. Dividing the room that is left, instead of multiplying the count,
    // keeps a false count from running the loop past the box.
    if (entries > quint64(stts.size() - 8) / 8)
        return false;
    quint64 samples = 0;
    quint64 ticks = 0;
    for (quint64 i = 0; i < entries; ++i)
    {
        const char *p = stts.constData() + 8 + i * 8;
        // An entry says how many samples in a row share one length, so 240 samples of 1001 ticks
        // add 240 and 240240.
        const quint64 count = BigEndian(p, 4);
        samples += count;
        ticks += count * BigEndian(p + 4, 4);
    }
    // The track has a time scale of its own, which may differ from the movie's.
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
        // An average over the whole track: 240 samples in 240240 ticks at a scale of 24000 give
        // about 23.976 frames per second.
        s.frameRate = double(timescale) * double(samples) / double(ticks);
    }
    else
    {
        // Version 0 and 1 sound entries; version 2 keeps its rate elsewhere.
        if (BigEndian(entry.constData() + 16, 2) > 1)
            return false;
        s.channels = int(BigEndian(entry.constData() + 24, 2));
        // The rate is a fixed-point number with 16 bits on each side of the point; only the whole
        // part is read.
        s.sampleRate = int(BigEndian(entry.constData() + 32, 2));
        if (s.channels <= 0 || s.sampleRate <= 0)
            return false;
    }
    // The rate of the data as libavformat gives it: its size over its time.
    QByteArray stsz;
    if (FindBox(stbl, 0, Code("stsz"), stsz) && stsz.size() >= 12 && ticks > 0)
    {
        // A size other than 0 holds for every sample, and no table follows; otherwise each sample
        // has its own 4-byte entry. A count too large for the box adds nothing, leaving the rate
        // at 0.
        const quint64 constant = BigEndian(stsz.constData() + 4, 4);
        const quint64 count = BigEndian(stsz.constData() + 8, 4);
        quint64 bytes = 0;
        if (constant != 0)
            bytes = constant * count;
        else if (count <= quint64(stsz.size() - 12) / 4)
            for (quint64 i = 0; i < count; ++i)
                bytes += BigEndian(stsz.constData() + 12 + i * 4, 4);
        // Bits over seconds, so 1000000 bytes lasting 10 seconds make 800000. This box is
        // optional: without it the track is still accepted and the rate is left as it was.
        s.bitRate = qint64(double(bytes) * 8 * double(timescale) / double(ticks));
    }
    out.streams.push_back(s);
    return true;
}
} // namespace

bool LooksLikeMatroska(AviByteSource &source)
{
    char head[4];
    return source.ReadAt(0, head, 4) == 4 && BigEndian(head, 4) == kEbml;
}

bool LooksLikeMp4(AviByteSource &source)
{
    char head[8];
    if (source.ReadAt(0, head, 8) != 8)
        return false;
    const quint32 type = quint32(BigEndian(head + 4, 4));
    // Not every file opens with "ftyp"; the movie box, the media data or filler may come first.
    return type == Code("ftyp") || type == Code("moov") || type == Code("mdat") ||
           type == Code("wide") || type == Code("free");
}

bool ReadMatroskaHeaders(AviByteSource &source, ProbedContainer &out)
{
    // Clears what an earlier read left behind. After a false return the container may be partly
    // filled and must not be used.
    out = ProbedContainer();
    out.format = QStringLiteral("matroska,webm");
    Element e;
    // The segment is looked for right behind this element, which takes a known size.
    if (!ReadElement(source, 0, e) || e.id != kEbml || e.size == kUnknownSize)
        return false;
    Element segment;
    if (!ReadElement(source, e.data + e.size, segment) || segment.id != kSegment)
        return false;
    // A segment of unknown size gets no end, so the loop stops only once both parts are found or
    // an element is refused.
    const qint64 end = segment.size == kUnknownSize ? INT64_MAX : segment.data + segment.size;
    bool info = false;
    bool tracks = false;
    // Nanoseconds per tick, so one millisecond unless the file says otherwise.
    double scale = 1000000;
    double duration = 0;
    // The header elements come before the first cluster in every muxer's
    // output this reader takes; anything else goes to libavformat.
    for (qint64 pos = segment.data; pos < end && !(info && tracks);)
    {
        Element child;
        // An element of unknown size cannot be stepped over, and reaching a cluster means that
        // info or tracks did not come before it.
        if (!ReadElement(source, pos, child) || child.size == kUnknownSize || child.id == kCluster)
            return false;
        if (child.id == kInfo || child.id == kTracks)
        {
            const QByteArray data = ReadBytes(source, child.data, child.size);
            if (data.isEmpty())
                return false;
            Children children(data);
            quint32 id = 0;
            QByteArray value;
            while (children.Next(id, value))
            {
                if (child.id == kInfo && id == kTimecodeScale)
                    scale = double(UInt(value));
                else if (child.id == kInfo && id == kDuration)
                    duration = Float(value);
                else if (child.id == kTracks && id == kTrackEntry && !ReadTrack(value, out))
                    return false;
            }
            (child.id == kInfo ? info : tracks) = true;
        }
        pos = child.data + child.size;
    }
    // Worked out after the loop because the scale may follow the duration in the file. 5400000
    // ticks of 1000000 nanoseconds are 5400 seconds.
    out.duration = duration * scale / 1e9;
    out.fileSize = qMax<qint64>(source.Length(), 0);
    bool video = false;
    for (const ProbedStream &s : out.streams)
        video = video || s.video;
    // The duration comes from raw floating-point bits and may be infinite, which would pass the
    // test for more than 0.
    return info && tracks && video && out.duration > 0 && std::isfinite(out.duration);
}

bool ReadMp4Headers(AviByteSource &source, ProbedContainer &out)
{
    out = ProbedContainer();
    out.format = QStringLiteral("mov,mp4,m4a,3gp,3g2,mj2");
    // The top-level boxes: the movie box may come after the media data.
    QByteArray moov;
    // Only box heads are read on the way, so even a very large media data box costs a single short
    // read.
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
        // Keeps the walk moving forward, and stops at 64-bit sizes that became negative.
        if (size < header)
            return false;
        if (quint32(BigEndian(head + 4, 4)) == Code("moov"))
        {
            // Stays empty when the box is over the size limit or cut short, which the check after
            // the loop turns into a failure.
            moov = ReadBytes(source, pos + header, size - header);
            break;
        }
        // Tested by subtraction, since the sum itself could overflow.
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
    out.duration = double(duration) / double(timescale);
    out.fileSize = qMax<qint64>(source.Length(), 0);
    bool video = false;
    for (const ProbedStream &s : out.streams)
        video = video || s.video;
    // A file with sound alone is refused, because the catalogue takes films.
    return video && out.duration > 0;
}
