#pragma once

// The decoding loop of VideoDecoder: packets in, frames out, with the
// decoder's position and the last picture kept. Which number a frame has and
// where packets come from is the frame numbering's part (FrameNumbering.h).
// Platform only.

#include "platform/FFmpegHandles.h"
#include "platform/RgbConverter.h"
#include "platform/VideoDecoder.h"

#include <QImage>
#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>

class FrameNumbering;

struct DecodeLoop
{
    using Clock = std::chrono::steady_clock;

    // How a decoding run ended.
    enum class Outcome
    {
        Frame,    // the frame wanted is in the image
        Overshot, // the first frame after the seek lies beyond the one wanted
        Missing,  // frames before and after the one wanted came, but not it (damaged)
        End,      // the stream ended before the frame wanted
        Failed,   // a call failed or the deadline passed; `error` says which
    };
    // What one receive from the decoder gave.
    enum class Received
    {
        Frame,  // a frame is in `frame`
        Again,  // no frame yet: a packet was fed, or a damaged one dropped
        End,    // nothing more comes
        Failed, // `error` says why
    };

    VideoDecoder::Limits limits;
    Clock::time_point deadline;
    AvCodecPtr codec;
    AvFramePtr frame;
    AvPacketPtr packet;
    RgbConverter converter;
    QString error;
    // Decoder position: `nextOut` is the number of the next frame delivered,
    // once a frame after the last seek has been placed (`anchored`).
    bool warm = false;
    bool anchored = false;
    bool flushSent = false;
    int64_t nextOut = 0;
    static constexpr int kMeasureBudget = 100;
    int packetBudget = -1; // packets the decoder may still be given; -1: no limit
    int64_t cachedNumber = -1;
    QImage cached;

    void StartClock() { deadline = Clock::now() + limits.deadline; }
    bool Late() const { return Clock::now() > deadline; }
    // Records a failed call; false, so that callers can return it.
    bool Fail(int rc, const char *what)
    {
        error = AvErrorText(rc, what);
        return false;
    }
    // Everything but the limits back to a closed decoder.
    void Reset();
    Status OpenCodec(const AVCodecParameters *par, AVRational timeBase);
    // After a seek: the decoder forgets what it held, and the next frame is placed afresh.
    void Flush();
    // A packet the decoder refused, or a picture it could not make, takes a
    // number all the same, so that the frames after it keep theirs.
    void LoseFrame()
    {
        if (anchored)
            ++nextOut;
    }
    // Keeps `image` as frame n, the one a repeated request gets at once.
    void Keep(int64_t n, const QImage &image);

    Received Receive(FrameNumbering &numbering);
    // Decodes on until frame n comes (into `image`) or the run ends otherwise.
    Outcome DecodeUntil(FrameNumbering &numbering, int64_t n, QImage &image);
    // Frame n: from where the decoder stands, or from a seek, moved earlier
    // as long as the numbering asks for it.
    QImage Get(FrameNumbering &numbering, int64_t n);
    // Frame n as delivered: a null image, with the reason, when the decoder
    // reports the picture damaged.
    QImage Deliver(const AVFrame *f, int64_t n);

private:
    // 0 when the decoder was given a packet or the end, AVERROR_EOF when there
    // is nothing left to give, else a failure.
    int FeedPacket(FrameNumbering &numbering);
    QImage Convert(const AVFrame *f);
};
