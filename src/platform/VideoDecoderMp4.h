#pragma once

// The first video track of an MP4/MOV file read by its own sample tables,
// without libavformat: the moov box is read in one go, and every frame is one
// positioned read of its sample. Taken are H.264 (avc1 with avcC) and HEVC
// (hvc1, hev1 with hvcC) tracks of one sample description, with chunk
// offsets, sample sizes, decoding times, composition offsets and sync samples,
// and at most an edit list that shows every sample (one edit, at normal
// rate, from the first frame shown to past the last). Fragmented files, other
// codecs and edit lists that cut or repeat frames are left to libavformat,
// which numbers the frames as FFmpeg's tools show them. Platform only.

#include "platform/VideoDecoderAvi.h"

#include <cstdint>

// Reads the video track of the open file `fd` of `size` bytes into `video`:
// its samples in decoding order as chunks without chunk headers, the codec's
// FFmpeg decoder name and its configuration box as extradata. False, with
// `video` as it was, for a file that does not begin as MP4 does; false when
// the file is MP4 but of a layout not taken.
bool ReadMp4Index(int fd, int64_t size, AviIndexedVideo &video);
