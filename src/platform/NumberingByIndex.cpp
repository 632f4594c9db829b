#include "platform/FrameNumbering.h"

#include "platform/MediaInput.h"
#include "platform/VideoDecoderAvi.h"

AVFormatContext *FrameNumbering::Format() const
{
    return input.Format();
}

int64_t FrameNumbering::NextKeyFrame(int64_t position)
{
    const auto at = std::lower_bound(keyFrames.begin(), keyFrames.end(), position);
    return at == keyFrames.end() ? -1 : *at;
}

int64_t FrameNumbering::PrevKeyFrame(int64_t position)
{
    return PrevKey(position);
}

NumberingByIndex::NumberingByIndex(DecodeLoop &loop, MediaInput &input, int stream,
                                   const AviIndexedVideo *avi, int fd)
    : FrameNumbering(loop, input, stream), avi(avi), fd(fd)
{
    if (!avi)
        return;
    // Packets are taken by their place in the index: no timestamps to look up.
    const int64_t frames = int64_t(avi->chunks.size());
    for (int64_t i = 0; i < frames; ++i)
    {
        if (avi->chunks[size_t(i)].key)
            keyFrames.push_back(i);
    }
    frameCount = frames;
    statedCount = avi->length;
    if (avi->pts.size() != size_t(frames) || avi->ranks.size() != size_t(frames))
        return;
    // Frames are numbered by presentation time; the times are all different.
    byShownTime = true;
    sortedPts.resize(size_t(frames));
    for (int64_t i = 0; i < frames; ++i)
        sortedPts[size_t(avi->ranks[size_t(i)])] = avi->pts[size_t(i)];
}

namespace
{
// True when the H.264 sample of length-prefixed NAL units holds a picture no
// other picture refers to (nal_ref_idc 0): leaving it out changes no other
// frame.
bool IsDisposableH264(const uint8_t *data, int64_t size, int lengthSize)
{
    for (int64_t at = 0; at + lengthSize < size;)
    {
        int64_t length = 0;
        for (int i = 0; i < lengthSize; ++i)
            length = length << 8 | data[at + i];
        at += lengthSize;
        if (length <= 0 || length > size - at)
            return false;
        const int type = data[at] & 0x1F;
        if (type == 1)
            return (data[at] & 0x60) == 0; // a slice of a picture that is no IDR
        if (type == 5)
            return false;
        at += length;
    }
    return false;
}
} // namespace

void NumberingByIndex::ReadIndex(bool readThrough)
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
    if (timestamps.empty() || timestamps.back() + 1 < stated / 2 || stated == 0 || readThrough)
        ScanPackets();
    frameCount = timestamps.empty() ? stated : int64_t(timestamps.size());
    statedCount = stated;
}

void NumberingByIndex::ScanPackets()
{
    timestamps.clear();
    keyFrames.clear();
    byPts.clear();
    AVPacket *packet = loop.packet.get();
    // Out of time, the frames found so far are the film; the rest gets a fresh clock.
    for (;;)
    {
        const int rc = loop.Late() ? AVERROR_EXIT : Ff().av_read_frame(Format(), packet);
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
        Ff().av_packet_unref(packet);
    }
    // Numbering by timestamp only when every frame has its own one.
    if (byPts.size() == timestamps.size())
    {
        sortedPts.reserve(byPts.size());
        for (const auto &entry : byPts)
            sortedPts.push_back(entry.first);
        std::sort(sortedPts.begin(), sortedPts.end());
    }
    loop.StartClock();
}

bool NumberingByIndex::SeekTo(int64_t to)
{
    int64_t ts = AV_NOPTS_VALUE;
    if (avi)
    {
        // Every chunk's place is known: the next packet read is the key frame's.
        if (to < 0 || size_t(to) >= avi->chunks.size())
            to = 0;
    }
    else
    {
        AVStream *st = Format()->streams[stream];
        if (to >= 0 && size_t(to) < timestamps.size())
            ts = timestamps[size_t(to)];
        else
        {
            to = 0; // no index: decode from the start
            ts = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
        }
        const int rc = Ff().av_seek_frame(Format(), stream, ts, AVSEEK_FLAG_BACKWARD);
        if (rc < 0)
        {
            loop.warm = false;
            return loop.Fail(rc, "av_seek_frame");
        }
        if (timestamps.empty())
            ts = AV_NOPTS_VALUE;
    }
    loop.Flush();
    sent = to - 1;
    seekKey = to;
    seekTs = ts;
    return true;
}

int NumberingByIndex::TakeOwnPacket()
{
    AVPacket *packet = loop.packet.get();
    for (;;)
    {
        if (loop.Late())
            return AVERROR_EXIT;
        const int64_t next = std::max<int64_t>(sent + 1, 0);
        if (size_t(next) >= avi->chunks.size())
            return AVERROR_EOF;
        const AviIndexedVideo::Chunk &chunk = avi->chunks[size_t(next)];
        const int rc = Ff().av_new_packet(packet, int(chunk.size));
        if (rc < 0)
            return rc;
        if (!ReadAviChunk(fd, *avi, chunk, packet->data))
        {
            Ff().av_packet_unref(packet);
            damaged = true;
            return AVERROR_INVALIDDATA;
        }
        sent = next;
        packet->stream_index = stream;
        packet->dts = packet->pts = next;
        if (byShownTime)
        {
            packet->pts = avi->pts[size_t(next)];
            packet->dts = AV_NOPTS_VALUE;
            if (avi->nalLengthSize > 0 && avi->ranks[size_t(next)] < wanted &&
                IsDisposableH264(packet->data, chunk.size, avi->nalLengthSize))
            {
                Ff().av_packet_unref(packet);
                continue;
            }
        }
        if (chunk.key)
            packet->flags |= AV_PKT_FLAG_KEY;
        return 0;
    }
}

int NumberingByIndex::TakePacket()
{
    if (avi)
        return TakeOwnPacket();
    AVPacket *packet = loop.packet.get();
    for (;;)
    {
        if (loop.Late())
            return AVERROR_EXIT;
        const int rc = Ff().av_read_frame(Format(), packet);
        if (rc == AVERROR_EXIT)
            return rc;
        if (rc < 0)
            return AVERROR_EOF; // end of file, or a damaged tail treated as one
        if (packet->stream_index != stream)
        {
            Ff().av_packet_unref(packet);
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
            Ff().av_packet_unref(packet);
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

// Through libavformat: decodes from the start to the first frame, which
// tells how many packets the decoder holds back; the frame is kept as frame 0.
void NumberingByIndex::Start()
{
    if (avi || !SeekTo(0))
        return;
    outputDelay = 0;
    loop.nextOut = 0;
    loop.anchored = true;
    QImage first;
    // A stream whose start does not decode is not read through for this.
    loop.packetBudget = DecodeLoop::kMeasureBudget;
    const Outcome outcome = loop.DecodeUntil(*this, 0, first);
    loop.packetBudget = -1;
    if (outcome != Outcome::Frame)
    {
        loop.warm = false;
        return;
    }
    outputDelay = std::max<int64_t>(loop.flushSent ? sent + 1 : sent, 0);
    if (!first.isNull())
        loop.Keep(0, first);
}

// Frame n is sought from the key frame before it, or from an earlier one when
// that key frame is shown after n (n is then a leading frame of its group).
bool NumberingByIndex::GoesOn(int64_t n)
{
    key = std::max<int64_t>(PrevKey(n), 0);
    // Numbered by timestamp, decoding starts one group earlier: the first
    // picture after a seek may come without its timestamp and is passed over.
    if (!sortedPts.empty() && key > 0 && !byShownTime)
        key = std::max<int64_t>(PrevKey(key - 1), 0);
    back = 1;
    return loop.warm && loop.anchored && n >= loop.nextOut && key <= loop.nextOut;
}

bool NumberingByIndex::Seek()
{
    return SeekTo(key);
}

bool NumberingByIndex::SeeksEarlier(Outcome outcome, bool)
{
    if (outcome != Outcome::Overshot || key <= 0)
        return false;
    // Each retry reaches twice as far back: where every frame is a key frame,
    // a damaged stretch would otherwise be decoded once per frame in it.
    key = std::max<int64_t>(PrevKey(std::max<int64_t>(key - back, 0)), 0);
    back *= 2;
    return true;
}

void NumberingByIndex::BeginRun(int64_t n)
{
    wanted = n;
    // A frame before n came: one past n then means n itself was lost, and
    // seeking further back would only meet the same gap again.
    before = false;
}

std::optional<FrameNumbering::Outcome> NumberingByIndex::Place(const AVFrame &f, int64_t n)
{
    int64_t number = 0;
    if (!sortedPts.empty())
    {
        const auto at = std::lower_bound(sortedPts.begin(), sortedPts.end(), f.pts);
        if (f.pts == AV_NOPTS_VALUE || at == sortedPts.end() || *at != f.pts)
            return std::nullopt; // a stray picture of the parser after a seek
        number = int64_t(at - sortedPts.begin());
        loop.anchored = true;
        loop.nextOut = number + 1;
    }
    else
    {
        if (!loop.anchored)
        {
            const int64_t trigger = loop.flushSent ? sent + 1 : sent;
            const int64_t delay = avi ? int64_t(loop.codec->has_b_frames) : outputDelay;
            loop.nextOut = std::max(seekKey, trigger - delay);
            loop.anchored = true;
        }
        if (loop.nextOut > n)
            return before ? Outcome::Missing : Outcome::Overshot;
        number = loop.nextOut++;
    }
    if (number > n)
        return before ? Outcome::Missing : Outcome::Overshot;
    if (number == n)
        return Outcome::Frame;
    before = true;
    return std::nullopt;
}
