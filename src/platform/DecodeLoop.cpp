#include "platform/DecodeLoop.h"

#include "platform/FrameNumbering.h"

void DecodeLoop::Reset()
{
    converter = RgbConverter();
    packet.reset();
    frame.reset();
    codec.reset();
    warm = anchored = flushSent = false;
    nextOut = 0;
    packetBudget = -1;
    cachedNumber = -1;
    cached = QImage();
}

Status DecodeLoop::OpenCodec(const AVCodecParameters *par, AVRational timeBase)
{
    const AVCodec *decoder = Ff().avcodec_find_decoder(par->codec_id);
    if (!decoder)
        return Status::Message(
            VideoDecoder::kCannotDecode,
            QStringLiteral("no decoder for %1").arg(Ff().avcodec_get_name(par->codec_id)));
    codec.reset(Ff().avcodec_alloc_context3(decoder));
    if (!codec)
        return Status::Message(VideoDecoder::kCannotDecode,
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
        return Status::Message(VideoDecoder::kCannotDecode, AvErrorText(rc, "avcodec_open2"));
    }
    return Status::Ok();
}

void DecodeLoop::Flush()
{
    Ff().avcodec_flush_buffers(codec.get());
    warm = true;
    anchored = false;
    flushSent = false;
}

void DecodeLoop::Keep(int64_t n, const QImage &image)
{
    cachedNumber = n;
    cached = image;
}

int DecodeLoop::FeedPacket(FrameNumbering &numbering)
{
    if (flushSent || packetBudget == 0)
        return AVERROR_EOF;
    if (packetBudget > 0)
        --packetBudget;
    const int taken = numbering.TakePacket();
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

DecodeLoop::Received DecodeLoop::Receive(FrameNumbering &numbering)
{
    const int rc = Ff().avcodec_receive_frame(codec.get(), frame.get());
    if (rc == 0)
        return Received::Frame;
    if (rc == AVERROR_EOF)
    {
        warm = false; // drained; the next request seeks and flushes
        return Received::End;
    }
    if (rc == AVERROR_INVALIDDATA)
    {
        LoseFrame();
        return Received::Again;
    }
    if (rc != AVERROR(EAGAIN))
        return Fail(rc, "avcodec_receive_frame"), Received::Failed;
    const int fed = FeedPacket(numbering);
    if (fed == AVERROR_EOF)
    {
        warm = false;
        return Received::End;
    }
    return fed < 0 ? Received::Failed : Received::Again;
}

DecodeLoop::Outcome DecodeLoop::DecodeUntil(FrameNumbering &numbering, int64_t n, QImage &image)
{
    numbering.BeginRun(n);
    for (;;)
    {
        if (Late())
            return Fail(AVERROR_EXIT, "deadline"), Outcome::Failed;
        if (const std::optional<Outcome> stop = numbering.BeforeReceive(n))
            return *stop;
        switch (Receive(numbering))
        {
        case Received::Again:
            continue;
        case Received::End:
            return Outcome::End;
        case Received::Failed:
            return Outcome::Failed;
        case Received::Frame:
            break;
        }
        const std::optional<Outcome> placed = numbering.Place(*frame, n);
        if (placed == Outcome::Frame)
            image = Deliver(frame.get(), n);
        Ff().av_frame_unref(frame.get());
        if (placed)
            return *placed;
    }
}

QImage DecodeLoop::Get(FrameNumbering &numbering, int64_t n)
{
    bool forward = numbering.GoesOn(n);
    for (;;)
    {
        if (!forward && !numbering.Seek())
            return {};
        QImage image;
        const Outcome outcome = DecodeUntil(numbering, n, image);
        if (numbering.SeeksEarlier(outcome, forward))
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

QImage DecodeLoop::Deliver(const AVFrame *f, int64_t n)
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

QImage DecodeLoop::Convert(const AVFrame *f)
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
