#include "platform/VideoDecoder.h"

#include "platform/FFmpegHandles.h"
#include "platform/MediaInput.h"
#include "platform/FileName.h"
#include "platform/RgbConverter.h"
#include "platform/VideoDecoderAvi.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace
{
using Clock = std::chrono::steady_clock;

// a / b rounded to the nearest whole number, halves away from zero; b > 0.
// Kept within 64 bits, whatever a damaged header's numbers give.
int64_t RoundDiv(__int128 a, __int128 b)
{
    const __int128 q = a >= 0 ? (2 * a + b) / (2 * b) : -((-2 * a + b) / (2 * b));
    return q > INT64_MAX ? INT64_MAX : q < INT64_MIN ? INT64_MIN : int64_t(q);
}

int64_t PacketTime(const AVPacket *p)
{
    return p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
}

// The last bytes of a film read at open for its last frame's time.
constexpr int64_t kTailBytes = 256 << 10;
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
    // Numbered by time (containers that index no frame by frame): frame n is
    // shown at firstPts + n frame durations, and a decoded frame takes the
    // number its presentation time rounds to.
    bool timed = false;
    bool keysListed = false; // keyFrames holds them all (Matroska's cues)
    AVRational timeBase{0, 1};
    AVRational rate{0, 1}; // frames per second
    int64_t startTs = 0;   // the stream's start, where a seek to the start goes
    int64_t firstPts = 0;  // frame 0's presentation time
    // After a seek, packets are passed over up to a key frame, whose time this is.
    bool gated = false;
    int64_t gatePts = AV_NOPTS_VALUE;
    // Where the first packet lies. MPEG streams seek to their start by it:
    // their search by time can land a group or more late there.
    int64_t startPos = -1;
    bool readingStart = false;
    // Key frames looked up around a position: the last at or before it and
    // the first at or after it (-1: none), by position.
    std::map<int64_t, std::pair<int64_t, int64_t>> keysAround;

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
        Missing,  // frames before and after the one wanted came, but not it (damaged)
        End,      // the stream ended before the frame wanted
        Failed,   // a call failed or the deadline passed; `error` says which
    };
    Outcome DecodeUntil(int64_t n, QImage &image);
    // What a receive that gave no frame means to a decoding loop: the outcome
    // to stop with, or none to receive again (a packet was fed, or a damaged
    // one dropped).
    std::optional<Outcome> WithoutFrame(int rc);
    // A packet the decoder refused, or a picture it could not make, takes a
    // number all the same, so that the frames after it keep theirs.
    void LoseFrame()
    {
        if (anchored)
            ++nextOut;
    }
    void MeasureDelay();
    QImage Get(int64_t n);
    int64_t PrevKey(int64_t position) const
    {
        const auto at = std::upper_bound(keyFrames.begin(), keyFrames.end(), position);
        return at == keyFrames.begin() ? -1 : *(at - 1);
    }
    QImage Convert(const AVFrame *f);
    // Frame n as delivered: a null image, with the reason, when the decoder
    // reports the picture damaged.
    QImage Deliver(const AVFrame *f, int64_t n);

    bool NumbersByTime() const;
    int64_t NumberOf(int64_t pts) const
    {
        return RoundDiv((__int128(pts) - firstPts) * timeBase.num * rate.num,
                        __int128(timeBase.den) * rate.den);
    }
    int64_t TimeOf(int64_t n) const
    {
        const __int128 t = __int128(firstPts) + RoundDiv(__int128(n) * rate.den * timeBase.den,
                                                         __int128(rate.num) * timeBase.num);
        return t > INT64_MAX ? INT64_MAX : t < INT64_MIN ? INT64_MIN : int64_t(t);
    }
    int64_t TicksPerSecond() const
    {
        return std::max<int64_t>(RoundDiv(timeBase.den, timeBase.num), 1);
    }
    void TimedStart();
    int64_t DerivedCount() const;
    int64_t LastTimeInTail(int64_t fromTs, bool byBytes, bool whole);
    int64_t FlvTailTag();
    bool SeekTime(int64_t ts);
    int TimedTakePacket();
    Outcome TimedDecodeUntil(int64_t n, QImage &image, bool first);
    QImage TimedGet(int64_t n);
    std::pair<int64_t, int64_t> KeysAround(int64_t p);
    int64_t NextKey(int64_t position);
    int64_t PrevKeyAt(int64_t position);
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
    timed = keysListed = gated = false;
    timeBase = AVRational{0, 1};
    rate = AVRational{0, 1};
    startTs = firstPts = 0;
    gatePts = AV_NOPTS_VALUE;
    startPos = -1;
    keysAround.clear();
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
    if (timed)
        return TimedTakePacket();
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
    if (rc == AVERROR_INVALIDDATA)
        LoseFrame();
    return 0;
}

std::optional<VideoDecoder::Impl::Outcome> VideoDecoder::Impl::WithoutFrame(int rc)
{
    if (rc == AVERROR_EOF)
    {
        warm = false; // drained; the next request seeks and flushes
        return Outcome::End;
    }
    if (rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA)
        return Fail(rc, "avcodec_receive_frame"), Outcome::Failed;
    if (rc == AVERROR_INVALIDDATA)
        LoseFrame();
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
    return std::nullopt;
}

VideoDecoder::Impl::Outcome VideoDecoder::Impl::DecodeUntil(int64_t n, QImage &image)
{
    // A frame before n came: one past n then means n itself was lost, and
    // seeking further back would only meet the same gap again.
    bool before = false;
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
                image = Deliver(frame.get(), n);
            Ff().av_frame_unref(frame.get());
            if (!known)
                continue; // a stray picture of the parser after a seek
            anchored = true;
            nextOut = number + 1;
            if (number > n)
                return before ? Outcome::Missing : Outcome::Overshot;
            if (number == n)
                return Outcome::Frame;
            before = true;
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
                return before ? Outcome::Missing : Outcome::Overshot;
            }
            const int64_t number = nextOut++;
            if (number == n)
                image = Deliver(frame.get(), n);
            Ff().av_frame_unref(frame.get());
            if (number == n)
                return Outcome::Frame;
            before = true;
            continue;
        }
        if (const std::optional<Outcome> stop = WithoutFrame(rc))
            return *stop;
    }
}

// Decodes from the start to the first frame, which tells how many packets
// the decoder holds back; the frame is kept as frame 0.
void VideoDecoder::Impl::MeasureDelay()
{
    if (timed)
        return TimedStart();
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
    if (!first.isNull())
    {
        cachedNumber = 0;
        cached = first;
    }
}

// Frame n, sought from the key frame before it, or from an earlier one when
// that key frame is shown after n (n is then a leading frame of its group).
QImage VideoDecoder::Impl::Get(int64_t n)
{
    if (timed)
        return TimedGet(n);
    int64_t key = std::max<int64_t>(PrevKey(n), 0);
    // Numbered by timestamp, decoding starts one group earlier: the first
    // picture after a seek may come without its timestamp and is passed over.
    if (!sortedPts.empty() && key > 0)
        key = std::max<int64_t>(PrevKey(key - 1), 0);
    bool forward = warm && anchored && n >= nextOut && key <= nextOut;
    // Each retry reaches twice as far back: where every frame is a key frame,
    // a damaged stretch would otherwise be decoded once per frame in it.
    int64_t back = 1;
    for (;;)
    {
        if (!forward && !SeekTo(key))
            return {};
        QImage image;
        const Outcome outcome = DecodeUntil(n, image);
        if (outcome == Outcome::Overshot && key > 0)
        {
            key = std::max<int64_t>(PrevKey(std::max<int64_t>(key - back, 0)), 0);
            back *= 2;
            forward = false;
            continue;
        }
        if (outcome == Outcome::Failed)
            warm = false;
        if (outcome == Outcome::Missing)
        {
            // The frame past the gap was taken from the decoder unnumbered:
            // the next request starts afresh from its key frame.
            warm = false;
            error = QStringLiteral("frame %1 is damaged").arg(n);
        }
        return image;
    }
}

QImage VideoDecoder::Impl::Deliver(const AVFrame *f, int64_t n)
{
    // Errors the decoder concealed (a cut or garbled chunk) leave a picture
    // made partly of guesses: not the film's frame, so not one to show or keep.
    if (f->decode_error_flags != 0 || (f->flags & AV_FRAME_FLAG_CORRUPT))
    {
        error = QStringLiteral("frame %1 is damaged (decode error flags %2)")
                    .arg(n)
                    .arg(f->decode_error_flags);
        return {};
    }
    return Convert(f);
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

// Matroska, MPEG program and transport streams, Ogg, ASF and FLV index no
// frame by frame (or nothing at all): counting their frames means reading
// the whole film, which on a slow disc outlasts the deadline.
bool VideoDecoder::Impl::NumbersByTime() const
{
    const AVStream *st = Format()->streams[stream];
    const char *name = Format()->iformat->name;
    static const char *const kTimed[] = {"matroska,webm", "mpeg", "mpegts", "ogg", "asf", "flv"};
    const bool container = std::any_of(std::begin(kTimed), std::end(kTimed),
                                       [&](const char *t) { return std::strcmp(name, t) == 0; });
    const AVRational r = st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0
                             ? st->avg_frame_rate
                             : st->r_frame_rate;
    return container && r.num > 0 && r.den > 0 && st->time_base.num > 0 && st->time_base.den > 0;
}

// The length times the rate, as the technical data state the count.
int64_t VideoDecoder::Impl::DerivedCount() const
{
    const AVStream *st = Format()->streams[stream];
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        return RoundDiv(__int128(st->duration) * timeBase.num * rate.num,
                        __int128(timeBase.den) * rate.den);
    const int64_t length = Format()->duration;
    if (length == AV_NOPTS_VALUE || length <= 0)
        return 0;
    return RoundDiv(__int128(length) * rate.num, __int128(AV_TIME_BASE) * rate.den);
}

// The latest presentation time among the video packets of the file's tail:
// read from `fromTs` when that is known (the last key frame of the
// container's index), else from the last stretch of bytes, taken larger
// until it holds a video packet. Matroska and FLV cannot be read from a
// byte in the middle of a block: without an index, the whole file is read
// when `whole` says so, else nothing is.
int64_t VideoDecoder::Impl::LastTimeInTail(int64_t fromTs, bool byBytes, bool whole)
{
    int64_t last = AV_NOPTS_VALUE;
    const int64_t end = input.DataEnd();
    const int64_t tag = fromTs == AV_NOPTS_VALUE && std::strcmp(Format()->iformat->name, "flv") == 0
                            ? FlvTailTag()
                            : -1;
    for (int64_t back = kTailBytes;; back *= 4)
    {
        const int64_t from = std::max<int64_t>(end - back, 0);
        int rc = 0;
        if (fromTs != AV_NOPTS_VALUE)
            rc = Ff().av_seek_frame(Format(), stream, fromTs, AVSEEK_FLAG_BACKWARD);
        else if (tag > 0)
        {
            rc = Ff().av_seek_frame(Format(), -1, tag, AVSEEK_FLAG_BYTE);
            back = end; // once
        }
        else if (from == 0 || !byBytes)
        {
            if (from > 0 && !whole)
                break;
            rc = SeekTime(startTs) ? 0 : -1;
            back = end; // once
        }
        else
            rc = Ff().av_seek_frame(Format(), -1, from, AVSEEK_FLAG_BYTE);
        if (rc < 0)
            break;
        for (;;)
        {
            const int read = Late() ? AVERROR_EXIT : Ff().av_read_frame(Format(), packet.get());
            if (read < 0)
                break;
            const int64_t t = PacketTime(packet.get());
            if (packet->stream_index == stream && t != AV_NOPTS_VALUE &&
                (last == AV_NOPTS_VALUE || t > last))
                last = t;
            Ff().av_packet_unref(packet.get());
        }
        if (last != AV_NOPTS_VALUE || from == 0 || back >= end || fromTs != AV_NOPTS_VALUE ||
            Late())
            break;
    }
    warm = false;
    return last;
}

// Where a tag a little before the last video tag of an FLV file begins, found
// by walking back over the tags from the end (each ends with its own size):
// the demuxer can start reading there. -1 when the sizes do not lead to one.
int64_t VideoDecoder::Impl::FlvTailTag()
{
    constexpr int kMostTags = 4096;
    // Pictures shown later than the last one sent lie a few tags before it.
    constexpr int kTagsBefore = 32;
    int64_t pos = input.DataEnd();
    int videoAt = -1;
    for (int i = 0; i < kMostTags && (videoAt < 0 || i < videoAt + kTagsBefore); ++i)
    {
        uint8_t size[4];
        if (pos < 9 + 4 + 11 || input.ReadAt(pos - 4, size, 4) != 4)
            return videoAt >= 0 ? pos : -1;
        const int64_t length = int64_t(size[0]) << 24 | size[1] << 16 | size[2] << 8 | size[3];
        const int64_t start = pos - 4 - length;
        uint8_t head[11];
        if (length < 11 || start < 9 + 4 || input.ReadAt(start, head, 11) != 11 ||
            (int64_t(head[1]) << 16 | head[2] << 8 | head[3]) != length - 11)
            return videoAt >= 0 ? pos : -1;
        if ((head[0] & 0x1f) == 9 && videoAt < 0)
            videoAt = i;
        pos = start;
    }
    return videoAt >= 0 ? pos : -1;
}

// Opening by time: the first frame shown is frame 0, the count is the last
// packet's number plus one, and Matroska's cues, read on the first seek,
// list the key frames.
void VideoDecoder::Impl::TimedStart()
{
    AVStream *st = Format()->streams[stream];
    timeBase = st->time_base;
    rate = st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0 ? st->avg_frame_rate
                                                                    : st->r_frame_rate;
    startTs = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    firstPts = startTs;
    statedCount = std::max<int64_t>(st->nb_frames, 0);
    // From where the probe left the demuxer, the start, as FFmpeg's tools
    // read it: a seek back to the start loses the key flag of the first
    // picture in MPEG streams.
    Ff().avcodec_flush_buffers(codec.get());
    warm = true;
    anchored = flushSent = gated = false;
    gatePts = AV_NOPTS_VALUE;
    {
        QImage first;
        packetBudget = kMeasureBudget;
        readingStart = true;
        if (TimedDecodeUntil(0, first, true) == Outcome::Frame && !first.isNull())
        {
            cachedNumber = 0;
            cached = first;
        }
        readingStart = false;
        packetBudget = -1;
    }
    std::vector<int64_t> listed;
    int64_t lastCue = AV_NOPTS_VALUE;
    const char *name = Format()->iformat->name;
    const bool matroska = std::strcmp(name, "matroska,webm") == 0;
    const bool flv = std::strcmp(name, "flv") == 0;
    // The first seek reads Matroska's cues; FLV's key frame list is read
    // with the header.
    if ((matroska && Ff().av_seek_frame(Format(), stream, startTs, AVSEEK_FLAG_BACKWARD) >= 0) ||
        flv)
    {
        const int entries = Ff().avformat_index_get_entries_count(st);
        for (int i = 0; i < entries; ++i)
        {
            const AVIndexEntry *e = Ff().avformat_index_get_entry(st, i);
            if (e && (e->flags & AVINDEX_KEYFRAME))
            {
                listed.push_back(std::max<int64_t>(NumberOf(e->timestamp), 0));
                lastCue = std::max(lastCue, e->timestamp);
            }
        }
        std::sort(listed.begin(), listed.end());
        listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
        // Without cues the demuxer knows only where reading began.
        if (listed.size() < 2)
            lastCue = AV_NOPTS_VALUE;
    }
    const int64_t derived = DerivedCount();
    const int64_t last = LastTimeInTail(lastCue, !matroska && !flv, derived <= 0);
    int64_t count = last != AV_NOPTS_VALUE ? NumberOf(last) + 1 : 0;
    // A damaged tail's time is not the film's: the stated length bounds it.
    if (count <= 0 || (derived > 0 && count > 2 * derived + RoundDiv(rate.num, rate.den)))
        count = derived;
    frameCount = std::max<int64_t>(count, 0);
    keysListed = matroska && listed.size() >= 2 && listed.back() >= frameCount / 2;
    if (keysListed)
    {
        listed.erase(
            std::lower_bound(listed.begin(), listed.end(), std::max<int64_t>(frameCount, 1)),
            listed.end());
        keyFrames = std::move(listed);
    }
    StartClock();
}

bool VideoDecoder::Impl::SeekTime(int64_t ts)
{
    int rc;
    const char *name = Format()->iformat->name;
    const bool mpeg = std::strcmp(name, "mpeg") == 0 || std::strcmp(name, "mpegts") == 0;
    if (ts <= startTs && mpeg && startPos >= 0)
        rc = Ff().av_seek_frame(Format(), -1, startPos, AVSEEK_FLAG_BYTE);
    else if (ts <= startTs)
    {
        rc = Ff().av_seek_frame(Format(), stream, startTs, AVSEEK_FLAG_BACKWARD);
        if (rc < 0)
            rc = Ff().av_seek_frame(Format(), stream, startTs, 0);
    }
    else
        rc = Ff().av_seek_frame(Format(), stream, ts, AVSEEK_FLAG_BACKWARD);
    if (rc < 0)
    {
        warm = false;
        return Fail(rc, "av_seek_frame");
    }
    Ff().avcodec_flush_buffers(codec.get());
    warm = true;
    anchored = false;
    flushSent = false;
    // From the start every picture has what it refers to.
    gated = ts > startTs;
    gatePts = AV_NOPTS_VALUE;
    return true;
}

int VideoDecoder::Impl::TimedTakePacket()
{
    for (;;)
    {
        if (Late())
            return AVERROR_EXIT;
        const int rc = Ff().av_read_frame(Format(), packet.get());
        if (rc == AVERROR_EXIT)
            return rc;
        if (rc < 0)
            return AVERROR_EOF;
        if (readingStart && packet->pos >= 0 && (startPos < 0 || packet->pos < startPos))
            startPos = packet->pos;
        // Pictures before the first key frame after a seek lack their references.
        if (packet->stream_index != stream || (gated && !(packet->flags & AV_PKT_FLAG_KEY)))
        {
            Ff().av_packet_unref(packet.get());
            continue;
        }
        if (gated)
        {
            gated = false;
            gatePts = PacketTime(packet.get());
        }
        return 0;
    }
}

// Decodes on to the frame whose time rounds to n. With `first` the first
// frame shown is frame 0 and sets the numbering.
VideoDecoder::Impl::Outcome VideoDecoder::Impl::TimedDecodeUntil(int64_t n, QImage &image,
                                                                 bool first)
{
    // A frame of a later time with none of an earlier one after the seek
    // means n lies before the key frame decoding began at.
    bool below = anchored && nextOut <= n;
    for (;;)
    {
        if (Late())
            return Fail(AVERROR_EXIT, "deadline"), Outcome::Failed;
        if (!first && !anchored && !gated && gatePts != AV_NOPTS_VALUE && NumberOf(gatePts) > n)
            return Outcome::Overshot;
        const int rc = Ff().avcodec_receive_frame(codec.get(), frame.get());
        if (rc == 0)
        {
            const int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE
                                    ? frame->best_effort_timestamp
                                    : frame->pts;
            // A frame of no time, or one shown before the key frame decoding
            // began at (a leading frame of an open group, its references lost).
            if (pts == AV_NOPTS_VALUE || (gatePts != AV_NOPTS_VALUE && pts < gatePts))
            {
                Ff().av_frame_unref(frame.get());
                continue;
            }
            if (first)
                firstPts = pts;
            const int64_t number = NumberOf(pts);
            anchored = true;
            nextOut = number + 1;
            if (number < n)
            {
                below = true;
                Ff().av_frame_unref(frame.get());
                continue;
            }
            // Past n from before it: the film has no frame at n's time (a
            // dropped one), and the one shown next stands for it.
            const bool startedBefore = gatePts != AV_NOPTS_VALUE && NumberOf(gatePts) <= n;
            if (number == n || below || startedBefore)
            {
                image = Deliver(frame.get(), n);
                Ff().av_frame_unref(frame.get());
                return Outcome::Frame;
            }
            Ff().av_frame_unref(frame.get());
            return Outcome::Overshot;
        }
        if (const std::optional<Outcome> stop = WithoutFrame(rc))
            return *stop;
    }
}

// Frame n, from the key frame the demuxer's seek to n's time lands on; when
// that key frame is shown after n, from a second earlier, then two, four...
QImage VideoDecoder::Impl::TimedGet(int64_t n)
{
    const int64_t target = TimeOf(n);
    // Close ahead the decoder goes on rather than seeking.
    const int64_t ahead = keysListed ? 0 : std::max<int64_t>(RoundDiv(rate.num, rate.den), 1);
    bool forward = warm && anchored && n >= nextOut &&
                   (keysListed ? PrevKey(n) <= nextOut : n - nextOut <= ahead);
    int64_t back = 0;
    for (;;)
    {
        const int64_t from = target - std::min(back, target - INT64_MIN / 2);
        if (!forward && !SeekTime(from))
            return {};
        QImage image;
        const Outcome outcome = TimedDecodeUntil(n, image, false);
        // No key frame after where the seek landed: it landed past the last one.
        const bool late =
            outcome == Outcome::Overshot || (outcome == Outcome::End && gatePts == AV_NOPTS_VALUE);
        if (late && !forward && from > startTs)
        {
            back = back == 0 ? TicksPerSecond() : back * 2;
            continue;
        }
        if (outcome == Outcome::Overshot && forward)
        {
            forward = false;
            continue;
        }
        if (outcome == Outcome::Failed)
            warm = false;
        if (outcome == Outcome::Missing)
        {
            // The frame past the gap was taken from the decoder unnumbered:
            // the next request starts afresh from its key frame.
            warm = false;
            error = QStringLiteral("frame %1 is damaged").arg(n);
        }
        return image;
    }
}

// The key frames about `p`, from its packets: the demuxer's seek to p's time
// lands at a key frame at or before it (by the container's index where it
// has one, ASF's and FLV's included), and packets are read on to the first
// key frame at or after p. A seek that lands late goes a second earlier,
// then two, four...
std::pair<int64_t, int64_t> VideoDecoder::Impl::KeysAround(int64_t p)
{
    const auto known = keysAround.find(p);
    if (known != keysAround.end())
        return known->second;
    StartClock();
    const int64_t target = TimeOf(p);
    int64_t prev = -1;
    int64_t next = -1;
    bool complete = false;
    for (int64_t back = 0;;)
    {
        const int64_t from = target - std::min(back, target - INT64_MIN / 2);
        if (!SeekTime(from))
            break;
        // Read from the start, the first picture is frame 0 and a key frame,
        // flagged or not.
        bool atStart = !gated;
        gated = false;
        // A key frame is numbered as FFmpeg's tools list packets: by the
        // packets before it, which with an open group puts it before the
        // pictures shown ahead of it (sent after it, of an earlier time).
        int64_t keyTime = AV_NOPTS_VALUE;
        int64_t leading = 0;
        bool done = false;
        const auto take = [&](int64_t k) {
            if (k <= p)
                prev = std::max(prev, k);
            if (k >= p)
            {
                next = k;
                done = true;
            }
        };
        const auto settle = [&] {
            if (keyTime != AV_NOPTS_VALUE)
                take(std::max<int64_t>(NumberOf(keyTime) - leading, 0));
            keyTime = AV_NOPTS_VALUE;
            leading = 0;
        };
        int rc = 0;
        while (!done &&
               (rc = Late() ? AVERROR_EXIT : Ff().av_read_frame(Format(), packet.get())) >= 0)
        {
            const int64_t t = PacketTime(packet.get());
            const bool video = packet->stream_index == stream;
            const bool flagged = (packet->flags & AV_PKT_FLAG_KEY) && t != AV_NOPTS_VALUE;
            Ff().av_packet_unref(packet.get());
            if (!video)
                continue;
            if (keyTime != AV_NOPTS_VALUE && !flagged && t != AV_NOPTS_VALUE && t < keyTime)
            {
                ++leading;
                continue;
            }
            settle();
            if (done)
                break;
            if (atStart)
                take(0);
            else if (flagged)
                keyTime = t;
            atStart = false;
        }
        if (!done && rc != AVERROR_EXIT)
            settle();
        if (rc == AVERROR_EXIT)
            break;
        complete = true;
        if (prev >= 0 || from <= startTs)
            break;
        back = back == 0 ? TicksPerSecond() : back * 2;
    }
    warm = false;
    if (next >= frameCount)
        next = -1;
    const std::pair<int64_t, int64_t> keys{prev >= 0 ? std::max<int64_t>(prev, 0) : -1, next};
    // Out of time the answer is not kept: it may be wrong.
    if (complete)
    {
        if (keysAround.size() >= 4096)
            keysAround.clear();
        keysAround.emplace(p, keys);
    }
    return keys;
}

int64_t VideoDecoder::Impl::NextKey(int64_t position)
{
    if (position >= frameCount)
        return -1;
    return KeysAround(std::max<int64_t>(position, 0)).second;
}

int64_t VideoDecoder::Impl::PrevKeyAt(int64_t position)
{
    if (position < 0 || frameCount <= 0)
        return -1;
    return KeysAround(std::min(position, frameCount - 1)).first;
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
        timed = NumbersByTime();
        if (!timed)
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

int64_t VideoDecoder::NextKeyFrame(int64_t position) const
{
    if (d->timed && !d->keysListed)
        return IsOpen() ? d->NextKey(position) : -1;
    const auto &keys = d->keyFrames;
    const auto at = std::lower_bound(keys.begin(), keys.end(), position);
    return at == keys.end() ? -1 : *at;
}

int64_t VideoDecoder::PrevKeyFrame(int64_t position) const
{
    if (d->timed && !d->keysListed)
        return IsOpen() ? d->PrevKeyAt(position) : -1;
    return d->PrevKey(position);
}

QString VideoDecoder::CodecName() const
{
    if ((!d->own && !d->Format()) || d->stream < 0)
        return {};
    return QString::fromLatin1(Ff().avcodec_get_name(d->Parameters()->codec_id));
}

double VideoDecoder::SampleAspect() const
{
    if (!IsOpen())
        return 1.0;
    // The decoder learns it from the bitstream (MPEG-4 in AVI states it
    // nowhere else); the container's word comes next.
    AVRational r = d->codec->sample_aspect_ratio;
    if (r.num <= 0 || r.den <= 0)
        r = d->Parameters()->sample_aspect_ratio;
    if ((r.num <= 0 || r.den <= 0) && !d->own && d->Format())
        r = d->Format()->streams[d->stream]->sample_aspect_ratio;
    return r.num > 0 && r.den > 0 ? double(r.num) / double(r.den) : 1.0;
}

namespace
{
Status NoFrame(int64_t n)
{
    return Status::Message(VideoDecoder::kCannotDecode,
                           n < 0 ? QStringLiteral("frames are numbered from 0")
                                 : QStringLiteral("beyond the last frame"));
}
} // namespace

Status VideoDecoder::Frame(int64_t n, QImage &out)
{
    out = QImage();
    if (!IsOpen())
        return Status::Message(kCannotDecode, QStringLiteral("no video is open"));
    if (n < 0 || (d->frameCount > 0 && n >= d->frameCount))
        return NoFrame(n);
    if (n == d->cachedNumber)
    {
        out = d->cached;
        return Status::Ok();
    }
    d->StartClock();
    d->error.clear(); // the reason given is this request's, not an earlier one's
    QImage image = d->Get(n);
    if (image.isNull() && d->own && d->damaged)
    {
        const Status reopened = d->FallBackToLibav();
        if (!reopened)
            return reopened;
        if (n == d->cachedNumber)
        {
            out = d->cached;
            return Status::Ok();
        }
        if (d->frameCount > 0 && n >= d->frameCount)
            return NoFrame(n);
        d->StartClock();
        d->error.clear();
        image = d->Get(n);
    }
    if (image.isNull())
        return Status::Message(kCannotDecode,
                               d->error.isEmpty()
                                   ? QStringLiteral("the stream ends before frame %1").arg(n)
                                   : d->error);
    d->cachedNumber = n;
    d->cached = image;
    out = image;
    return Status::Ok();
}

bool VideoDecoder::ReadsOwnAviIndex() const
{
    return d->own;
}

bool VideoDecoder::NumbersFramesByTime() const
{
    return d->timed;
}

int64_t VideoDecoder::BytesRead() const
{
    return d->own ? 0 : d->input.BytesRead();
}
