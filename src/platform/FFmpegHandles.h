#pragma once

// Owners and the return-code text of the FFmpeg adapter. Only platform
// sources include this; everything above sees forward declarations. Nothing
// here throws: every call's code is checked where it is made.

#include "platform/FFmpegApi.h"

#include <QString>
#include <memory>

// The loaded FFmpeg functions. Only for code that runs once FFmpegCodecs()
// (decoding) or FFmpeg() (libavformat's functions too) has answered non-null
// (an open input, a decoder): the owners below and the adapters' Open
// functions check that first.
const FFmpegApi &Ff();

struct AvFormatDeleter
{
    void operator()(AVFormatContext *p) const { Ff().avformat_close_input(&p); }
};
// Our own reader over a file descriptor: the buffer is ours to free.
struct AvIoDeleter
{
    void operator()(AVIOContext *p) const
    {
        Ff().av_freep(&p->buffer);
        Ff().avio_context_free(&p);
    }
};
struct AvCodecDeleter
{
    void operator()(AVCodecContext *p) const { Ff().avcodec_free_context(&p); }
};
struct AvFrameDeleter
{
    void operator()(AVFrame *p) const { Ff().av_frame_free(&p); }
};
struct AvPacketDeleter
{
    void operator()(AVPacket *p) const { Ff().av_packet_free(&p); }
};
struct SwsDeleter
{
    void operator()(SwsContext *p) const { Ff().sws_freeContext(p); }
};
struct AvDictionaryDeleter
{
    void operator()(AVDictionary *p) const { Ff().av_dict_free(&p); }
};

using AvFormatPtr = std::unique_ptr<AVFormatContext, AvFormatDeleter>;
using AvIoPtr = std::unique_ptr<AVIOContext, AvIoDeleter>;
using AvCodecPtr = std::unique_ptr<AVCodecContext, AvCodecDeleter>;
using AvFramePtr = std::unique_ptr<AVFrame, AvFrameDeleter>;
using AvPacketPtr = std::unique_ptr<AVPacket, AvPacketDeleter>;
using SwsPtr = std::unique_ptr<SwsContext, SwsDeleter>;

// "what: av_strerror's text".
QString AvErrorText(int rc);
QString AvErrorText(int rc, const char *what);
