#pragma once

// The first video stream of an AVI file read by its own index, without
// libavformat: the headers and the index are each read in one go (OpenDML:
// one read per standard index chunk), and every frame is one positioned read
// of its chunk. Taken are idx1 in one RIFF, and the OpenDML super index with
// its ix## chunks over the AVIX parts, which is preferred where both exist
// (idx1 then covers the first part only); no palette chunks. Anything else is
// left to libavformat. Platform only.

#include <QByteArray>
#include <cstdint>
#include <vector>

struct AviIndexedVideo
{
    struct Chunk
    {
        int64_t pos = 0; // offset of the chunk's data
        uint32_t size = 0;
        bool key = false;
    };

    int stream = 0; // the stream's number among the file's streams
    uint32_t compression = 0; // biCompression, the codec's tag
    int width = 0;
    int height = 0;
    int bitCount = 0;
    QByteArray extradata; // strf bytes after the BITMAPINFOHEADER
    uint32_t scale = 0;
    uint32_t rate = 0;
    int64_t length = 0; // frames the stream header states
    std::vector<Chunk> chunks;
    // An OpenDML index was there but does not fit the file: the chunks it
    // names are not to be read by anyone.
    bool openDmlDamaged = false;
    bool openDml = false; // the chunks come from the OpenDML index
    // Also the index of an MP4 track (VideoDecoderMp4.h): its samples have no
    // chunk header in front, its decoder is named by the reader, and its
    // pixel aspect comes from the container (0/0: none stated).
    bool chunkHeaders = true;
    const char *decoder = nullptr;
    // MP4: each sample's presentation time, all different (empty: the
    // chunks are numbered in the order the decoder gives their frames).
    std::vector<int64_t> pts;
    std::vector<int64_t> ranks; // each sample's frame number by those times
    // H.264 in MP4: bytes of each NAL unit's length in a sample (0: not H.264).
    int nalLengthSize = 0;
    int aspectNum = 0;
    int aspectDen = 0;
};

// Reads `count` bytes at `pos` of the open file `fd` into `data`, retrying
// interrupted and short reads: false on a read error or the end of the file
// before them. Also used by the MP4 and Matroska readers.
bool ReadFileAt(int fd, int64_t pos, void *data, int64_t count);

// Sets `video.ranks` from the presentation times `pts`: each sample's frame
// number by the order its frame is shown. False when two frames are shown at
// one time.
bool RankByShownTime(const std::vector<int64_t> &pts, AviIndexedVideo &video);

// FFmpeg's decoder for an AVI codec tag read by the own index, or null: the
// codecs whose frames were checked against libavformat's reading, under
// their usual tags. Other tags go to libavformat.
const char *AviDecoderName(uint32_t compression);

// Reads the headers and the index of the open file `fd` of `size` bytes.
// False when the file is not an AVI of a layout taken or its index does not
// fit the file (entries past the end or outside the movi lists, counts beyond
// the index chunk, index chunks of another stream or kind, a first entry that
// names no chunk of the stream).
bool ReadAviIndex(int fd, int64_t size, AviIndexedVideo &video);

// Reads chunk `c` of `video` into `data` (c.size bytes), checking the chunk
// header in front of it names the stream and the size: false on a read error
// or a header the index does not match.
bool ReadAviChunk(int fd, const AviIndexedVideo &video, const AviIndexedVideo::Chunk &c,
                  uint8_t *data);
