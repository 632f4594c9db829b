#include "media/HeaderReaders.h"

#include "media/HeaderBytes.h"
#include "platform/ContainerProbe.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace headerbytes;

namespace
{
constexpr quint32 kEbml = 0x1A45DFA3;
constexpr quint32 kSegment = 0x18538067;
constexpr quint32 kInfo = 0x1549A966;
constexpr quint32 kTracks = 0x1654AE6B;
constexpr quint32 kCluster = 0x1F43B675;
constexpr quint32 kTimecodeScale = 0x2AD7B1;
constexpr quint32 kDuration = 0x4489;
constexpr quint32 kTrackEntry = 0xAE;
constexpr quint32 kTrackType = 0x83;
constexpr quint32 kCodecId = 0x86;
constexpr quint32 kDefaultDuration = 0x23E383;
constexpr quint32 kVideo = 0xE0;
constexpr quint32 kPixelWidth = 0xB0;
constexpr quint32 kPixelHeight = 0xBA;
constexpr quint32 kAudio = 0xE1;
constexpr quint32 kSamplingFrequency = 0xB5;
constexpr quint32 kChannels = 0x9F;
constexpr quint32 kTrackNumber = 0xD7;
constexpr quint32 kTimestamp = 0xE7;
constexpr quint32 kSimpleBlock = 0xA3;
constexpr quint32 kBlockGroup = 0xA0;
constexpr quint32 kBlock = 0xA1;
constexpr quint32 kCodecPrivate = 0x63A2;
constexpr quint32 kLanguage = 0x22B59C;
constexpr quint32 kLanguageBcp47 = 0x22B59D;
constexpr quint32 kColour = 0x55B0;
constexpr quint32 kTransferCharacteristics = 0x55BA;
constexpr quint32 kBlockAdditionMapping = 0x41E4;
constexpr quint32 kBlockAddIdType = 0x41E7;
constexpr quint32 kSubtitleTrack = 17;
// The tail read first for the last cluster, and the most read for it.
constexpr qint64 kTail = qint64(1) << 20;
constexpr qint64 kLongestTail = qint64(16) << 20;
// The clusters read to measure a bit rate the headers do not state.
constexpr qint64 kRateSampleBytes = qint64(4) << 20;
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
    if (left < 1 || quint8(p[0]) == 0)
        return 0;
    // The zero bits before the first set bit count the extra bytes: 0x40 0x02 has one, so its
    // length is 2. The loop ends because a zero first byte was turned away above.
    int length = 1;
    while (!(quint8(p[0]) & (0x80 >> (length - 1))))
        ++length;
    if (length > 8 || left < length)
        return 0;
    value = BigEndian(p, length);
    // IDs keep the marker bit because the constants above include it. Sizes drop it: 0x40 0x02
    // gives 0x4002 & 0x3FFF = 2.
    if (!keepMarker)
        value &= (quint64(1) << (7 * length)) - 1;
    return length;
}

bool ReadElement(AviByteSource &source, qint64 pos, Element &e)
{
    // Room for the longest accepted ID (4 bytes) and the longest size (8). Near the end of the
    // source fewer bytes may arrive, so Vint is given the count really read.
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
    // A size with all its value bits set means "unknown": 0xFF leaves 0x7F, which equals (1 << 7)
    // - 1.
    e.size = size == (quint64(1) << (7 * sizeLength)) - 1 ? kUnknownSize : qint64(size);
    if (e.size != kUnknownSize && e.size > (qint64(1) << 56))
        return false;
    e.data = pos + idLength + sizeLength;
    return true;
}

// The children of a master element held in `bytes` (its data), one by one,
// each a view into `bytes`: valid while `bytes` lives, copied where kept.
class Children
{
public:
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
        if (sizeLength == 0 || size > quint64(left - idLength - sizeLength))
            return false;
        id = quint32(rawId);
        // A view, not a copy: clusters are walked block by block.
        data = QByteArray::fromRawData(p + idLength + sizeLength, qsizetype(size));
        m_pos += idLength + sizeLength + qint64(size);
        return true;
    }

private:
    const QByteArray &m_bytes;
    qint64 m_pos = 0;
};

// An empty value, or one longer than 8 bytes, counts as 0.
quint64 UInt(const QByteArray &d)
{
    return d.size() >= 1 && d.size() <= 8 ? BigEndian(d.constData(), int(d.size())) : 0;
}

// BigEndian yields the bit pattern as a number, so copying it into a float or double works in
// either host byte order. Lengths other than 4 and 8 give 0, which the checks on sample rate and
// duration later reject.
double Float(const QByteArray &d)
{
    if (d.size() == 4)
    {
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
    {"S_TEXT/UTF8", "subrip"},
    {"S_TEXT/ASS", "ass"},
    {"S_TEXT/SSA", "ssa"},
    {"S_TEXT/WEBVTT", "webvtt"},
    {"S_VOBSUB", "dvd_subtitle"},
    {"S_HDMV/PGS", "hdmv_pgs_subtitle"},
    {"S_DVBSUB", "dvb_subtitle"},
};

QString MatroskaCodecName(const QByteArray &id)
{
    QByteArray name = id;
    // The ID may be padded with zero bytes, which would spoil the exact comparison below.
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

// The nominal bit rate of Vorbis's identification header, the first of the
// three Xiph-laced headers of CodecPrivate; 0 when it states none.
int64_t VorbisNominalRate(const QByteArray &priv)
{
    if (priv.size() < 2 || quint8(priv[0]) != 2)
        return 0;
    // Two lace sizes, each a run of 255s and a last byte below 255.
    qsizetype pos = 1;
    for (int lace = 0; lace < 2; ++lace)
    {
        while (pos < priv.size() && quint8(priv[pos]) == 255)
            ++pos;
        ++pos;
    }
    const QByteArray id = priv.mid(pos, 30);
    if (id.size() < 28 || quint8(id[0]) != 1 || !id.mid(1, 6).startsWith("vorbis"))
        return 0;
    const auto *b = reinterpret_cast<const unsigned char *>(id.constData()) + 20;
    const qint32 nominal =
        qint32(quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24);
    return nominal > 0 ? nominal : 0;
}

// A string element's text: up to its first NUL, which pads it.
QString StringOf(const QByteArray &data)
{
    const qsizetype nul = data.indexOf('\0');
    return QString::fromLatin1(nul < 0 ? data : data.first(nul));
}

// The transfer characteristics of a Colour element, 0 when it states none.
int TransferOf(const QByteArray &colour)
{
    Children children(colour);
    quint32 id = 0;
    QByteArray value;
    while (children.Next(id, value))
    {
        if (id == kTransferCharacteristics)
            return int(UInt(value));
    }
    return 0;
}

// True for a block addition mapping of a Dolby Vision configuration.
bool DolbyVisionMapping(const QByteArray &mapping)
{
    Children children(mapping);
    quint32 id = 0;
    QByteArray value;
    while (children.Next(id, value))
    {
        if (id == kBlockAddIdType)
        {
            const quint64 type = UInt(value);
            return type == 0x64766343 || type == 0x64767643; // "dvcC", "dvvC"
        }
    }
    return false;
}

bool ReadTrack(const QByteArray &entry, ProbedContainer &out, quint64 &videoNumber,
               std::vector<quint64> &numbers)
{
    Children children(entry);
    quint32 id = 0;
    QByteArray data;
    quint64 type = 0;
    QString codec;
    ProbedStream s;
    quint64 number = 0;
    QByteArray priv;
    double defaultDuration = 0;
    s.channels = 1; // Matroska's default
    s.sampleRate = 8000;
    QString language = QStringLiteral("eng"); // the element's default
    QString bcp47;
    int transfer = 0;
    bool dolbyVision = false;
    while (children.Next(id, data))
    {
        if (id == kLanguage)
            language = StringOf(data);
        else if (id == kLanguageBcp47)
            bcp47 = StringOf(data);
        else if (id == kBlockAdditionMapping)
            dolbyVision = dolbyVision || DolbyVisionMapping(data);
        else if (id == kTrackType)
            type = UInt(data);
        else if (id == kTrackNumber)
            number = UInt(data);
        else if (id == kCodecId)
            codec = MatroskaCodecName(data);
        else if (id == kDefaultDuration)
            defaultDuration = double(UInt(data));
        else if (id == kCodecPrivate)
            priv = data;
        else if (id == kVideo || id == kAudio)
        {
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
                else if (innerId == kColour)
                    transfer = TransferOf(value);
            }
        }
    }
    ++out.streamCount;
    // The newer element names the language when the older one is absent.
    if (!bcp47.isEmpty() && language == QLatin1String("eng"))
    {
        const QString primary = bcp47.section(u'-', 0, 0);
        language = primary.size() == 3 ? primary : language;
    }
    s.language = StreamLanguage(language);
    if (type == kSubtitleTrack)
    {
        ProbedStream sub;
        sub.codec = codec;
        sub.language = s.language;
        out.subtitles.push_back(sub);
        return true;
    }
    if (type != 1 && type != 2)
        return true; // buttons and the like: counted, not described
    if (codec.isEmpty())
        return false;
    s.codec = codec;
    s.video = type == 1;
    if (s.video)
    {
        s.hdrType = HdrTypeOf(transfer, dolbyVision);
        s.transferStated = transfer != 0 && transfer != 2; // 2: unspecified
        if (s.width <= 0 || s.height <= 0 || defaultDuration <= 0)
            return false;
        s.frameRate = 1e9 / defaultDuration;
        s.sampleRate = s.channels = 0;
        if (videoNumber == 0 && std::none_of(out.streams.begin(), out.streams.end(),
                                             [](const ProbedStream &o) { return o.video; }))
            videoNumber = number;
    }
    else
    {
        s.width = s.height = 0;
        if (s.sampleRate <= 0 || s.channels <= 0)
            return false;
        if (s.codec == QLatin1String("vorbis"))
            s.bitRate = VorbisNominalRate(priv);
    }
    out.streams.push_back(s);
    numbers.push_back(number);
    return true;
}

// Walks a cluster's data in order: onTimestamp(ticks) for its Timestamp,
// onBlock(data) for each SimpleBlock and each Block of a BlockGroup.
template <typename OnTimestamp, typename OnBlock>
void WalkCluster(const QByteArray &cluster, OnTimestamp &&onTimestamp, OnBlock &&onBlock)
{
    Children children(cluster);
    quint32 id = 0;
    QByteArray data;
    while (children.Next(id, data))
    {
        if (id == kTimestamp)
            onTimestamp(UInt(data));
        else if (id == kSimpleBlock)
            onBlock(data);
        else if (id == kBlockGroup)
        {
            Children group(data);
            quint32 inner = 0;
            QByteArray value;
            while (group.Next(inner, value))
                if (inner == kBlock)
                    onBlock(value);
        }
    }
}

// The track number a block's data starts with; 0 when unreadable.
quint64 BlockTrack(const QByteArray &block, int &headerLength)
{
    quint64 track = 0;
    const int length = Vint(block.constData(), block.size(), track, false);
    headerLength = length + 3; // the number, a relative timecode, the flags
    return length == 0 || block.size() < headerLength ? 0 : track;
}

// The earliest and latest times (in the segment's ticks) of the blocks of
// track `track` in a cluster's data; false when it holds none.
bool BlockTimes(const QByteArray &cluster, quint64 track, qint64 &first, qint64 &last)
{
    bool any = false;
    qint64 base = 0;
    WalkCluster(
        cluster, [&base](quint64 ticks) { base = qint64(ticks); },
        [&](const QByteArray &d) {
            int header = 0;
            const quint64 number = BlockTrack(d, header);
            if (number == 0 || number != track)
                return;
            const qint64 t = base + qint16(quint16(BigEndian(d.constData() + header - 3, 2)));
            first = any ? std::min(first, t) : t;
            last = any ? std::max(last, t) : t;
            any = true;
        });
    return any;
}

// The times of the first and the last frame of track `track`: the first
// cluster's and the last one's, that one found backwards from the file's end.
bool FrameTimes(AviByteSource &source, qint64 firstCluster, quint64 track, qint64 &first,
                qint64 &last)
{
    Element e;
    if (!ReadElement(source, firstCluster, e) || e.id != kCluster)
        return false;
    const qint64 length = source.Length();
    if (length <= e.data)
        return false;
    qint64 unused = 0;
    const qint64 firstSize =
        std::min(e.size == kUnknownSize ? kTail : std::min(e.size, kTail), length - e.data);
    if (!BlockTimes(ReadBytes(source, e.data, firstSize), track, first, unused))
        return false;
    for (qint64 span = kTail; span <= kLongestTail; span *= 4)
    {
        const qint64 start = std::max(firstCluster, length - span);
        const QByteArray tail = ReadBytes(source, start, length - start);
        if (tail.isEmpty())
            return false;
        for (qsizetype at = tail.size() - 4; at >= 0; --at)
        {
            at = tail.lastIndexOf(QByteArrayView("\x1F\x43\xB6\x75", 4), at);
            if (at < 0)
                break;
            if (!ReadElement(source, start + at, e) || e.id != kCluster)
                continue;
            const qint64 begin = e.data - start;
            const qint64 left = tail.size() - begin;
            if (left <= 0)
                continue;
            const qint64 size = e.size == kUnknownSize ? left : std::min(e.size, left);
            if (BlockTimes(tail.mid(begin, size), track, unused, last))
                return last >= first;
        }
        if (start == firstCluster)
            return false;
    }
    return false;
}

// Audio streams whose headers state no rate (Opus, AAC, Vorbis without a
// nominal one) get the bytes of their blocks over the time those blocks
// cover, from the first clusters: enough to tell the rate, quick on a long film.
void MeasureAudioRates(AviByteSource &source, qint64 firstCluster, qint64 end, double scale,
                       double duration, ProbedContainer &out, const std::vector<quint64> &numbers)
{
    std::vector<int64_t> bytes(out.streams.size(), 0);
    bool wanted = false;
    for (size_t i = 0; i < out.streams.size(); ++i)
        wanted =
            wanted || (!out.streams[i].video && out.streams[i].bitRate == 0 && numbers[i] != 0);
    if (!wanted)
        return;
    double first = -1; // seconds of the first cluster read
    double last = -1;  // seconds where the clusters read end; -1 while open
    double open = -1;  // start of the last cluster read
    qint64 read = 0;
    qint64 pos = firstCluster;
    while (last < 0)
    {
        Element child;
        if (pos >= end || !source.MayHaveDataAt(pos))
        {
            last = duration; // the clusters read reach the end of the film
            break;
        }
        if (!ReadElement(source, pos, child) || child.size == kUnknownSize)
            break;
        if (child.id == kCluster)
        {
            double at = -1;
            std::vector<int64_t> cluster(bytes.size(), 0);
            WalkCluster(
                ReadBytes(source, child.data, child.size),
                [&at, scale](quint64 ticks) { at = double(ticks) * scale / 1e9; },
                [&](const QByteArray &block) {
                    int header = 0;
                    const quint64 track = BlockTrack(block, header);
                    for (size_t i = 0; track != 0 && i < numbers.size(); ++i)
                        if (numbers[i] == track)
                            cluster[i] += block.size() - header;
                });
            if (at < 0)
                break;
            // The cluster before this one ends where this one starts.
            if (open >= 0)
                last = read >= kRateSampleBytes ? at : -1;
            if (last >= 0)
                break;
            if (first < 0)
                first = at;
            open = at;
            for (size_t i = 0; i < bytes.size(); ++i)
                bytes[i] += cluster[i];
            read += child.size;
        }
        pos = child.data + child.size;
    }
    const double span = last - first;
    if (first < 0 || last < 0 || !(span > 0) || !std::isfinite(span))
        return;
    for (size_t i = 0; i < out.streams.size(); ++i)
    {
        ProbedStream &s = out.streams[i];
        if (!s.video && s.bitRate == 0 && bytes[i] > 0)
            s.bitRate = int64_t(std::llround(double(bytes[i]) * 8 / span));
    }
}
} // namespace

bool LooksLikeMatroska(AviByteSource &source)
{
    char head[4];
    return source.ReadAt(0, head, 4) == 4 && BigEndian(head, 4) == kEbml;
}

bool ReadMatroskaHeaders(AviByteSource &source, ProbedContainer &out)
{
    out = ProbedContainer();
    out.format = QStringLiteral("matroska,webm");
    Element e;
    if (!ReadElement(source, 0, e) || e.id != kEbml || e.size == kUnknownSize)
        return false;
    Element segment;
    if (!ReadElement(source, e.data + e.size, segment) || segment.id != kSegment)
        return false;
    const qint64 end = segment.size == kUnknownSize ? INT64_MAX : segment.data + segment.size;
    bool info = false;
    bool tracks = false;
    double scale = 1000000;
    double duration = 0;
    quint64 videoNumber = 0;
    qint64 firstCluster = -1;
    std::vector<quint64> numbers; // the track number of each stream
    // The header elements come before the first cluster in every muxer's
    // output this reader takes; anything else goes to libavformat.
    qint64 pos = segment.data;
    while (pos < end && !(info && tracks))
    {
        Element child;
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
                else if (child.id == kTracks && id == kTrackEntry &&
                         !ReadTrack(value, out, videoNumber, numbers))
                    return false;
            }
            (child.id == kInfo ? info : tracks) = true;
        }
        pos = child.data + child.size;
    }
    out.duration = duration * scale / 1e9;
    out.fileSize = qMax<qint64>(source.Length(), 0);
    bool video = false;
    for (const ProbedStream &s : out.streams)
        video = video || s.video;
    if (!(info && tracks && video && out.duration > 0 && std::isfinite(out.duration)))
        return false;
    const qint64 afterHeaders = pos;
    // Matroska states no frame count, and its length is the longest
    // stream's: the video track's own runs from its first frame to its last,
    // as the frame source numbers them.
    for (int elements = 0; pos < end && elements < 64; ++elements)
    {
        Element child;
        if (!ReadElement(source, pos, child))
            break;
        if (child.id == kCluster)
        {
            firstCluster = pos;
            break;
        }
        if (child.size == kUnknownSize)
            break;
        pos = child.data + child.size;
    }
    qint64 first = 0, last = 0;
    if (firstCluster >= 0 && videoNumber != 0 &&
        FrameTimes(source, firstCluster, videoNumber, first, last))
    {
        for (ProbedStream &s : out.streams)
        {
            if (!s.video)
                continue;
            const qint64 count = std::llround(double(last - first) * scale / 1e9 * s.frameRate) + 1;
            // A damaged tail's time is not the film's: the stated length bounds it.
            if (count <= 2 * out.duration * s.frameRate + s.frameRate)
                s.duration = double(count) / s.frameRate;
            break;
        }
    }
    MeasureAudioRates(source, firstCluster >= 0 ? firstCluster : afterHeaders, end, scale,
                      out.duration, out, numbers);
    return true;
}
