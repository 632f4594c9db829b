#pragma once

#include "platform/Status.h"

#include <QString>
#include <cstdint>
#include <vector>

// The stream parameters of a video container other than AVI, read through
// libavformat with the frame source's safety (MediaInput): regular files
// only, the allowed demuxers only, nothing opened but the file, a deadline.
// The stream headers are read without decoding when the container states the
// values; only containers that do not (MPEG program and transport streams)
// are probed further.

struct ProbedStream
{
    bool video = false;   // else audio
    QString codec;        // FFmpeg's short codec name: "h264", "aac"
    uint32_t tag = 0;     // the container's codec tag (FourCC), 0 when it has none
    int width = 0;        // video
    int height = 0;       // video
    double frameRate = 0; // video: frames per second, 0 when unknown
    int64_t frames = 0;   // video: the count the container states, 0 when it states none
    double duration = 0;  // seconds, 0 when unknown
    int sampleRate = 0;   // audio
    int channels = 0;     // audio
    int64_t bitRate = 0;  // bits per second, 0 when unknown
    // ISO 639-2 code the container gives, "" when unknown or "und".
    QString language;
    // Video: "", "hdr10", "hlg" or "dolbyvision", and whether the container
    // states the transfer characteristics at all.
    QString hdrType;
    bool transferStated = false;
};

struct ProbedContainer
{
    QString format;                    // the demuxer that took the file: "matroska,webm", "mpegts"
    double duration = 0;               // seconds of the whole file, 0 when unknown
    int64_t fileSize = 0;              // bytes on disk
    int streamCount = 0;               // every stream of the file, subtitles and the like too
    std::vector<ProbedStream> streams; // video and audio streams, in file order
    std::vector<ProbedStream> subtitles; // subtitle streams: codec and language only
};

// The HDR type of a video stream from its transfer characteristics (the
// H.273 code: 16 PQ, 18 HLG) and whether a Dolby Vision configuration is
// present; "" for SDR.
QString HdrTypeOf(int transfer, bool dolbyVision);
// A language code as a stream states it: "" for none or "und", else lower case.
QString StreamLanguage(const QString &code);

// Message number of a file no allowed demuxer takes (Status::message).
constexpr int kProbeCannotOpen = kMsgVideoNotOpened;

// Reads `path`; `formats` is the allow-list, comma-separated demuxer names.
// An HEVC, AV1 or VP9 stream whose container says nothing of its colour is
// probed too: its own sequence header tells.
Status ProbeContainer(const QString &path, const QString &formats, int deadlineMs,
                      ProbedContainer &out);
