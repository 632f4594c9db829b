#include "media/ContainerInfo.h"

#include "media/CodecNames.h"
#include "media/FourCC.h"
#include "media/HeaderReaders.h"
#include "platform/ContainerProbe.h"
#include "platform/Rounding.h"

#include <cmath>

// Passed to ProbeContainer alone; the two header readers are chosen by looking at the data and do
// not consult this list.
const char *const kContainerFormats = "matroska,webm,mov,mp4,mpeg,mpegts,ogg,asf,flv";

namespace
{
constexpr int kProbeDeadlineMs = 20000;

struct CodecEntry
{
    const char *codec; // FFmpeg's name
    const char *code;  // the FourCC it has in AVI files, "" for audio
    const char *name;  // short name
};

// Names kept short, as the AVI tables keep them: a text must fit its column.
const CodecEntry kCodecs[] = {
    {"h264", "H264", "H.264/AVC"},
    {"hevc", "HEVC", "H.265/HEVC"},
    {"mpeg4", "MP4V", "MPEG-4 Visual"},
    {"mpeg2video", "MPG2", "MPEG-2 Video"},
    {"mpeg1video", "MPG1", "MPEG-1 Video"},
    {"vp8", "VP80", "VP8"},
    {"vp9", "VP90", "VP9"},
    {"av1", "AV01", "AV1"},
    {"theora", "THEO", "Theora"},
    {"wmv1", "WMV1", "Windows Media Video 7"},
    {"wmv2", "WMV2", "Windows Media Video 8"},
    {"wmv3", "WMV3", "Windows Media Video 9"},
    {"vc1", "WVC1", "VC-1"},
    {"flv1", "FLV1", "Sorenson H.263 (Flash)"},
    {"h263", "H263", "H.263"},
    {"mjpeg", "MJPG", "Motion JPEG"},
    {"msmpeg4v3", "DIV3", "MS MPEG-4 V3"},
    {"msmpeg4v2", "MP42", "MS MPEG-4 V2"},
    {"vp6f", "VP6F", "On2 VP6 (Flash)"},
    {"rawvideo", "RAW ", "Uncompressed"},
    {"prores", "APCN", "Apple ProRes"},
    {"dvvideo", "DVSD", "DV Video"},
    {"mp3", "", "MPEG Layer-3"},
    {"mp2", "", "MPEG Layer-2"},
    {"mp1", "", "MPEG Layer-1"},
    {"aac", "", "AAC"},
    {"ac3", "", "AC3"},
    {"eac3", "", "E-AC3"},
    {"dts", "", "DTS"},
    {"truehd", "", "TrueHD"},
    {"vorbis", "", "Vorbis"},
    {"opus", "", "Opus"},
    {"flac", "", "FLAC"},
    {"alac", "", "ALAC"},
    {"wmav1", "", "Windows Media Audio V1"},
    {"wmav2", "", "Windows Media Audio V2"},
    {"wmapro", "", "Windows Media Audio Pro"},
    {"adpcm_swf", "", "Flash ADPCM"},
    {"nellymoser", "", "Nellymoser"},
    {"speex", "", "Speex"},
    {"amr_nb", "", "AMR"},
};

// Case-sensitive; returns null for an unlisted codec. The result points into the constant table
// and stays valid.
const CodecEntry *Find(const QString &codec)
{
    for (const CodecEntry &e : kCodecs)
    {
        if (codec == QLatin1String(e.codec))
            return &e;
    }
    return nullptr;
}

// True when all four bytes are printable ASCII, space included, so "RAW " passes. A numeric tag
// such as 0x00000055 fails on its zero bytes and is not shown as text.
bool Printable(quint32 tag)
{
    for (int i = 0; i < 4; ++i)
    {
        const quint32 c = (tag >> (8 * i)) & 0xFF;
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

// Seconds or frames as a whole number; 0 for what no film has (a hostile
// header's 1e300 seconds), which the conversion could not hold.
qint64 Whole(double value)
{
    // isfinite keeps out NaN and infinity, and values below 1e15 fit a qint64 with room to spare.
    return std::isfinite(value) && value >= 0 && value < 1e15 ? RoundHalfEven(value) : 0;
}

QString Kbps(int64_t bitRate)
{
    return QString::number(bitRate / 1000);
}

QString AudioDescription(const ProbedStream &s)
{
    return QString::number(s.sampleRate) + u' ' + ChannelsText(s.channels) + u' ' +
           ContainerCodecName(s.codec) + QStringLiteral(" (~") + Kbps(s.bitRate) +
           QStringLiteral("kbps)");
}

// Whole stream descriptions while they fit the column.
void AppendAudio(QString &all, const QString &one)
{
    // A description that would overflow is left out whole, not cut. The next one is still tried,
    // so a shorter one may follow.
    const QString joined = all.isEmpty() ? one : all + QStringLiteral(", ") + one;
    if (joined.size() <= kAudioTextWidth)
        all = joined;
}
} // namespace

QString ContainerCodecCode(const QString &codec, quint32 tag)
{
    if (tag != 0 && Printable(tag))
        return LongToFourCC(qint32(tag));
    // Audio rows have an empty code and fall through to the last line: "aac" without a usable tag
    // gives "AAC", and an unlisted "cinepak" gives "CINE".
    if (const CodecEntry *e = Find(codec); e && *e->code)
        return QString::fromLatin1(e->code);
    return codec.toUpper().left(4);
}

QString ContainerCodecName(const QString &codec)
{
    // One name for the whole family, so "pcm_s16le" and "pcm_s24be" need no rows of their own.
    if (codec.startsWith(QLatin1String("pcm_")))
        return QStringLiteral("PCM");
    if (const CodecEntry *e = Find(codec))
        return QString::fromLatin1(e->name);
    return codec.toUpper();
}

void ValuesFromProbe(const ProbedContainer &probe, const QString &path, AviInfoValues &v)
{
    v = AviInfoValues();
    v.Container = probe.format;
    v.filename = path;
    v.FileSize = probe.fileSize;
    v.NumStreams = probe.streamCount;
    double length = probe.duration;
    for (const ProbedStream &s : probe.streams)
    {
        if (s.video && !v.HasVideo)
        {
            v.HasVideo = true;
            v.Width = s.width;
            v.Height = s.height;
            v.FrameRate = s.frameRate;
            v.VideoCodec = ContainerCodecCode(s.codec, s.tag);
            v.VideoCodec2 = s.codec;
            v.HdrType = s.hdrType;
            const QString known = CodecToName(v.VideoCodec);
            const QString name = Find(s.codec) ? ContainerCodecName(s.codec)
                                 : known != QLatin1String("?") && !known.isEmpty()
                                     ? known
                                     : ContainerCodecName(s.codec);
            v.VideoText = (v.VideoCodec + QStringLiteral(" - ") + name + QStringLiteral(" (") +
                           s.codec + u')')
                              .left(kVideoTextWidth);
            if (length <= 0)
                length = s.duration;
            v.numFrames = s.frames;
            if (v.numFrames <= 0 && s.frameRate > 0)
            {
                // Matroska, MPEG streams, Ogg and FLV state no count: it is
                // the length times the rate.
                const double seconds = s.duration > 0 ? s.duration : probe.duration;
                v.numFrames = Whole(seconds * s.frameRate);
                v.FramesDerived = true;
            }
        }
        else if (!s.video)
        {
            v.HasAudio = true;
            v.AudioCodec = s.tag != 0 && Printable(s.tag) ? LongToFourCC(qint32(s.tag)) : QString();
            v.AudioFormat = ContainerCodecName(s.codec);
            v.Channels = qint16(s.channels);
            v.SamplesPerSec = s.sampleRate;
            v.KBytePerSec = s.bitRate / 1000;
            AppendAudio(v.AllAudio, AudioDescription(s));
            v.AudioStreams.append({s.codec, s.channels, s.language});
        }
    }
    for (const ProbedStream &s : probe.subtitles)
        v.SubtitleStreams.append({s.codec, 0, s.language});
    v.PlayLength = Whole(length);
}

Status ReadContainer(AviByteSource &source, const QString &path, AviInfoValues &values)
{
    values = AviInfoValues();
    ProbedContainer probe;
    // The two commonest containers are read without loading the video
    // libraries, which costs more than the whole read.
    const bool native = (LooksLikeMatroska(source) && ReadMatroskaHeaders(source, probe)) ||
                        (LooksLikeMp4(source) && ReadMp4Headers(source, probe));
    const Status status = native ? Status::Ok()
                                 : ProbeContainer(path, QString::fromLatin1(kContainerFormats),
                                                  kProbeDeadlineMs, probe);
    if (!status)
        return Status::Error(status.error);
    // A container that says nothing of the video's colour leaves it to the
    // stream's own headers (HEVC's and AV1's sequence headers), which
    // libavformat reads.
    if (native)
    {
        for (ProbedStream &s : probe.streams)
        {
            if (!s.video)
                continue;
            if (s.hdrType.isEmpty() && !s.transferStated &&
                (s.codec == QLatin1String("hevc") || s.codec == QLatin1String("av1") ||
                 s.codec == QLatin1String("vp9")))
            {
                ProbedContainer streams;
                if (ProbeContainer(path, QString::fromLatin1(kContainerFormats), kProbeDeadlineMs,
                                   streams))
                {
                    for (const ProbedStream &other : streams.streams)
                    {
                        if (other.video)
                        {
                            s.hdrType = other.hdrType;
                            break;
                        }
                    }
                }
            }
            break;
        }
    }
    ValuesFromProbe(probe, path, values);
    if (!values.HasVideo)
    {
        values = AviInfoValues();
        return Status::Error(QStringLiteral("no video stream"));
    }
    // A count made from a length that is the longest stream's, not the
    // video's, can be a frame off; the frame source counts what it can show.
    // Its libraries are loaded already when the headers were read through them.
    if (!native && values.FramesDerived)
    {
        const int64_t counted = DecodedFrameCount(path);
        if (counted > 0)
            values.numFrames = counted;
    }
    return Status::Ok();
}
