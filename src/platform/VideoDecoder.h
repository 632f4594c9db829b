#pragma once

#include "platform/Status.h"

#include <QImage>
#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

// Decodes the frames of a file's first video stream by number, counting from
// 0 in presentation order, as RGB888 pictures. The decoder stays warm between
// calls: frame n + 1 after frame n costs one decode; any other frame seeks to
// the key frame at or before it. AVI and MP4/MOV files index every frame;
// in the other containers frames are numbered by time (the first frame's
// presentation time plus n frame durations), so that opening reads only the
// head and the tail of the file; their key frames are looked up around a
// position when asked for (Matroska's cues list them all at open). Hostile
// files are opened with only the file itself (no other protocol, no nested
// opens, regular files only), an allow-list of demuxers, a pixel limit and a
// deadline per operation. Failures are reported, never thrown.
class VideoDecoder
{
public:
    // Message numbers of the failures Open and Frame report (Status::message);
    // the status's text says what FFmpeg or the system said.
    enum Failure : int
    {
        // No decoder for the codec, a frame past the pixel limit, no FFmpeg.
        kCannotDecode = kMsgNoCodec,
        // Missing, not a regular file, not an allowed container, no video
        // stream, or the deadline passed.
        kCannotOpen = kMsgVideoNotOpened,
    };

    // The demuxers of the containers the program takes in.
    static const char *const kAllFormats;

    struct Limits
    {
        // Containers allowed, comma-separated demuxer names.
        QString formats = QString::fromLatin1(kAllFormats);
        // Largest frame accepted, in pixels.
        int64_t maxPixels = int64_t(16384) * 8192;
        // Longest time one open or one frame request may take.
        std::chrono::milliseconds deadline{20000};
        // Slice decoding threads; 0 lets FFmpeg choose by the processors there are.
        int threads = 0;
        // An AVI is read by its own index (idx1, or OpenDML's super index and
        // its ix## chunks) rather than through libavformat, which parses the
        // whole index entry by entry at open; a chunk the index does not match
        // sends the file to libavformat.
        bool ownAviIndex = true;
        // An MP4/MOV file of the common layout is read by its own sample
        // tables in the same way (VideoDecoderMp4.h).
        bool ownMp4Index = true;
        // A Matroska/WebM file of the common layout is read by walking its
        // clusters in the same way (VideoDecoderMkv.h), when the walk reads
        // at most ownMkvWalkBytes; longer films go to libavformat, which
        // seeks by the Cues instead of reading the film through at open.
        bool ownMkvIndex = true;
        int64_t ownMkvWalkBytes = int64_t(32) << 20;
    };

    VideoDecoder();
    explicit VideoDecoder(const Limits &limits);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder &) = delete;
    VideoDecoder &operator=(const VideoDecoder &) = delete;

    // Closes whatever was open, then opens `path`.
    Status Open(const QString &path);
    void Close();
    bool IsOpen() const;

    // Frame size of the stream as its header gives it.
    int Width() const;
    int Height() const;
    // Number of frames in the demuxer's index (the header's count without one);
    // numbered by time, the last frame's number plus one.
    int64_t FrameCount() const;
    // Number of frames the stream header states (0 when it states none). It
    // can exceed FrameCount: muxers count a frame they never wrote, cut files
    // lose their tail.
    int64_t StatedFrameCount() const;
    // First key frame at or after `position`, or -1.
    int64_t NextKeyFrame(int64_t position) const;
    // Last key frame at or before `position`, or -1.
    int64_t PrevKeyFrame(int64_t position) const;
    // FFmpeg's name of the video codec ("" when closed).
    QString CodecName() const;
    // Width of a pixel over its height as the stream or its decoded frames
    // state it; 1 when neither states one (or when closed).
    double SampleAspect() const;

    // Frame n as Format_RGB888 into `out` (a null image on failure).
    Status Frame(int64_t n, QImage &out);

    // True while the file is read by its own index (AVI, or MP4 sample
    // tables), not by libavformat.
    bool ReadsOwnAviIndex() const;
    // True when frames are numbered by time rather than by an index of them all.
    bool NumbersFramesByTime() const;
    // Bytes libavformat has read from the file since it was opened (0 on the
    // own AVI index path).
    int64_t BytesRead() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
