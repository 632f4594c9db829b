#include "media/AviWalk.h"

#include "media/StreamDetails.h"

#include "media/CodecNames.h"
#include "media/FourCC.h"
#include "platform/Rounding.h"

#include <QStringDecoder>

#include <array>
#include <cstring>

namespace
{
constexpr qint64 kWalkLimit = qint64(1) << 31;
// 12 bytes of RIFF header, 12 of list header, 8 of avih chunk header and the 56-byte avih body:
// the walk starts right behind them.
constexpr qint64 kMainHeaderEnd = 88;
// These lengths are read whatever size the chunk states; data that ends sooner fails the read and
// so ends the walk.
constexpr int kStreamHeaderSize = 48;
constexpr int kVideoFormatSize = 40;
constexpr int kAudioFormatSize = 14;

quint32 U32(const char *p)
{
    // Unsigned bytes, since a signed char of 0x80 or more would spread its sign over the higher
    // bits.
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}

qint32 S32(const char *p)
{
    return static_cast<qint32>(U32(p));
}

quint16 U16(const char *p)
{
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    return static_cast<quint16>(b[0] | b[1] << 8);
}

bool IsCode(const char *p, const char *code)
{
    return std::memcmp(p, code, 4) == 0;
}

// Kilobits per second of an MPEG audio frame header (Layer I-III, MPEG-1, 2
// and 2.5); 0 when the four bytes are no such header or state a free rate.
qint64 MpegAudioKbps(const unsigned char *h)
{
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0)
        return 0;
    const int version = (h[1] >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const int layer = (h[1] >> 1) & 3;   // 3: I, 2: II, 1: III
    const int index = h[2] >> 4;
    if (version == 1 || layer == 0 || index == 0 || index == 15)
        return 0;
    static const short kMpeg1[3][15] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}};
    static const short kMpeg2[2][15] = {
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
    if (version == 3)
        return kMpeg1[3 - layer][index];
    return kMpeg2[layer == 3 ? 0 : 1][index];
}

// An audio stream as its headers give it; its text is made once the whole
// file is walked, as a rate the header leaves at 0 may come from the index.
struct AudioStream
{
    int number = 0; // the stream's place among all streams, as chunk ids count it
    quint16 tag = 0;
    QString head; // "44100 Stereo MPEG Layer-3"
    qint64 kbps = 0;
    double seconds = 0; // the stream's length by its header, 0 when unknown
};

class Walker
{
public:
    Walker(AviByteSource &source, AviInfoValues &values) : m_cSource(source), m_v(values) {}

    AviWalkResult Run(const QString &path);

private:
    bool Read(qint64 pos, char *data, qint64 count)
    {
        return m_cSource.ReadAt(pos, data, count) == count;
    }
    bool Step(AviReadError &error);
    bool ReadList(qint64 size, bool &movie);
    bool ReadStreamFormat();
    bool ReadVideoFormat();
    bool ReadAudioFormat();
    bool ReadInfoItem(const char *id, qint64 size);
    void TakeMainHeader(const QString &path);
    void MeasureAudioRates();
    qint64 IndexedBytes(int stream);
    qint64 FirstFrameKbps(int stream);

    AviByteSource &m_cSource;
    AviInfoValues &m_v;
    qint64 m_lPos = kMainHeaderEnd;
    qint64 m_lInfoRemainder = 0;
    quint32 m_lDmlFrames = 0;
    bool m_bHaveStreamHeader = false;
    int m_iStreams = 0; // stream headers seen
    QList<AudioStream> m_aAudio;
    std::array<char, kStreamHeaderSize> m_aStreamHeader{};
    std::array<char, kMainHeaderEnd> m_aHead{};
};

AviWalkResult Walker::Run(const QString &path)
{
    AviWalkResult result;
    if (!m_cSource.MayHaveDataAt(0)) // an empty file
        return result;
    // The five codes lie in the first 32 bytes; a shorter main header reads as
    // zeros and the walk behind it then ends at once.
    const qint64 got = m_cSource.ReadAt(0, m_aHead.data(), kMainHeaderEnd);
    const char *h = m_aHead.data();
    if (got < 32 || !IsCode(h, "RIFF") || !IsCode(h + 8, "AVI ") || !IsCode(h + 12, "LIST") ||
        !IsCode(h + 20, "hdrl") || !IsCode(h + 24, "avih"))
    {
        result.error = AviReadError::IncorrectHeader;
        return result;
    }
    do
    {
        if (!Step(result.error))
            break;
    } while (m_cSource.MayHaveDataAt(m_lPos));

    if (m_v.MovieOffset != 0)
    {
        TakeMainHeader(path);
        MeasureAudioRates();
        result.ok = true;
    }
    else
    {
        m_v = AviInfoValues();
    }
    return result;
}

// One chunk of the walk; false ends it.
bool Walker::Step(AviReadError &error)
{
    char header[8];
    if (!Read(m_lPos, header, 8))
        return false;
    const qint64 size = (qint64(S32(header + 4)) + 1) / 2 * 2;
    if (size < 0)
        return false;
    const bool isList = IsCode(header, "LIST");
    qint64 guardBase = m_lPos + size;
    if (isList)
    {
        bool movie = false;
        if (!ReadList(size, movie))
            return false;
        // Behind a movi list the position already holds its size: count it once.
        guardBase = movie ? m_lPos : m_lPos + size;
    }
    else if (IsCode(header, "strh"))
    {
        if (!Read(m_lPos + 8, m_aStreamHeader.data(), kStreamHeaderSize))
            return false;
        m_bHaveStreamHeader = true;
        ++m_iStreams;
    }
    else if (IsCode(header, "strf"))
    {
        if (!ReadStreamFormat())
            return false;
    }
    else if (IsCode(header, "dmlh"))
    {
        // OpenDML: the frames of every RIFF part, where avih counts the first only.
        char total[4];
        if (!Read(m_lPos + 8, total, 4))
            return false;
        m_lDmlFrames = U32(total);
    }
    else if (IsCode(header, "idx1"))
        m_v.IndexOffset = m_lPos;
    else if (IsCode(header, "JUNK") || IsCode(header, "JUNQ"))
        m_v.PadBytes += size;
    else if (m_lInfoRemainder > 0 && !ReadInfoItem(header, size))
        return false;

    if (guardBase + 2 >= kWalkLimit)
    {
        error = AviReadError::TooLarge;
        return false;
    }
    if (!isList)
    {
        m_lPos += size + 8;
        if (m_lInfoRemainder != 0)
        {
            m_lInfoRemainder -= size + 8;
            if (m_lInfoRemainder < 1)
                m_lInfoRemainder = 0;
        }
    }
    return true;
}

bool Walker::ReadList(qint64 size, bool &movie)
{
    char type[4];
    if (!Read(m_lPos + 8, type, 4))
        return false;
    movie = IsCode(type, "movi");
    if (movie)
    {
        // The offset of the movi code itself, 8 bytes into the list, whereas IndexOffset is where
        // the idx1 chunk header begins.
        m_v.MovieOffset = m_lPos + 8;
        m_lPos += size + 8;
        return true;
    }
    if (IsCode(type, "INFO"))
        m_lInfoRemainder = size;
    // Passes the list code, size and type but not the content, so nested chunks are met by the
    // same flat walk as the outer ones.
    m_lPos += 12;
    return true;
}

bool Walker::ReadStreamFormat()
{
    if (!m_bHaveStreamHeader)
        return true;
    const char *type = m_aStreamHeader.data();
    if (IsCode(type, "vids"))
        return ReadVideoFormat();
    if (IsCode(type, "auds"))
        return ReadAudioFormat();
    return true;
}

bool Walker::ReadVideoFormat()
{
    char f[kVideoFormatSize];
    if (!Read(m_lPos + 8, f, kVideoFormatSize))
        return false;
    // Written for each video stream, so the last one in the file decides these fields.
    m_v.HasVideo = true;
    m_v.VideoCodec = FourCCFromBytes(m_aStreamHeader.data() + 4);
    m_v.BitDepth = static_cast<qint16>(U16(f + 14));
    m_v.VideoCodec2 = LongToFourCC(S32(f + 16));
    // A stream header may leave its codec code as four zero bytes; the code from the format block
    // then stands in.
    if (m_v.VideoCodec == QString(4, QChar(0)))
        m_v.VideoCodec = m_v.VideoCodec2;
    return true;
}

bool Walker::ReadAudioFormat()
{
    char f[kAudioFormatSize];
    if (!Read(m_lPos + 8, f, kAudioFormatSize))
        return false;
    m_v.HasAudio = true;
    m_v.AudioCodec = FourCCFromBytes(m_aStreamHeader.data() + 4);
    m_v.AudioFormat = AudioTagName(U16(f));
    m_v.Channels = static_cast<qint16>(U16(f + 2));
    m_v.SamplesPerSec = U32(f + 4);
    m_v.KBytePerSec = qint64(U32(f + 8)) * 8 / 1000;
    m_v.AudioStreams.append({AviAudioCodec(U16(f)), m_v.Channels, {}});
    AudioStream a;
    a.number = m_iStreams - 1;
    a.tag = U16(f);
    a.head = QString::number(m_v.SamplesPerSec) + u' ' + ChannelsText(m_v.Channels) + u' ' +
             m_v.AudioFormat;
    a.kbps = m_v.KBytePerSec;
    // dwScale, dwRate and dwLength of the stream header.
    const char *h = m_aStreamHeader.data();
    const double scale = U32(h + 20);
    const double rate = U32(h + 24);
    const double length = U32(h + 32);
    if (scale > 0 && rate > 0)
        a.seconds = length * scale / rate;
    m_aAudio.append(a);
    return true;
}

// A stream whose header says 0 bytes a second (MP3 of a varying rate, as
// ffmpeg writes it) gets its bytes in the index over its length, else the
// rate of its first MPEG audio frame; "~0kbps" stays only when neither is there.
void Walker::MeasureAudioRates()
{
    for (AudioStream &a : m_aAudio)
    {
        if (a.kbps != 0)
            continue;
        const double seconds = a.seconds > 0 ? a.seconds : double(m_v.PlayLength);
        const qint64 bytes = IndexedBytes(a.number);
        if (bytes > 0 && seconds > 0)
            a.kbps = qint64(double(bytes) * 8 / seconds / 1000);
        else if (a.tag == 0x0055 || a.tag == 0x0050)
            a.kbps = FirstFrameKbps(a.number);
    }
    for (const AudioStream &a : m_aAudio)
    {
        if (!m_v.AllAudio.isEmpty())
            m_v.AllAudio += QStringLiteral(", ");
        m_v.AllAudio +=
            a.head + QStringLiteral(" (~") + QString::number(a.kbps) + QStringLiteral("kbps)");
    }
    if (!m_aAudio.isEmpty())
        m_v.KBytePerSec = m_aAudio.last().kbps;
}

// The bytes of the chunks of stream `stream` ("01wb" for stream 1) in idx1.
qint64 Walker::IndexedBytes(int stream)
{
    if (m_v.IndexOffset == 0 || stream < 0 || stream > 99)
        return 0;
    char head[8];
    if (!Read(m_v.IndexOffset, head, 8))
        return 0;
    const qint64 size = U32(head + 4);
    const char digits[2] = {char('0' + stream / 10), char('0' + stream % 10)};
    constexpr qint64 kEntry = 16;
    constexpr qint64 kPieceEntries = 4096;
    std::array<char, kEntry * kPieceEntries> piece{};
    qint64 bytes = 0;
    for (qint64 done = 0; done + kEntry <= size;)
    {
        const qint64 entries = qMin(kPieceEntries, (size - done) / kEntry);
        const qint64 got =
            m_cSource.ReadAt(m_v.IndexOffset + 8 + done, piece.data(), entries * kEntry);
        if (got < kEntry)
            break;
        for (qint64 i = 0; i + kEntry <= got; i += kEntry)
        {
            const char *e = piece.data() + i;
            if (e[0] == digits[0] && e[1] == digits[1])
                bytes += U32(e + 12);
        }
        done += got / kEntry * kEntry;
        if (got < entries * kEntry)
            break;
    }
    return bytes;
}

// The rate the first frame header of stream `stream` in the movi list states.
qint64 Walker::FirstFrameKbps(int stream)
{
    if (m_v.MovieOffset == 0 || stream < 0 || stream > 99)
        return 0;
    const char digits[2] = {char('0' + stream / 10), char('0' + stream % 10)};
    qint64 pos = m_v.MovieOffset + 4;
    // The first chunks of a film interleave its streams; a stream not met
    // among them is not looked for further.
    for (int chunk = 0; chunk < 256; ++chunk)
    {
        char head[12];
        if (!Read(pos, head, 12))
            return 0;
        if (IsCode(head, "LIST"))
        {
            pos += 12; // into a rec list
            continue;
        }
        const qint64 size = U32(head + 4);
        if (head[0] == digits[0] && head[1] == digits[1] && size >= 4)
            return MpegAudioKbps(reinterpret_cast<const unsigned char *>(head + 8));
        pos += 8 + (size + 1) / 2 * 2;
    }
    return 0;
}

bool Walker::ReadInfoItem(const char *id, qint64 size)
{
    // Grown piece by piece, so a stated size beyond the data allocates no
    // more than the file holds.
    constexpr qint64 kPiece = 64 * 1024;
    QByteArray bytes;
    for (qint64 done = 0; done < size;)
    {
        const qint64 n = qMin(kPiece, size - done);
        // Doubling keeps the copying low, capped by the stated size: an item of 200000 bytes asks
        // for 65536, 131072 and then 200000.
        if (bytes.capacity() < done + n)
            bytes.reserve(static_cast<qsizetype>(qMin(size, qMax(2 * done, done + n))));
        bytes.resize(static_cast<qsizetype>(done + n));
        if (!Read(m_lPos + 8 + done, bytes.data() + done, n))
            return false;
        done += n;
    }
    // The text ends at its first zero byte. The rounded-up size also takes in the pad byte, which
    // is dropped here when it is zero.
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    m_v.InfoItems.append({static_cast<qint32>(U32(id)), InfoItemText(bytes)});
    return true;
}

// Runs after the walk because a dmlh chunk, which may come at any point in it, overrides the avih
// frame count. With 40000 microseconds per frame and 1500 frames the rate is 25 and the length 60
// seconds.
void Walker::TakeMainHeader(const QString &path)
{
    const char *avih = m_aHead.data() + 32;
    const quint32 microSecPerFrame = U32(avih);
    const quint32 totalFrames = m_lDmlFrames != 0 ? m_lDmlFrames : U32(avih + 16);
    m_v.Width = U32(avih + 32);
    m_v.Height = U32(avih + 36);
    // No time per frame gives no rate and no duration rather than a division by zero.
    m_v.FrameRate = microSecPerFrame == 0 ? 0.0 : (1.0 / microSecPerFrame) * 1000000.0;
    m_v.PlayLength = RoundHalfEven(microSecPerFrame / 1000000.0 * double(totalFrames));
    m_v.numFrames = totalFrames;
    m_v.NumStreams = U32(avih + 24);
    m_v.filename = path;
    m_v.FileSize = qMax<qint64>(m_cSource.Length(), 0);
}
} // namespace

QString AviReadErrorText(AviReadError error)
{
    switch (error)
    {
    case AviReadError::IncorrectHeader:
        return QStringLiteral("Incorrect AVI header");
    case AviReadError::TooLarge:
        return QStringLiteral("File too large to parse");
    case AviReadError::None:
        break;
    }
    return QString();
}

AviWalkResult WalkAvi(AviByteSource &source, const QString &path, AviInfoValues &values)
{
    values = AviInfoValues();
    return Walker(source, values).Run(path);
}

QString ChannelsText(int channels)
{
    if (channels == 1)
        return QStringLiteral("Mono");
    if (channels == 2)
        return QStringLiteral("Stereo");
    return QString::number(channels) + QStringLiteral("Ch");
}

QString InfoItemText(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of a state kept for more
    // input. The bytes are decoded on conversion to QString, so hasError must be asked after that
    // line. A lone 0xC0, for example, fails here and is read as windows-1251.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder cp1251("windows-1251");
    // Not every Qt build offers this codec. Latin-1 maps each byte to one character, so the
    // fallback cannot fail.
    if (!cp1251.isValid())
        return QString::fromLatin1(bytes);
    return cp1251(bytes);
}
