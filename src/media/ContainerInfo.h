#pragma once

#include "media/AviWalk.h"
#include "platform/Status.h"

#include <QString>
#include <cstdint>

struct ProbedContainer;

// The technical values of a film kept in a container other than AVI
// (Matroska/WebM, MP4/MOV, MPEG program and transport streams, Ogg, ASF/WMV,
// FLV), in the AVI reader's terms so that the same texts are made of them.
// Short codec names, as the AVI tables give them, keep every text within its
// column.

// The demuxers of those containers; AVI keeps its own header walk.
extern const char *const kContainerFormats;

// Longest texts the catalogue's columns hold.
constexpr int kVideoTextWidth = 50;
constexpr int kAudioTextWidth = 255;

// Reads the film `path`, open as `source`, into `values` (cleared first):
// Matroska and MP4 headers of the common layouts by HeaderReaders, every
// other file through libavformat. False when no allowed demuxer takes the
// file or it has no video.
Status ReadContainer(AviByteSource &source, const QString &path, AviInfoValues &values);

// The frames the frame source counts in the film `path` (0 when it cannot
// open it). Kept in a file of its own: it links the decoder, and with it Qt
// Gui, which `tvk-verbs` leaves to `tvk-pictures` (PictureVerbSeams.cpp).
int64_t DecodedFrameCount(const QString &path);

// The values of a probed container, without a file (tests, other readers).
void ValuesFromProbe(const ProbedContainer &probe, const QString &path, AviInfoValues &values);

// Four-character code for a codec: the container's tag when it is printable,
// else the code the codec goes by in AVI files ("H264", "MPG2"), else its
// name in capitals cut to four.
QString ContainerCodecCode(const QString &codec, quint32 tag);
// Short name of a video or audio codec by FFmpeg's name ("H.264/AVC", "AAC").
QString ContainerCodecName(const QString &codec);
