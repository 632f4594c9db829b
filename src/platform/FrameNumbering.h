#pragma once

// How VideoDecoder numbers frames: by index, where the container (or our own
// reading of an AVI index) lists every frame, or by time, where it counts
// none. A numbering gives the decoding loop its packets, says where decoding
// toward a frame begins and which number each decoded frame has. Platform only.

#include "platform/DecodeLoop.h"
#include "platform/FFmpegHandles.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class MediaInput;
struct AviIndexedVideo;

class FrameNumbering
{
public:
    using Outcome = DecodeLoop::Outcome;

    FrameNumbering(DecodeLoop &loop, MediaInput &input, int stream)
        : loop(loop), input(input), stream(stream)
    {
    }
    virtual ~FrameNumbering() = default;
    FrameNumbering(const FrameNumbering &) = delete;
    FrameNumbering &operator=(const FrameNumbering &) = delete;

    // Once the codec is open: whatever the numbering learns by decoding the
    // film's start. Frame 0, when it came, is kept in the loop.
    virtual void Start() = 0;
    // 0 with a packet of the stream in the loop's packet, AVERROR_EOF at the
    // end, else a failure.
    virtual int TakePacket() = 0;
    // A request for frame n begins: true when the decoder goes on from where
    // it stands, false when Seek is to be called first.
    virtual bool GoesOn(int64_t n) = 0;
    // To where decoding toward the frame asked for begins; false on failure.
    virtual bool Seek() = 0;
    // A decoding run toward frame n begins.
    virtual void BeginRun(int64_t n) = 0;
    // Before each receive: the outcome to stop with, when the run cannot reach n.
    virtual std::optional<Outcome> BeforeReceive(int64_t) { return std::nullopt; }
    // The frame just decoded: none to go on, Frame when it is the one for n,
    // else the outcome to stop with.
    virtual std::optional<Outcome> Place(const AVFrame &f, int64_t n) = 0;
    // After a run that ended with `outcome`: true when decoding is to begin
    // earlier, with Seek moved there.
    virtual bool SeeksEarlier(Outcome outcome, bool forward) = 0;
    virtual int64_t NextKeyFrame(int64_t position);
    virtual int64_t PrevKeyFrame(int64_t position);

    int64_t FrameCount() const { return frameCount; }
    int64_t StatedFrameCount() const { return statedCount; }

protected:
    AVFormatContext *Format() const;
    int64_t PrevKey(int64_t position) const
    {
        const auto at = std::upper_bound(keyFrames.begin(), keyFrames.end(), position);
        return at == keyFrames.begin() ? -1 : *(at - 1);
    }

    DecodeLoop &loop;
    MediaInput &input;
    const int stream;
    int64_t frameCount = 0;
    int64_t statedCount = 0;
    std::vector<int64_t> keyFrames;
};

// Frame n is the n-th packet of the stream, by the own AVI index or by the
// demuxer's; files whose index is missing or short are read through once.
class NumberingByIndex final : public FrameNumbering
{
public:
    // With `avi` the packets are read by that index from `fd`, else by the demuxer.
    NumberingByIndex(DecodeLoop &loop, MediaInput &input, int stream, const AviIndexedVideo *avi,
                     int fd);
    // The demuxer's index; with `readThrough`, or where it falls short, the
    // file is read through instead.
    void ReadIndex(bool readThrough);
    // A chunk did not match the own index.
    bool Damaged() const { return damaged; }

    void Start() override;
    int TakePacket() override;
    bool GoesOn(int64_t n) override;
    bool Seek() override;
    void BeginRun(int64_t n) override;
    std::optional<Outcome> Place(const AVFrame &f, int64_t n) override;
    bool SeeksEarlier(Outcome outcome, bool forward) override;

private:
    void ScanPackets();
    bool SeekTo(int64_t key);
    int TakeOwnPacket();

    const AviIndexedVideo *avi;
    const int fd;
    bool damaged = false;
    std::vector<int64_t> timestamps; // index entry timestamps, by frame number
    // Packet numbers by presentation timestamp, from reading the file through:
    // after a seek, parsers of some containers (Matroska, MPEG streams) give
    // the first packets no decoding timestamp, only this one.
    std::unordered_map<int64_t, int64_t> byPts;
    // The same timestamps ascending: frame n is the one shown n-th, so a
    // decoded frame is numbered by the rank of its timestamp. Used where the
    // packets after a seek cannot be counted (MPEG program streams give a
    // parser's stray packet first).
    std::vector<int64_t> sortedPts;
    // Frames are numbered in the order the decoder delivers them, as FFmpeg's
    // tools count them; after a seek the first one delivered is placed by the
    // packet that brought it out, as many packets behind as the decoder holds
    // frames back (reordering codecs), which also counts the leading frames
    // of an open group it dropped. Through libavformat that is `outputDelay`,
    // measured on frame 0; read by the own AVI index, it is the decoder's own
    // reorder depth at that moment (has_b_frames), which the MPEG-4 and H.264
    // decoders hold back exactly, so no frame-0 decode is needed there. The
    // first frame's timestamp would not do: it names the key frame's packet,
    // not how many leading frames went.
    int64_t sent = -1;   // index of the last packet given to the decoder
    int64_t seekKey = 0; // index of the key frame sought last
    int64_t outputDelay = 0;
    int64_t seekTs = AV_NOPTS_VALUE; // first timestamp wanted after a seek
    // The request under way: the key frame decoding begins at, how far back
    // the next retry reaches, and whether a frame before the one wanted came.
    int64_t key = 0;
    int64_t back = 1;
    bool before = false;
    // MP4 read by its own tables: frames are numbered by presentation time
    // (the index's ranks); and the frame the run under way decodes toward.
    // Non-reference H.264 pictures shown before it are not decoded at all.
    bool byShownTime = false;
    int64_t wanted = -1;
};

// Frame n is shown at the first frame's time plus n frame durations, and a
// decoded frame takes the number its presentation time rounds to.
class NumberingByTime final : public FrameNumbering
{
public:
    using FrameNumbering::FrameNumbering;
    // The containers that index no frame by frame (or nothing at all).
    static bool Fits(const AVFormatContext *format, int stream);

    void Start() override;
    int TakePacket() override;
    bool GoesOn(int64_t n) override;
    bool Seek() override;
    void BeginRun(int64_t n) override;
    std::optional<Outcome> BeforeReceive(int64_t n) override;
    std::optional<Outcome> Place(const AVFrame &f, int64_t n) override;
    bool SeeksEarlier(Outcome outcome, bool forward) override;
    int64_t NextKeyFrame(int64_t position) override;
    int64_t PrevKeyFrame(int64_t position) override;

private:
    int64_t NumberOf(int64_t pts) const;
    int64_t TimeOf(int64_t n) const;
    int64_t TicksPerSecond() const;
    int64_t DerivedCount() const;
    int64_t LastTimeInTail(int64_t fromTs, bool byBytes, bool whole);
    int64_t FlvTailTag();
    bool SeekTime(int64_t ts);
    std::pair<int64_t, int64_t> KeysAround(int64_t p);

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
    // Decoding the film's start at open: the first frame shown is frame 0
    // and sets the numbering.
    bool readingStart = false;
    // Key frames looked up around a position: the last at or before it and
    // the first at or after it (-1: none), by position.
    std::map<int64_t, std::pair<int64_t, int64_t>> keysAround;
    // The request under way: the time of the frame wanted, where the last
    // seek went and how far before the target the next one goes; and whether
    // a frame of an earlier time came in this run.
    int64_t target = 0;
    int64_t from = 0;
    int64_t back = 0;
    bool below = false;
};

// a / b rounded to the nearest whole number, halves away from zero; b > 0.
// Kept within 64 bits, whatever a damaged header's numbers give.
inline int64_t RoundDiv(__int128 a, __int128 b)
{
    const __int128 q = a >= 0 ? (2 * a + b) / (2 * b) : -((-2 * a + b) / (2 * b));
    return q > INT64_MAX ? INT64_MAX : q < INT64_MIN ? INT64_MIN : int64_t(q);
}
