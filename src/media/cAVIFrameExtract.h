#pragma once

#include "platform/Status.h"
#include "platform/VideoDecoder.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>

class QPainter;

// The frame source of the Editor and New pages: random access to the decoded
// frames of one AVI file's first video stream, drawing them scaled, and key
// frame search. Owned by the main window (m_cFrames). It reports how opening
// went; the caller decides what to show.
class cAVIFrameExtract
{
public:
    explicit cAVIFrameExtract(const VideoDecoder::Limits &limits = VideoDecoder::Limits());
    ~cAVIFrameExtract();
    cAVIFrameExtract(const cAVIFrameExtract &) = delete;
    cAVIFrameExtract &operator=(const cAVIFrameExtract &) = delete;

    // The last non-empty path set.
    QString filename() const;
    // A non-empty path closes what was open and opens it (see OpenVideo);
    // "" closes and gives Ok.
    Status setFilename(const QString &path);

    // Opens filename(). Ok when it opened; Message(10, the path) when the file
    // cannot be read as a video; Message(9) when no decoder takes its video
    // stream (the caller adds the codec line to the text).
    Status OpenVideo();
    void CloseVideo();
    bool IsOpen() const;
    // Frames in the stream as its header states them, or as many as were
    // found when that is more (0 when closed).
    int32_t AVIStreamLength() const;

    // Draws the frame at (x, y) scaled to width x height, without keeping its
    // aspect; -1 for either means the frame's own size. A frame that cannot be
    // decoded draws nothing. `transparent` is accepted and has no effect.
    void DrawFrame(QPainter &target, int32_t frame, int x, int y, int width, int height,
                   bool transparent = false);
    void DrawFrame(QImage &target, int32_t frame, int x, int y, int width, int height,
                   bool transparent = false);

    // A width x height picture (-1: the frame's size) with the frame drawn
    // into it as DrawFrame does; filled with backColour (0x00BBGGRR) first
    // unless it is -1. Null when the frame cannot be decoded.
    QImage FramePicture(int32_t frame, int width, int height, int32_t backColour = -1);
    // The decoded frame as RGB888, or null.
    QImage FrameImage(int32_t frame);
    // The decoded frame as a device-independent bitmap, or empty.
    QByteArray FrameDIB(int32_t frame);

    // First key frame at or after `position`; 0 when there is none.
    int32_t AVIStreamNearestNextKeyFrame(int32_t position) const;
    // Last key frame at or before `position`; -1 when there is none.
    int32_t AVIStreamNearestPrevKeyFrame(int32_t position) const;

private:
    // The decoded frame; a frame the header counts but the file does not hold
    // gives the last one it holds.
    QImage Picture(int32_t frame);

    QString m_sFilename;
    std::unique_ptr<VideoDecoder> m_decoder;
};
