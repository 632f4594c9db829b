#pragma once

// Owners and the one return-code checker for the FFmpeg adapter. Only
// platform sources include this; everything above sees forward declarations.

#include "platform/FFmpegApi.h"

#include <QString>
#include <memory>
#include <stdexcept>

struct AvFormatDeleter
{
    void operator()(AVFormatContext *p) const { FFmpeg()->avformat_close_input(&p); }
};
struct AvIoDeleter
{
    void operator()(AVIOContext *p) const { FFmpeg()->avio_closep(&p); }
};
struct AvCodecDeleter
{
    void operator()(AVCodecContext *p) const { FFmpeg()->avcodec_free_context(&p); }
};
struct AvFrameDeleter
{
    void operator()(AVFrame *p) const { FFmpeg()->av_frame_free(&p); }
};
struct AvPacketDeleter
{
    void operator()(AVPacket *p) const { FFmpeg()->av_packet_free(&p); }
};
struct SwsDeleter
{
    void operator()(SwsContext *p) const { FFmpeg()->sws_freeContext(p); }
};
struct AvDictionaryDeleter
{
    void operator()(AVDictionary *p) const { FFmpeg()->av_dict_free(&p); }
};

using AvFormatPtr = std::unique_ptr<AVFormatContext, AvFormatDeleter>;
using AvIoPtr = std::unique_ptr<AVIOContext, AvIoDeleter>;
using AvCodecPtr = std::unique_ptr<AVCodecContext, AvCodecDeleter>;
using AvFramePtr = std::unique_ptr<AVFrame, AvFrameDeleter>;
using AvPacketPtr = std::unique_ptr<AVPacket, AvPacketDeleter>;
using SwsPtr = std::unique_ptr<SwsContext, SwsDeleter>;

// A failed FFmpeg call: what was called and av_strerror's text.
class AvError : public std::runtime_error
{
public:
    AvError(int code, const QString &text) : std::runtime_error(text.toStdString()), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

// The loaded FFmpeg functions; throws AvError when the libraries are missing.
const FFmpegApi &Ff();
QString AvErrorText(int rc);
// Throws AvError when rc is negative; returns rc otherwise.
int CheckAv(int rc, const char *what);
// Throws AvError(ENOMEM) when an allocation returned null.
template <typename T> T *CheckAlloc(T *p, const char *what)
{
    if (!p)
        CheckAv(AVERROR(ENOMEM), what);
    return p;
}
