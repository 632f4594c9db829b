#include "platform/FrameNumbering.h"

#include "platform/MediaInput.h"

#include <cstring>

namespace
{
int64_t PacketTime(const AVPacket *p)
{
    return p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
}

// The last bytes of a film read at open for its last frame's time.
constexpr int64_t kTailBytes = 256 << 10;
} // namespace

int64_t NumberingByTime::NumberOf(int64_t pts) const
{
    return RoundDiv((__int128(pts) - firstPts) * timeBase.num * rate.num,
                    __int128(timeBase.den) * rate.den);
}

int64_t NumberingByTime::TimeOf(int64_t n) const
{
    const __int128 t = __int128(firstPts) + RoundDiv(__int128(n) * rate.den * timeBase.den,
                                                     __int128(rate.num) * timeBase.num);
    return t > INT64_MAX ? INT64_MAX : t < INT64_MIN ? INT64_MIN : int64_t(t);
}

int64_t NumberingByTime::TicksPerSecond() const
{
    return std::max<int64_t>(RoundDiv(timeBase.den, timeBase.num), 1);
}

// Matroska, MPEG program and transport streams, Ogg, ASF and FLV index no
// frame by frame (or nothing at all): counting their frames means reading
// the whole film, which on a slow disc outlasts the deadline.
bool NumberingByTime::Fits(const AVFormatContext *format, int stream)
{
    const AVStream *st = format->streams[stream];
    const char *name = format->iformat->name;
    static const char *const kTimed[] = {"matroska,webm", "mpeg", "mpegts", "ogg", "asf", "flv"};
    const bool container = std::any_of(std::begin(kTimed), std::end(kTimed),
                                       [&](const char *t) { return std::strcmp(name, t) == 0; });
    const AVRational r = st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0
                             ? st->avg_frame_rate
                             : st->r_frame_rate;
    return container && r.num > 0 && r.den > 0 && st->time_base.num > 0 && st->time_base.den > 0;
}

// The length times the rate, as the technical data state the count.
int64_t NumberingByTime::DerivedCount() const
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
int64_t NumberingByTime::LastTimeInTail(int64_t fromTs, bool byBytes, bool whole)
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
            const int read =
                loop.Late() ? AVERROR_EXIT : Ff().av_read_frame(Format(), loop.packet.get());
            if (read < 0)
                break;
            const int64_t t = PacketTime(loop.packet.get());
            if (loop.packet->stream_index == stream && t != AV_NOPTS_VALUE &&
                (last == AV_NOPTS_VALUE || t > last))
                last = t;
            Ff().av_packet_unref(loop.packet.get());
        }
        if (last != AV_NOPTS_VALUE || from == 0 || back >= end || fromTs != AV_NOPTS_VALUE ||
            loop.Late())
            break;
    }
    loop.warm = false;
    return last;
}

// Where a tag a little before the last video tag of an FLV file begins, found
// by walking back over the tags from the end (each ends with its own size):
// the demuxer can start reading there. -1 when the sizes do not lead to one.
int64_t NumberingByTime::FlvTailTag()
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
void NumberingByTime::Start()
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
    loop.Flush();
    gated = false;
    gatePts = AV_NOPTS_VALUE;
    {
        QImage first;
        loop.packetBudget = DecodeLoop::kMeasureBudget;
        readingStart = true;
        if (loop.DecodeUntil(*this, 0, first) == Outcome::Frame && !first.isNull())
            loop.Keep(0, first);
        readingStart = false;
        loop.packetBudget = -1;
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
    loop.StartClock();
}

bool NumberingByTime::SeekTime(int64_t ts)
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
        loop.warm = false;
        return loop.Fail(rc, "av_seek_frame");
    }
    loop.Flush();
    // From the start every picture has what it refers to.
    gated = ts > startTs;
    gatePts = AV_NOPTS_VALUE;
    return true;
}

int NumberingByTime::TakePacket()
{
    AVPacket *packet = loop.packet.get();
    for (;;)
    {
        if (loop.Late())
            return AVERROR_EXIT;
        const int rc = Ff().av_read_frame(Format(), loop.packet.get());
        if (rc == AVERROR_EXIT)
            return rc;
        if (rc < 0)
            return AVERROR_EOF;
        if (readingStart && packet->pos >= 0 && (startPos < 0 || packet->pos < startPos))
            startPos = packet->pos;
        // Pictures before the first key frame after a seek lack their references.
        if (packet->stream_index != stream || (gated && !(packet->flags & AV_PKT_FLAG_KEY)))
        {
            Ff().av_packet_unref(loop.packet.get());
            continue;
        }
        if (gated)
        {
            gated = false;
            gatePts = PacketTime(loop.packet.get());
        }
        return 0;
    }
}

// Frame n, from the key frame the demuxer's seek to n's time lands on; when
// that key frame is shown after n, from a second earlier, then two, four...
bool NumberingByTime::GoesOn(int64_t n)
{
    target = TimeOf(n);
    back = 0;
    // Close ahead the decoder goes on rather than seeking.
    const int64_t ahead = keysListed ? 0 : std::max<int64_t>(RoundDiv(rate.num, rate.den), 1);
    return loop.warm && loop.anchored && n >= loop.nextOut &&
           (keysListed ? PrevKey(n) <= loop.nextOut : n - loop.nextOut <= ahead);
}

bool NumberingByTime::Seek()
{
    from = target - std::min(back, target - INT64_MIN / 2);
    return SeekTime(from);
}

bool NumberingByTime::SeeksEarlier(Outcome outcome, bool forward)
{
    // No key frame after where the seek landed: it landed past the last one.
    const bool late =
        outcome == Outcome::Overshot || (outcome == Outcome::End && gatePts == AV_NOPTS_VALUE);
    if (late && !forward && from > startTs)
    {
        back = back == 0 ? TicksPerSecond() : back * 2;
        return true;
    }
    return outcome == Outcome::Overshot && forward;
}

// Decoding on to the frame whose time rounds to n.
void NumberingByTime::BeginRun(int64_t n)
{
    // A frame of a later time with none of an earlier one after the seek
    // means n lies before the key frame decoding began at.
    below = loop.anchored && loop.nextOut <= n;
}

std::optional<FrameNumbering::Outcome> NumberingByTime::BeforeReceive(int64_t n)
{
    if (!readingStart && !loop.anchored && !gated && gatePts != AV_NOPTS_VALUE &&
        NumberOf(gatePts) > n)
        return Outcome::Overshot;
    return std::nullopt;
}

std::optional<FrameNumbering::Outcome> NumberingByTime::Place(const AVFrame &f, int64_t n)
{
    const int64_t pts = f.best_effort_timestamp != AV_NOPTS_VALUE ? f.best_effort_timestamp : f.pts;
    // A frame of no time, or one shown before the key frame decoding
    // began at (a leading frame of an open group, its references lost).
    if (pts == AV_NOPTS_VALUE || (gatePts != AV_NOPTS_VALUE && pts < gatePts))
        return std::nullopt;
    if (readingStart)
        firstPts = pts;
    const int64_t number = NumberOf(pts);
    loop.anchored = true;
    loop.nextOut = number + 1;
    if (number < n)
    {
        below = true;
        return std::nullopt;
    }
    // Past n from before it: the film has no frame at n's time (a
    // dropped one), and the one shown next stands for it.
    const bool startedBefore = gatePts != AV_NOPTS_VALUE && NumberOf(gatePts) <= n;
    if (number == n || below || startedBefore)
        return Outcome::Frame;
    return Outcome::Overshot;
}

// The key frames about `p`, from its packets: the demuxer's seek to p's time
// lands at a key frame at or before it (by the container's index where it
// has one, ASF's and FLV's included), and packets are read on to the first
// key frame at or after p. A seek that lands late goes a second earlier,
// then two, four...
std::pair<int64_t, int64_t> NumberingByTime::KeysAround(int64_t p)
{
    const auto known = keysAround.find(p);
    if (known != keysAround.end())
        return known->second;
    loop.StartClock();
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
        while (!done && (rc = loop.Late() ? AVERROR_EXIT
                                          : Ff().av_read_frame(Format(), loop.packet.get())) >= 0)
        {
            const int64_t t = PacketTime(loop.packet.get());
            const bool video = loop.packet->stream_index == stream;
            const bool flagged = (loop.packet->flags & AV_PKT_FLAG_KEY) && t != AV_NOPTS_VALUE;
            Ff().av_packet_unref(loop.packet.get());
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
    loop.warm = false;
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

int64_t NumberingByTime::NextKeyFrame(int64_t position)
{
    if (keysListed)
        return FrameNumbering::NextKeyFrame(position);
    if (position >= frameCount)
        return -1;
    return KeysAround(std::max<int64_t>(position, 0)).second;
}

int64_t NumberingByTime::PrevKeyFrame(int64_t position)
{
    if (keysListed)
        return FrameNumbering::PrevKeyFrame(position);
    if (position < 0 || frameCount <= 0)
        return -1;
    return KeysAround(std::min(position, frameCount - 1)).first;
}
