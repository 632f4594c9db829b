#include "platform/VideoDecoder.h"

#include "platform/FFmpegHandles.h"
#include "platform/RgbConverter.h"

#include <QFileInfo>
#include <algorithm>

namespace
{

using Clock = std::chrono::steady_clock;

// Nested opens (a playlist or reference inside the file naming other files)
// are refused: the file itself is opened by us before the demuxer starts.
int RefuseNestedOpen(AVFormatContext *, AVIOContext **, const char *, int, AVDictionary **)
{
    return AVERROR(EPERM);
}

struct Options
{
    AVDictionary *dict = nullptr;
    ~Options()
    {
        if (dict)
            FFmpeg()->av_dict_free(&dict);
    }
    void Set(const char *key, const QString &value)
    {
        CheckAv(Ff().av_dict_set(&dict, key, value.toUtf8().constData(), 0), "av_dict_set");
    }
};

} // namespace

struct VideoDecoder::Impl
{
    Limits limits;
    Clock::time_point deadline;
    // Declared before the format context so the context goes first.
    AvIoPtr io;
    AvFormatPtr format;
    AvCodecPtr codec;
    AvFramePtr frame;
    AvPacketPtr packet;
    RgbConverter converter;
    int stream = -1;
    int width = 0;
    int height = 0;
    int64_t frameCount = 0;
    int64_t statedCount = 0;
    std::vector<int64_t> timestamps; // index entry timestamps, by frame number
    std::vector<int64_t> keyFrames;
    // Decoder position. Frames are numbered in the order the decoder delivers
    // them, as FFmpeg's tools count them; after a seek the first one delivered
    // is placed by the packet that brought it out, `outputDelay` packets
    // behind (reordering codecs hold frames back; leading frames of an open
    // group are dropped).
    bool warm = false;
    bool anchored = false;
    bool flushSent = false;
    int64_t nextOut = 0; // number of the next frame delivered, once anchored
    int64_t sent = -1;   // index of the last packet given to the decoder
    int64_t seekKey = 0; // index of the key frame sought last
    int64_t outputDelay = 0;
    static constexpr int kMeasureBudget = 100;
    int packetBudget = -1;           // packets the decoder may still be given; -1: no limit
    int64_t seekTs = AV_NOPTS_VALUE; // first timestamp wanted after a seek
    int64_t cachedNumber = -1;
    QImage cached;
    QString error;

    static int Interrupt(void *opaque)
    {
        return Clock::now() > static_cast<Impl *>(opaque)->deadline ? 1 : 0;
    }
    void StartClock() { deadline = Clock::now() + limits.deadline; }
    void CheckClock() const
    {
        if (Clock::now() > deadline)
            CheckAv(AVERROR_EXIT, "deadline");
    }

    void Reset();
    void OpenContainer(const QString &path);
    void FindStream();
    bool OpenCodec();
    void ReadIndex();
    void ScanPackets();
    void SeekTo(int64_t key);
    bool FeedPacket();
    bool TakePacket();
    enum class Outcome
    {
        Frame,
        Overshot, // the first frame after the seek lies beyond the one wanted
        End,
    };
    Outcome DecodeUntil(int64_t n, QImage &image);
    void MeasureDelay();
    QImage Get(int64_t n);
    int64_t PrevKey(int64_t position) const
    {
        const auto at = std::upper_bound(keyFrames.begin(), keyFrames.end(), position);
        return at == keyFrames.begin() ? -1 : *(at - 1);
    }
    QImage Convert(const AVFrame *f);
};

void VideoDecoder::Impl::Reset()
{
    converter = RgbConverter();
    packet.reset();
    frame.reset();
    codec.reset();
    format.reset();
    io.reset();
    stream = -1;
    width = height = 0;
    frameCount = 0;
    statedCount = 0;
    timestamps.clear();
    keyFrames.clear();
    warm = anchored = flushSent = false;
    nextOut = 0;
    sent = -1;
    seekKey = 0;
    outputDelay = 0;
    packetBudget = -1;
    seekTs = AV_NOPTS_VALUE;
    cachedNumber = -1;
    cached = QImage();
}

void VideoDecoder::Impl::OpenContainer(const QString &path)
{
    const QByteArray url = "file:" + QFile::encodeName(QFileInfo(path).absoluteFilePath());
    const AVIOInterruptCB interrupt{&Impl::Interrupt, this};
    Options ioOptions;
    ioOptions.Set("protocol_whitelist", QStringLiteral("file"));
    AVIOContext *rawIo = nullptr;
    CheckAv(Ff().avio_open2(&rawIo, url.constData(), AVIO_FLAG_READ, &interrupt, &ioOptions.dict),
            "avio_open2");
    io.reset(rawIo);

    AVFormatContext *raw = CheckAlloc(Ff().avformat_alloc_context(), "avformat_alloc_context");
    raw->pb = io.get();
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    raw->io_open = &RefuseNestedOpen;
    raw->interrupt_callback = interrupt;
    // The file is open already; nothing the demuxer opens itself may use any
    // protocol (readers that open nested inputs without io_open, like concat).
    Options options;
    options.Set("protocol_whitelist", QStringLiteral("none"));
    options.Set("format_whitelist", limits.formats);
    // On failure avformat_open_input frees the context itself.
    CheckAv(Ff().avformat_open_input(&raw, url.constData(), nullptr, &options.dict),
            "avformat_open_input");
    format.reset(raw);
    packet.reset(CheckAlloc(Ff().av_packet_alloc(), "av_packet_alloc"));
    CheckAv(Ff().avformat_find_stream_info(format.get(), nullptr), "avformat_find_stream_info");
}

void VideoDecoder::Impl::FindStream()
{
    for (unsigned i = 0; i < format->nb_streams; ++i)
    {
        const AVStream *st = format->streams[i];
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(st->disposition & AV_DISPOSITION_ATTACHED_PIC))
        {
            stream = int(i);
            width = st->codecpar->width;
            height = st->codecpar->height;
            return;
        }
    }
    CheckAv(AVERROR_STREAM_NOT_FOUND, "no video stream");
}

bool VideoDecoder::Impl::OpenCodec()
{
    const AVStream *st = format->streams[stream];
    const AVCodec *decoder = Ff().avcodec_find_decoder(st->codecpar->codec_id);
    if (!decoder)
    {
        error =
            QStringLiteral("no decoder for %1").arg(Ff().avcodec_get_name(st->codecpar->codec_id));
        return false;
    }
    codec.reset(CheckAlloc(Ff().avcodec_alloc_context3(decoder), "avcodec_alloc_context3"));
    CheckAv(Ff().avcodec_parameters_to_context(codec.get(), st->codecpar),
            "avcodec_parameters_to_context");
    codec->pkt_timebase = st->time_base;
    codec->max_pixels = limits.maxPixels;
    // Slice threads only: frame threads would hold back a varying number of
    // frames, and frames after a seek are placed by when they come out.
    codec->thread_count = limits.threads;
    codec->thread_type = FF_THREAD_SLICE;
    try
    {
        CheckAv(Ff().avcodec_open2(codec.get(), decoder, nullptr), "avcodec_open2");
    }
    catch (const AvError &e)
    {
        codec.reset();
        error = QString::fromStdString(e.what());
        return false;
    }
    frame.reset(CheckAlloc(Ff().av_frame_alloc(), "av_frame_alloc"));
    return true;
}

void VideoDecoder::Impl::ReadIndex()
{
    AVStream *st = format->streams[stream];
    const int entries = Ff().avformat_index_get_entries_count(st);
    timestamps.reserve(size_t(std::max(entries, 0)));
    for (int i = 0; i < entries; ++i)
    {
        const AVIndexEntry *e = Ff().avformat_index_get_entry(st, i);
        if (!e)
            break;
        if (e->flags & AVINDEX_KEYFRAME)
            keyFrames.push_back(int64_t(timestamps.size()));
        timestamps.push_back(e->timestamp);
    }
    // A file without its index (a cut download, say) gets one by reading it
    // through; without idx1 the demuxer knows only the packets it probed.
    const int64_t stated = std::max<int64_t>(st->nb_frames, 0);
    if (timestamps.empty() || timestamps.back() + 1 < stated / 2)
        ScanPackets();
    frameCount = timestamps.empty() ? stated : int64_t(timestamps.size());
    statedCount = stated;
}

void VideoDecoder::Impl::ScanPackets()
{
    timestamps.clear();
    keyFrames.clear();
    // Out of time, the frames found so far are the film; the rest gets a fresh clock.
    for (;;)
    {
        const int rc =
            Clock::now() > deadline ? AVERROR_EXIT : Ff().av_read_frame(format.get(), packet.get());
        if (rc < 0)
            break;
        if (packet->stream_index == stream && packet->size > 0)
        {
            const int64_t previous = timestamps.empty() ? -1 : timestamps.back();
            const int64_t dts = packet->dts != AV_NOPTS_VALUE ? packet->dts : previous + 1;
            if (dts > previous)
            {
                if (packet->flags & AV_PKT_FLAG_KEY)
                    keyFrames.push_back(int64_t(timestamps.size()));
                timestamps.push_back(dts);
            }
        }
        Ff().av_packet_unref(packet.get());
    }
    StartClock();
}

void VideoDecoder::Impl::SeekTo(int64_t key)
{
    AVStream *st = format->streams[stream];
    int64_t ts = 0;
    if (key >= 0 && size_t(key) < timestamps.size())
        ts = timestamps[size_t(key)];
    else
    {
        key = 0; // no index: decode from the start
        ts = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    }
    CheckAv(Ff().av_seek_frame(format.get(), stream, ts, AVSEEK_FLAG_BACKWARD), "av_seek_frame");
    Ff().avcodec_flush_buffers(codec.get());
    warm = true;
    anchored = false;
    flushSent = false;
    sent = key - 1;
    seekKey = key;
    seekTs = timestamps.empty() ? AV_NOPTS_VALUE : ts;
}

// Reads the next packet of the stream into `packet`; false at the end.
bool VideoDecoder::Impl::TakePacket()
{
    for (;;)
    {
        CheckClock();
        const int rc = Ff().av_read_frame(format.get(), packet.get());
        if (rc == AVERROR_EXIT)
            CheckAv(rc, "av_read_frame");
        if (rc < 0)
            return false; // end of file, or a damaged tail treated as one
        if (packet->stream_index != stream)
        {
            Ff().av_packet_unref(packet.get());
            continue;
        }
        if (seekTs != AV_NOPTS_VALUE && packet->dts != AV_NOPTS_VALUE && packet->dts < seekTs)
        {
            Ff().av_packet_unref(packet.get()); // the seek landed early
            continue;
        }
        int64_t index = sent + 1;
        if (packet->dts != AV_NOPTS_VALUE && !timestamps.empty())
        {
            const auto at = std::lower_bound(timestamps.begin(), timestamps.end(), packet->dts);
            index = std::max(index, int64_t(at - timestamps.begin()));
        }
        if (seekTs != AV_NOPTS_VALUE)
            seekKey = std::max(seekKey, index); // landed late
        seekTs = AV_NOPTS_VALUE;
        sent = index;
        return true;
    }
}

// Gives the decoder one more packet (or the end of the stream); false when
// there is nothing left to give.
bool VideoDecoder::Impl::FeedPacket()
{
    if (flushSent || packetBudget == 0)
        return false;
    if (packetBudget > 0)
        --packetBudget;
    if (!TakePacket())
    {
        flushSent = true;
        CheckAv(Ff().avcodec_send_packet(codec.get(), nullptr), "avcodec_send_packet");
        return true;
    }
    const int rc = Ff().avcodec_send_packet(codec.get(), packet.get());
    Ff().av_packet_unref(packet.get());
    if (rc < 0 && rc != AVERROR_INVALIDDATA && rc != AVERROR(EAGAIN))
        CheckAv(rc, "avcodec_send_packet");
    if (rc < 0)
        error = QStringLiteral("avcodec_send_packet: %1").arg(AvErrorText(rc));
    return true;
}

VideoDecoder::Impl::Outcome VideoDecoder::Impl::DecodeUntil(int64_t n, QImage &image)
{
    for (;;)
    {
        CheckClock();
        const int rc = Ff().avcodec_receive_frame(codec.get(), frame.get());
        if (rc == 0)
        {
            if (!anchored)
            {
                const int64_t trigger = flushSent ? sent + 1 : sent;
                nextOut = std::max(seekKey, trigger - outputDelay);
                anchored = true;
            }
            if (nextOut > n)
            {
                Ff().av_frame_unref(frame.get());
                return Outcome::Overshot;
            }
            const int64_t number = nextOut++;
            if (number == n)
                image = Convert(frame.get());
            Ff().av_frame_unref(frame.get());
            if (number == n)
                return Outcome::Frame;
            continue;
        }
        if (rc == AVERROR_EOF)
        {
            warm = false; // drained; the next request seeks and flushes
            return Outcome::End;
        }
        if (rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA)
            CheckAv(rc, "avcodec_receive_frame");
        if (rc == AVERROR(EAGAIN) && !FeedPacket())
        {
            warm = false;
            return Outcome::End;
        }
    }
}

// Decodes from the start to the first frame, which tells how many packets
// the decoder holds back; the frame is kept as frame 0.
void VideoDecoder::Impl::MeasureDelay()
{
    try
    {
        SeekTo(0);
        outputDelay = 0;
        nextOut = 0;
        anchored = true;
        QImage first;
        // A stream whose start does not decode is not read through for this.
        packetBudget = kMeasureBudget;
        const Outcome outcome = DecodeUntil(0, first);
        packetBudget = -1;
        if (outcome != Outcome::Frame)
        {
            warm = false;
            return;
        }
        outputDelay = std::max<int64_t>(flushSent ? sent + 1 : sent, 0);
        cachedNumber = 0;
        cached = first;
    }
    catch (const AvError &e)
    {
        error = QString::fromStdString(e.what());
        packetBudget = -1;
        warm = false;
    }
}

// Frame n, sought from the key frame before it, or from an earlier one when
// that key frame is shown after n (n is then a leading frame of its group).
QImage VideoDecoder::Impl::Get(int64_t n)
{
    int64_t key = std::max<int64_t>(PrevKey(n), 0);
    bool forward = warm && anchored && n >= nextOut && key <= nextOut;
    for (;;)
    {
        if (!forward)
            SeekTo(key);
        QImage image;
        const Outcome outcome = DecodeUntil(n, image);
        if (outcome == Outcome::Overshot && key > 0)
        {
            key = std::max<int64_t>(PrevKey(key - 1), 0);
            forward = false;
            continue;
        }
        return image;
    }
}

QImage VideoDecoder::Impl::Convert(const AVFrame *f)
{
    if (int64_t(f->width) * f->height > limits.maxPixels)
        return {};
    // Stepping through a film: the last picture's buffer is reused once the
    // caller has let go of it, which spares a large allocation per frame.
    QImage reuse;
    if (cached.isDetached())
    {
        reuse = std::move(cached);
        cached = QImage();
        cachedNumber = -1;
    }
    return converter.Convert(f, std::move(reuse));
}

VideoDecoder::VideoDecoder() : VideoDecoder(Limits()) {}

VideoDecoder::VideoDecoder(const Limits &limits) : d(std::make_unique<Impl>())
{
    d->limits = limits;
}

VideoDecoder::~VideoDecoder() = default;

VideoDecoder::OpenStatus VideoDecoder::Open(const QString &path)
{
    Close();
    if (!FFmpeg())
    {
        d->error = QStringLiteral("the FFmpeg libraries cannot be loaded");
        return OpenStatus::NoDecoder;
    }
    d->StartClock();
    try
    {
        d->OpenContainer(path);
        d->FindStream();
        d->ReadIndex();
        if (!d->OpenCodec())
        {
            d->Reset();
            return OpenStatus::NoDecoder;
        }
        d->MeasureDelay();
        return OpenStatus::Ok;
    }
    catch (const AvError &e)
    {
        d->Reset();
        d->error = QString::fromStdString(e.what());
        return OpenStatus::CannotOpen;
    }
}

void VideoDecoder::Close()
{
    d->Reset();
    d->error.clear();
}

bool VideoDecoder::IsOpen() const
{
    return d->codec != nullptr;
}

int VideoDecoder::Width() const
{
    return d->width;
}

int VideoDecoder::Height() const
{
    return d->height;
}

int64_t VideoDecoder::FrameCount() const
{
    return d->frameCount;
}

int64_t VideoDecoder::StatedFrameCount() const
{
    return d->statedCount;
}

const std::vector<int64_t> &VideoDecoder::KeyFrames() const
{
    return d->keyFrames;
}

int64_t VideoDecoder::NextKeyFrame(int64_t position) const
{
    const auto &keys = d->keyFrames;
    const auto at = std::lower_bound(keys.begin(), keys.end(), position);
    return at == keys.end() ? -1 : *at;
}

int64_t VideoDecoder::PrevKeyFrame(int64_t position) const
{
    return d->PrevKey(position);
}

QString VideoDecoder::CodecName() const
{
    if (!d->format || d->stream < 0)
        return {};
    return QString::fromLatin1(
        Ff().avcodec_get_name(d->format->streams[d->stream]->codecpar->codec_id));
}

QImage VideoDecoder::Frame(int64_t n)
{
    if (!IsOpen() || n < 0 || (d->frameCount > 0 && n >= d->frameCount))
        return {};
    if (n == d->cachedNumber)
        return d->cached;
    d->StartClock();
    try
    {
        QImage image = d->Get(n);
        if (image.isNull())
            return {};
        d->cachedNumber = n;
        d->cached = image;
        return image;
    }
    catch (const AvError &e)
    {
        d->error = QString::fromStdString(e.what());
        d->warm = false;
        return {};
    }
}

QString VideoDecoder::LastError() const
{
    return d->error;
}
