/*
 * Reads the technical values of a film file through FFmpeg into a ProbedContainer. ProbeContainer
 * opens the file with a deadline and relies on the headers where it can; the slower stream
 * analysis runs only when HeadersComplete finds a gap or ColourUnstated sees that an HDR marking
 * may be missing. Picture and sound streams are then turned into entries by StreamOf, subtitles
 * keep just codec and language, and other streams are merely counted. A value the file does not
 * state comes out as 0 or empty text, not as an error.
 */
#include "platform/ContainerProbe.h"

#include "platform/MediaInput.h"

namespace
{
// Converts a time in stream units: 450000 in a base of 1/90000 gives 5 seconds. Unset, zero or
// negative times give 0, meaning unknown.
double Seconds(int64_t value, AVRational base)
{
    if (value == AV_NOPTS_VALUE || value <= 0 || base.num <= 0 || base.den <= 0)
        return 0;
    return double(value) * base.num / base.den;
}

// 24000/1001 gives about 23.976; an unset rate such as 0/0 gives 0 without dividing.
double Rate(AVRational r)
{
    return r.num > 0 && r.den > 0 ? double(r.num) / r.den : 0;
}

// Cover art is also stored as a video stream, so attached pictures are left out here.
bool IsFilmStream(const AVStream *st)
{
    const AVMediaType type = st->codecpar->codec_type;
    return (type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC)) ||
           type == AVMEDIA_TYPE_AUDIO;
}

// True when the headers alone gave every value the texts need.
bool HeadersComplete(const AVFormatContext *f)
{
    // Without a file header the streams may only turn up while packets are read, so the list
    // cannot be taken as final.
    if (f->iformat->flags & AVFMT_NOFILE || f->ctx_flags & AVFMTCTX_NOHEADER)
        return false;
    bool video = false;
    for (unsigned i = 0; i < f->nb_streams; ++i)
    {
        const AVStream *st = f->streams[i];
        if (!IsFilmStream(st))
            continue;
        const AVCodecParameters *p = st->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO)
        {
            video = true;
            // One usable frame rate is enough, because StreamOf falls back from the average rate
            // to the other.
            if (p->width <= 0 || p->height <= 0 ||
                (Rate(st->avg_frame_rate) <= 0 && Rate(st->r_frame_rate) <= 0))
                return false;
        }
        else if (p->sample_rate <= 0 || p->ch_layout.nb_channels <= 0)
            return false;
    }
    // A file with sound only, or without a duration, counts as incomplete and gets the full
    // analysis.
    return video && f->duration != AV_NOPTS_VALUE && f->duration > 0;
}

QString LanguageOf(const AVStream *st)
{
    const AVDictionaryEntry *e = Ff().av_dict_get(st->metadata, "language", nullptr, 0);
    return e ? StreamLanguage(QString::fromUtf8(e->value)) : QString();
}

bool HasDolbyVision(const AVStream *st)
{
    for (int i = 0; i < st->nb_side_data; ++i)
    {
        if (st->side_data[i].type == AV_PKT_DATA_DOVI_CONF)
            return true;
    }
    return false;
}

// True for a video stream whose HDR marking may be in its own headers only.
bool ColourUnstated(const AVFormatContext *f)
{
    // Only these three codecs justify the extra reading; an unstated transfer in any other codec
    // is accepted as it is.
    for (unsigned i = 0; i < f->nb_streams; ++i)
    {
        const AVCodecParameters *p = f->streams[i]->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO && p->color_trc == AVCOL_TRC_UNSPECIFIED &&
            (p->codec_id == AV_CODEC_ID_HEVC || p->codec_id == AV_CODEC_ID_AV1 ||
             p->codec_id == AV_CODEC_ID_VP9))
            return true;
    }
    return false;
}

ProbedStream StreamOf(const AVStream *st)
{
    const AVCodecParameters *p = st->codecpar;
    ProbedStream s;
    s.video = p->codec_type == AVMEDIA_TYPE_VIDEO;
    s.codec = QString::fromLatin1(Ff().avcodec_get_name(p->codec_id));
    s.tag = p->codec_tag;
    s.duration = Seconds(st->duration, st->time_base);
    s.bitRate = std::max<int64_t>(p->bit_rate, 0);
    s.language = LanguageOf(st);
    if (s.video)
    {
        s.hdrType = HdrTypeOf(int(p->color_trc), HasDolbyVision(st));
        // An empty hdrType can mean ordinary colour or no statement at all; this flag keeps the
        // two apart.
        s.transferStated = p->color_trc != AVCOL_TRC_UNSPECIFIED;
        s.width = p->width;
        s.height = p->height;
        s.frameRate = Rate(st->avg_frame_rate);
        if (s.frameRate <= 0)
            s.frameRate = Rate(st->r_frame_rate);
        s.frames = std::max<int64_t>(st->nb_frames, 0);
    }
    else
    {
        s.sampleRate = p->sample_rate;
        s.channels = p->ch_layout.nb_channels;
    }
    return s;
}
} // namespace

// Dolby Vision is tested first because such a stream can also carry transfer 16, which would
// otherwise be reported as hdr10.
QString HdrTypeOf(int transfer, bool dolbyVision)
{
    if (dolbyVision)
        return QStringLiteral("dolbyvision");
    if (transfer == 16)
        return QStringLiteral("hdr10");
    if (transfer == 18)
        return QStringLiteral("hlg");
    return {};
}

QString StreamLanguage(const QString &code)
{
    // " ENG " becomes "eng", and "und", the code for an undetermined language, becomes empty just
    // like a missing tag.
    const QString c = code.trimmed().toLower();
    return c == QLatin1String("und") ? QString() : c;
}

Status ProbeContainer(const QString &path, const QString &formats, int deadlineMs,
                      ProbedContainer &out)
{
    // Clearing the result first keeps values of an earlier probe from surviving a failed one.
    out = ProbedContainer();
    // Declared before the input, so it outlives the object that is given its address.
    const MediaInput::Clock::time_point deadline =
        MediaInput::Clock::now() + std::chrono::milliseconds(deadlineMs);
    MediaInput input;
    Status status = input.Open(path, formats, &deadline, false);
    if (!status)
        return status;
    AVFormatContext *f = input.Format();
    if (!HeadersComplete(f) || ColourUnstated(f))
    {
        const int rc = Ff().avformat_find_stream_info(f, nullptr);
        if (rc < 0)
            return Status::Message(kProbeCannotOpen, AvErrorText(rc, "avformat_find_stream_info"));
    }
    out.format = QString::fromLatin1(f->iformat->name);
    // The container's duration counts in AV_TIME_BASE units, millionths of a second: 5400000000 is
    // 5400 seconds.
    out.duration = Seconds(f->duration, AVRational{1, AV_TIME_BASE});
    out.fileSize = input.FileSize();
    // Covers and data streams are included, so this can exceed the two lists together.
    out.streamCount = int(f->nb_streams);
    for (unsigned i = 0; i < f->nb_streams; ++i)
    {
        const AVStream *st = f->streams[i];
        if (IsFilmStream(st))
            out.streams.push_back(StreamOf(st));
        else if (st->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE)
        {
            ProbedStream sub;
            sub.codec = QString::fromLatin1(Ff().avcodec_get_name(st->codecpar->codec_id));
            sub.language = LanguageOf(st);
            out.subtitles.push_back(sub);
        }
    }
    return Status::Ok();
}
