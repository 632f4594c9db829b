/*
 * Counts a film's frames with the decoder, limited to the container demuxers that probing uses
 * too.
 */
#include "media/ContainerInfo.h"

#include "platform/VideoDecoder.h"

int64_t DecodedFrameCount(const QString &path)
{
    VideoDecoder::Limits limits;
    limits.formats = QString::fromLatin1(kContainerFormats);
    VideoDecoder frames(limits);
    return frames.Open(path) ? frames.FrameCount() : 0;
}
