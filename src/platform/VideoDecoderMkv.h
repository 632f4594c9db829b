#pragma once

// The video track of a Matroska/WebM file read by its own EBML reading,
// without libavformat: the clusters are walked once at open for the block
// headers of the track, and every frame is one positioned read of its block.
// Taken are one video track of H.264 (avcC), HEVC (hvcC), VP8 or VP9 without
// codec private data, in SimpleBlocks or BlockGroups without lacing, with
// clusters of known size. Content encodings (compression, encryption), block
// additions, several video tracks, a stated display size other than the
// frame's, two frames shown at one time, a huge file without Cues and
// elements that do not fit their parent are left to libavformat, and so is a
// film whose walk would read more than a given number of bytes (long films:
// the walk touches about every page of a film of blocks of a few KB, while
// libavformat seeks by the Cues and numbers frames by time). Frames are
// numbered by presentation time, as FFmpeg's tools show them. Platform only.

#include "platform/VideoDecoderAvi.h"

#include <cstdint>

// Reads the video track of the open file `fd` of `size` bytes into `video`:
// its blocks in file order as chunks without chunk headers, their times, the
// codec's FFmpeg decoder name and CodecPrivate as extradata. False for a file
// that is not Matroska or of a layout not taken, or when the walk would read
// more than `mostBytes`.
bool ReadMkvIndex(int fd, int64_t size, int64_t mostBytes, AviIndexedVideo &video);
