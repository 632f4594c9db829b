#include "platform/VideoDecoder.h"

#include "platform/FFmpegHandles.h"
#include "platform/MediaInput.h"
#include "platform/FileName.h"
#include "platform/RgbConverter.h"
#include "platform/VideoDecoderAvi.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace
{
using Clock = std::chrono::steady_clock;
} // namespace

const char *const VideoDecoder::kAllFormats = "avi,matroska,webm,mov,mp4,mpeg,mpegts,ogg,asf,flv";

struct VideoDecoder::Impl
{
    Limits limits;
    Clock::time_point deadline;
    MediaInput input;
    // The own-index path: the file, its index and the stream's parameters.
    bool own = false;
    bool damaged = false; // a chunk did not match the index
    // libavformat is to leave the OpenDML index alone and read the file
    // through: the own reading found the index not to fit the file.
    bool skipOpenDml = false;
    int ownFd = -1;
    AviIndexedVideo avi;
    AVCodecParameters *ownParams = nullptr;
    QString path;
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
    // Packet numbers by presentation timestamp, from reading the file through:
    // after a seek, parsers of some containers (Matroska, MPEG streams) give
    // the first packets no decoding timestamp, only this one.
    std::unordered_map<int64_t, int64_t> byPts;
    // The same timestamps ascending: frame n is the one shown n-th, so a
    // decoded frame is numbered by the rank of its timestamp. Used where the
    // packets after a seek cannot be counted (MPEG program streams give a
    // parser's stray packet first).
    std::vector<int64_t> sortedPts;
    // Decoder position. Frames are numbered in the order the decoder delivers
    // them, as FFmpeg's tools count them; after a seek the first one delivered
    // is placed by the packet that brought it out, as many packets behind as
    // the decoder holds frames back (reordering codecs), which also counts
    // the leading frames of an open group it dropped. Through libavformat
    // that is `outputDelay`, measured on frame 0; read by the own AVI index,
    // it is the decoder's own reorder depth at that moment (has_b_frames),
    // which the MPEG-4 and H.264 decoders hold back exactly, so no frame-0
    // decode is needed there. The first frame's timestamp would not do: it
    // names the key frame's packet, not how many leading frames went.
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

    AVFormatContext *Format() const { return input.Format(); }
    void StartClock() { deadline = Clock::now() + limits.deadline; }
    bool Late() const { return Clock::now() > deadline; }
    // Records a failed call; false, so that callers can return it.
    bool Fail(int rc, const char *what)
    {
        error = AvErrorText(rc, what);
        return false;
    }

    void Reset();
    Status OpenWithLibav(const QString &file);
    Status FallBackToLibav();
    bool OpenOwnIndex(const QString &file);
    Status FindStream();
    Status OpenCodec(const AVCodecParameters *par, AVRational timeBase);
    const AVCodecParameters *Parameters() const
    {
        return own ? ownParams : Format()->streams[stream]->codecpar;
    }
    int TakeOwnPacket();
    void ReadIndex();
    void ScanPackets();
    bool SeekTo(int64_t key);
    // 0 with a packet of the stream in `packet`, AVERROR_EOF at the end, else a failure.
    int TakePacket();
    // 0 when the decoder was given a packet or the end, AVERROR_EOF when there
    // is nothing left to give, else a failure.
    int FeedPacket();
    enum class Outcome
    {
        Frame,    // the frame wanted is in the image
        Overshot, // the first frame after the seek lies beyond the one wanted
        End,      // the stream ended before the frame wanted
        Failed,   // a call failed or the deadline passed; `error` says which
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
    input.Close();
    if (ownFd >= 0)
        ::close(ownFd);
    ownFd = -1;
    if (ownParams)
        Ff().avcodec_parameters_free(&ownParams);
    own = damaged = skipOpenDml = false;
    avi = AviIndexedVideo();
    stream = -1;
    width = height = 0;
    frameCount = 0;
    statedCount = 0;
    timestamps.clear();
    keyFrames.clear();
    byPts.clear();
    sortedPts.clear();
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

Status VideoDecoder::Impl::FindStream()
{
    AVFormatContext *format = Format();
    for (unsigned i = 0; i < format->nb_streams; ++i)
    {
        const AVStream *st = format->streams[i];
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(st->disposition & AV_DISPOSITION_ATTACHED_PIC))
        {
            stream = int(i);
            width = st->codecpar->width;
            height = st->codecpar->height;
            // A header claiming a giant frame is refused now, not after every
            // decode of the film has run into the limit. FFmpeg clears a size
            // it finds invalid, so no size at all means the same.
            if (width <= 0 || height <= 0 || int64_t(width) * height > limits.maxPixels)
                return Status::Message(
                    kCannotDecode, QStringLiteral("a frame of %1 x %2 pixels is beyond the limit")
                                       .arg(width)
                                       .arg(height));
            return Status::Ok();
        }
    }
    return Status::Message(kCannotOpen, AvErrorText(AVERROR_STREAM_NOT_FOUND, "no video stream"));
}

Status VideoDecoder::Impl::OpenCodec(const AVCodecParameters *par, AVRational timeBase)
{
    const AVCodec *decoder = Ff().avcodec_find_decoder(par->codec_id);
    if (!decoder)
        return Status::Message(
            kCannotDecode,
            QStringLiteral("no decoder for %1").arg(Ff().avcodec_get_name(par->codec_id)));
    codec.reset(Ff().avcodec_alloc_context3(decoder));
    if (!codec)
        return Status::Message(kCannotDecode,
                               AvErrorText(AVERROR(ENOMEM), "avcodec_alloc_context3"));
    int rc = Ff().avcodec_parameters_to_context(codec.get(), par);
    if (rc >= 0)
    {
        codec->pkt_timebase = timeBase;
        codec->max_pixels = limits.maxPixels;
        // Slice threads only: frame threads would hold back a varying number of
        // frames, and frames after a seek are placed by when they come out.
        codec->thread_count = limits.threads;
        codec->thread_type = FF_THREAD_SLICE;
        rc = Ff().avcodec_open2(codec.get(), decoder, nullptr);
    }
    frame.reset(rc >= 0 ? Ff().av_frame_alloc() : nullptr);
    if (rc >= 0 && !frame)
        rc = AVERROR(ENOMEM);
    if (rc < 0)
    {
        codec.reset();
        return Status::Message(kCannotDecode, AvErrorText(rc, "avcodec_open2"));
    }
    return Status::Ok();
}

void VideoDecoder::Impl::ReadIndex()
{
    AVStream *st = Format()->streams[stream];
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
    // A file without its index (a cut download, a stream format without one)
    // gets one by reading it through; without idx1 the demuxer knows only the
    // packets it probed.
    const int64_t stated = std::max<int64_t>(st->nb_frames, 0);
    if (timestamps.empty() || timestamps.back() + 1 < stated / 2 || stated == 0 || skipOpenDml)
        ScanPackets();
    frameCount = timestamps.empty() ? stated : int64_t(timestamps.size());
    statedCount = stated;
}

void VideoDecoder::Impl::ScanPackets()
{
    timestamps.clear();
    keyFrames.clear();
    byPts.clear();
    // Out of time, the frames found so far are the film; the rest gets a fresh clock.
    for (;;)
    {
        const int rc = Late() ? AVERROR_EXIT : Ff().av_read_frame(Format(), packet.get());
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
                if (packet->pts != AV_NOPTS_VALUE)
                    byPts.emplace(packet->pts, int64_t(timestamps.size()));
                timestamps.push_back(dts);
            }
        }
        Ff().av_packet_unref(packet.get());
    }
    // Numbering by timestamp only when every frame has its own one.
    if (byPts.size() == timestamps.size())
    {
        sortedPts.reserve(byPts.size());
        for (const auto &entry : byPts)
            sortedPts.push_back(entry.first);
        std::sort(sortedPts.begin(), sortedPts.end());
    }
    StartClock();
}

bool VideoDecoder::Impl::SeekTo(int64_t key)
{
    int64_t ts = AV_NOPTS_VALUE;
    if (own)
    {
        // Every chunk's place is known: the next packet read is the key frame's.
        if (key < 0 || size_t(key) >= avi.chunks.size())
            key = 0;
    }
    else
    {
        AVStream *st = Format()->streams[stream];
        if (key >= 0 && size_t(key) < timestamps.size())
            ts = timestamps[size_t(key)];
        else
        {
            key = 0; // no index: decode from the start
            ts = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
        }
        const int rc = Ff().av_seek_frame(Format(), stream, ts, AVSEEK_FLAG_BACKWARD);
        if (rc < 0)
        {
            warm = false;
            return Fail(rc, "av_seek_frame");
        }
        if (timestamps.empty())
            ts = AV_NOPTS_VALUE;
    }
    Ff().avcodec_flush_buffers(codec.get());
    warm = true;
    anchored = false;
    flushSent = false;
    sent = key - 1;
    seekKey = key;
    seekTs = ts;
    return true;
}

int VideoDecoder::Impl::TakeOwnPacket()
{
    if (Late())
        return AVERROR_EXIT;
    const int64_t next = std::max<int64_t>(sent + 1, 0);
    if (size_t(next) >= avi.chunks.size())
        return AVERROR_EOF;
    const AviIndexedVideo::Chunk &chunk = avi.chunks[size_t(next)];
    const int rc = Ff().av_new_packet(packet.get(), int(chunk.size));
    if (rc < 0)
        return rc;
    if (!ReadAviChunk(ownFd, avi, chunk, packet->data))
    {
        Ff().av_packet_unref(packet.get());
        damaged = true;
        return AVERROR_INVALIDDATA;
    }
    packet->stream_index = stream;
    packet->dts = packet->pts = next;
    if (chunk.key)
        packet->flags |= AV_PKT_FLAG_KEY;
    sent = next;
    return 0;
}

int VideoDecoder::Impl::TakePacket()
{
    if (own)
        return TakeOwnPacket();
    for (;;)
    {
        if (Late())
            return AVERROR_EXIT;
        const int rc = Ff().av_read_frame(Format(), packet.get());
        if (rc == AVERROR_EXIT)
            return rc;
        if (rc < 0)
            return AVERROR_EOF; // end of file, or a damaged tail treated as one
        if (packet->stream_index != stream)
        {
            Ff().av_packet_unref(packet.get());
            continue;
        }
        int64_t found = -1;
        if (packet->dts != AV_NOPTS_VALUE && !timestamps.empty())
        {
            const auto at = std::lower_bound(timestamps.begin(), timestamps.end(), packet->dts);
            found = int64_t(at - timestamps.begin());
        }
        else if (packet->pts != AV_NOPTS_VALUE && !byPts.empty())
        {
            const auto at = byPts.find(packet->pts);
            found = at == byPts.end() ? -1 : at->second;
        }
        // The seek landed early: packets before the key frame are passed over.
        const bool early =
            packet->dts != AV_NOPTS_VALUE ? packet->dts < seekTs : found >= 0 && found < seekKey;
        if (seekTs != AV_NOPTS_VALUE && early)
        {
            Ff().av_packet_unref(packet.get());
            continue;
        }
        const int64_t index = std::max(sent + 1, found);
        if (seekTs != AV_NOPTS_VALUE)
            seekKey = std::max(seekKey, index); // landed late
        seekTs = AV_NOPTS_VALUE;
        sent = index;
        return 0;
    }
}

int VideoDecoder::Impl::FeedPacket()
{
    if (flushSent || packetBudget == 0)
        return AVERROR_EOF;
    if (packetBudget > 0)
        --packetBudget;
    const int taken = TakePacket();
    if (taken == AVERROR_EOF)
    {
        flushSent = true;
        const int rc = Ff().avcodec_send_packet(codec.get(), nullptr);
        return rc < 0 && rc != AVERROR_EOF ? (Fail(rc, "avcodec_send_packet"), rc) : 0;
    }
    if (taken < 0)
        return Fail(taken, "av_read_frame"), taken;
    const int rc = Ff().avcodec_send_packet(codec.get(), packet.get());
    Ff().av_packet_unref(packet.get());
    if (rc < 0 && rc != AVERROR_INVALIDDATA && rc != AVERROR(EAGAIN))
        return Fail(rc, "avcodec_send_packet"), rc;
    if (rc < 0)
        Fail(rc, "avcodec_send_packet"); // a damaged packet: noted, and decoding goes on
    return 0;
}

VideoDecoder::Impl::Outcome VideoDecoder::Impl::DecodeUntil(int64_t n, QImage &image)
{
    for (;;)
    {
        if (Late())
            return Fail(AVERROR_EXIT, "deadline"), Outcome::Failed;
        const int rc = Ff().avcodec_receive_frame(codec.get(), frame.get());
        if (rc == 0 && !sortedPts.empty())
        {
            const auto at = std::lower_bound(sortedPts.begin(), sortedPts.end(), frame->pts);
            const bool known =
                frame->pts != AV_NOPTS_VALUE && at != sortedPts.end() && *at == frame->pts;
            const int64_t number = int64_t(at - sortedPts.begin());
            if (known && number == n)
                image = Convert(frame.get());
            Ff().av_frame_unref(frame.get());
            if (!known)
                continue; // a stray picture of the parser after a seek
            anchored = true;
            nextOut = number + 1;
            if (number > n)
                return Outcome::Overshot;
            if (number == n)
                return Outcome::Frame;
            continue;
        }
        if (rc == 0)
        {
            if (!anchored)
            {
                const int64_t trigger = flushSent ? sent + 1 : sent;
                const int64_t delay = own ? int64_t(codec->has_b_frames) : outputDelay;
                nextOut = std::max(seekKey, trigger - delay);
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
            return Fail(rc, "avcodec_receive_frame"), Outcome::Failed;
        if (rc == AVERROR(EAGAIN))
        {
            const int fed = FeedPacket();
            if (fed == AVERROR_EOF)
            {
                warm = false;
                return Outcome::End;
            }
            if (fed < 0)
                return Outcome::Failed;
        }
    }
}

// Decodes from the start to the first frame, which tells how many packets
// the decoder holds back; the frame is kept as frame 0.
void VideoDecoder::Impl::MeasureDelay()
{
    if (!SeekTo(0))
        return;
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

// Frame n, sought from the key frame before it, or from an earlier one when
// that key frame is shown after n (n is then a leading frame of its group).
QImage VideoDecoder::Impl::Get(int64_t n)
{
    int64_t key = std::max<int64_t>(PrevKey(n), 0);
    // Numbered by timestamp, decoding starts one group earlier: the first
    // picture after a seek may come without its timestamp and is passed over.
    if (!sortedPts.empty() && key > 0)
        key = std::max<int64_t>(PrevKey(key - 1), 0);
    bool forward = warm && anchored && n >= nextOut && key <= nextOut;
    for (;;)
    {
        if (!forward && !SeekTo(key))
            return {};
        QImage image;
        const Outcome outcome = DecodeUntil(n, image);
        if (outcome == Outcome::Overshot && key > 0)
        {
            key = std::max<int64_t>(PrevKey(key - 1), 0);
            forward = false;
            continue;
        }
        if (outcome == Outcome::Failed)
            warm = false;
        return image;
    }
}

QImage VideoDecoder::Impl::Convert(const AVFrame *f)
{
    if (int64_t(f->width) * f->height > limits.maxPixels)
    {
        error = QStringLiteral("a frame of %1 x %2 pixels is beyond the limit")
                    .arg(f->width)
                    .arg(f->height);
        return {};
    }
    // Stepping through a film: the last picture's buffer is reused once the
    // caller has let go of it, which spares a large allocation per frame.
    QImage reuse;
    if (cached.isDetached())
    {
        reuse = std::move(cached);
        cached = QImage();
        cachedNumber = -1;
    }
    return converter.Convert(f, std::move(reuse), error);
}

VideoDecoder::VideoDecoder() : VideoDecoder(Limits()) {}

VideoDecoder::VideoDecoder(const Limits &limits) : d(std::make_unique<Impl>())
{
    d->limits = limits;
}

// The own index path's file and parameters are not held by handles: Reset lets them go.
VideoDecoder::~VideoDecoder()
{
    d->Reset();
}

bool VideoDecoder::Impl::OpenOwnIndex(const QString &file)
{
    if (!limits.ownAviIndex || !limits.formats.split(u',').contains(QLatin1String("avi")) ||
        !FFmpegCodecs())
        return false;
    const QByteArray name = FileNameBytes(file);
    ownFd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat info;
    if (ownFd < 0 || ::fstat(ownFd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    ::posix_fadvise(ownFd, 0, 0, POSIX_FADV_RANDOM);
    // A file that is a hole after its header ends where its data does.
    // Out of time, libavformat's open reports it as it does for every file.
    if (!ReadAviIndex(ownFd, DataEndOf(ownFd, int64_t(info.st_size)), avi) || Late())
        return false;
    const int64_t frames = int64_t(avi.chunks.size());
    // What libavformat would read through or refuse stays with it, so both
    // paths number and report the same.
    const char *decoderName = AviDecoderName(avi.compression);
    const AVCodec *decoder = decoderName ? Ff().avcodec_find_decoder_by_name(decoderName) : nullptr;
    if (!decoder || avi.length == 0 || frames < avi.length / 2 ||
        int64_t(avi.width) * avi.height > limits.maxPixels)
        return false;
    const AVCodecID id = decoder->id;
    ownParams = Ff().avcodec_parameters_alloc();
    if (!ownParams)
        return false;
    ownParams->codec_type = AVMEDIA_TYPE_VIDEO;
    ownParams->codec_id = id;
    ownParams->codec_tag = avi.compression;
    ownParams->width = avi.width;
    ownParams->height = avi.height;
    ownParams->bits_per_coded_sample = avi.bitCount;
    if (!avi.extradata.isEmpty())
    {
        const size_t n = size_t(avi.extradata.size());
        ownParams->extradata = static_cast<uint8_t *>(Ff().av_malloc(n + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!ownParams->extradata)
            return false;
        std::memcpy(ownParams->extradata, avi.extradata.constData(), n);
        std::memset(ownParams->extradata + n, 0, AV_INPUT_BUFFER_PADDING_SIZE);
        ownParams->extradata_size = int(n);
    }
    packet.reset(Ff().av_packet_alloc());
    if (!packet)
        return false;
    own = true;
    stream = avi.stream;
    width = avi.width;
    height = avi.height;
    timestamps.resize(size_t(frames));
    for (int64_t i = 0; i < frames; ++i)
    {
        timestamps[size_t(i)] = i;
        if (avi.chunks[size_t(i)].key)
            keyFrames.push_back(i);
    }
    frameCount = frames;
    statedCount = avi.length;
    if (!OpenCodec(ownParams, AVRational{int(avi.scale), int(avi.rate)}))
        return false;
    return true;
}

Status VideoDecoder::Impl::OpenWithLibav(const QString &file)
{
    Status status = input.Open(file, limits.formats, &deadline, true, skipOpenDml);
    if (status)
        status = FindStream();
    if (status)
    {
        packet.reset(Ff().av_packet_alloc());
        if (!packet)
            status = Status::Message(kCannotOpen, AvErrorText(AVERROR(ENOMEM), "av_packet_alloc"));
    }
    if (status)
    {
        ReadIndex();
        status = OpenCodec(Parameters(), Format()->streams[stream]->time_base);
    }
    return status;
}

// The index does not describe the file: libavformat reads it instead.
Status VideoDecoder::Impl::FallBackToLibav()
{
    const QString file = path;
    const bool skip = avi.openDml;
    Reset();
    skipOpenDml = skip;
    StartClock();
    const Status status = OpenWithLibav(file);
    if (!status)
    {
        Reset();
        error = status.error;
        return status;
    }
    path = file;
    MeasureDelay(); // libavformat's packets after a seek are placed by it
    return status;
}

Status VideoDecoder::Open(const QString &path)
{
    Close();
    d->StartClock();
    Status status = Status::Ok();
    if (!d->OpenOwnIndex(path))
    {
        const bool skip = d->avi.openDmlDamaged;
        d->Reset();
        d->skipOpenDml = skip;
        status = d->OpenWithLibav(path);
    }
    if (!status)
    {
        d->Reset();
        d->error = status.error;
        return status;
    }
    d->path = path;
    if (d->own)
        return status;
    d->MeasureDelay();
    return status;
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
    if ((!d->own && !d->Format()) || d->stream < 0)
        return {};
    return QString::fromLatin1(Ff().avcodec_get_name(d->Parameters()->codec_id));
}

QImage VideoDecoder::Frame(int64_t n)
{
    if (!IsOpen() || n < 0 || (d->frameCount > 0 && n >= d->frameCount))
        return {};
    if (n == d->cachedNumber)
        return d->cached;
    d->StartClock();
    QImage image = d->Get(n);
    if (image.isNull() && d->own && d->damaged)
    {
        if (!d->FallBackToLibav())
            return {};
        if (n == d->cachedNumber)
            return d->cached;
        if (d->frameCount > 0 && n >= d->frameCount)
            return {};
        d->StartClock();
        image = d->Get(n);
    }
    if (image.isNull())
        return {};
    d->cachedNumber = n;
    d->cached = image;
    return image;
}

QString VideoDecoder::LastError() const
{
    return d->error;
}

bool VideoDecoder::ReadsOwnAviIndex() const
{
    return d->own;
}
