/*
 * Builds a table of an AVI's video chunks straight from its idx1 index, using positioned reads on
 * the caller's descriptor, so that packets can be fetched by number without a demuxer.
 * ReadAviIndex walks the top-level chunks, has the header list parsed for the stream's number and
 * format, then turns each index entry of that stream into a payload position, size and key flag.
 * ReadAviChunk later fetches one payload, after comparing the chunk's own header with the table. A
 * false result makes VideoDecoder turn to libavformat, so unusual layouts are refused here rather
 * than handled.
 */
#include "platform/VideoDecoderAvi.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace
{
// The first character lands in the lowest byte, the order Le32 gives for the same four bytes in a
// file: "00dc" becomes 0x63643030. The array of five counts the literal's closing zero.
constexpr uint32_t Tag(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

uint32_t Le32(const char *p)
{
    uint32_t v = 0;
    // Copied rather than cast, since chunk fields can start at an address not aligned for a 32-bit
    // read.
    std::memcpy(&v, p, 4); // the machines this runs on are little-endian, as AVI is
    return v;
}

uint16_t Le16(const char *p)
{
    uint16_t v = 0;
    std::memcpy(&v, p, 2);
    return v;
}

// True only when all `count` bytes arrived: short reads are continued, while the end of the file
// before that counts as failure.
bool ReadAt(int fd, int64_t pos, char *data, int64_t count)
{
    int64_t done = 0;
    while (done < count)
    {
        const ssize_t n = ::pread(fd, data + done, size_t(count - done), off_t(pos + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Index sizes beyond this are not the plain layout (about 40 million frames).
constexpr int64_t kMostIndexBytes = int64_t(640) << 20;
constexpr int64_t kMostHeaderBytes = int64_t(16) << 20;
constexpr uint32_t kKeyFrame = 0x10; // AVIIF_KEYFRAME

// "00dc" and "00db" of stream `stream`.
bool IsVideoChunk(uint32_t id, int stream)
{
    const char c0 = char(id & 0xFF), c1 = char(id >> 8 & 0xFF);
    const uint32_t kind = id >> 16;
    // The stream number is two decimal digits, so stream 12 matches "12dc". This holds only below
    // 100, which ReadHeaderList makes sure of.
    return c0 == '0' + stream / 10 && c1 == '0' + stream % 10 &&
           (kind == (Tag("00dc") >> 16) || kind == (Tag("00db") >> 16));
}

bool IsChunkOfStream(uint32_t id, int stream)
{
    return char(id & 0xFF) == '0' + stream / 10 && char(id >> 8 & 0xFF) == '0' + stream % 10;
}

// Walks hdrl: the first video strl. False on an OpenDML index or a layout not taken.
bool ReadHeaderList(const char *p, int64_t n, AviIndexedVideo &video)
{
    int strl = 0;
    bool found = false;
    for (int64_t at = 0; at + 8 <= n;)
    {
        const uint32_t id = Le32(p + at);
        const int64_t size = Le32(p + at + 4);
        // The sums are 64-bit, so a size near 4 GiB fails this test instead of wrapping round to a
        // small value.
        if (at + 8 + size > n)
            return false;
        if (id == Tag("LIST") && size >= 4 && Le32(p + at + 8) == Tag("strl"))
        {
            // Skips the id, the size and the "strl" tag. The tag is counted in the list's size,
            // hence the 4 taken off below.
            const char *s = p + at + 12;
            const int64_t sn = size - 4;
            bool isVideo = false;
            for (int64_t in = 0; in + 8 <= sn;)
            {
                const uint32_t cid = Le32(s + in);
                const int64_t csize = Le32(s + in + 4);
                const char *c = s + in + 8;
                if (in + 8 + csize > sn)
                    return false;
                // The 36 bytes cover the last field read, at offset 32. Once a video format has
                // been found, later video streams are ignored.
                if (cid == Tag("strh") && csize >= 36 && Le32(c) == Tag("vids") && !found)
                {
                    isVideo = true;
                    video.stream = strl;
                    video.scale = Le32(c + 20);
                    video.rate = Le32(c + 24);
                    video.length = Le32(c + 32);
                }
                else if (cid == Tag("strf") && isVideo && !found)
                {
                    if (csize < 40)
                        return false;
                    video.width = int(int32_t(Le32(c + 4)));
                    // Read as signed: a top-down picture has a negative height, which the final
                    // test refuses.
                    video.height = int(int32_t(Le32(c + 8)));
                    video.bitCount = Le16(c + 14);
                    video.compression = Le32(c + 16);
                    video.extradata = QByteArray(c + 40, qsizetype(csize - 40));
                    found = true;
                }
                else if (cid == Tag("indx") && isVideo)
                    return false; // OpenDML: libavformat reads it
                in += 8 + csize + (csize & 1);
            }
            // Lists of every kind are counted, audio too, because the digits in a chunk id number
            // all the streams.
            ++strl;
        }
        // Chunks are padded to an even length: one of 5 bytes takes 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    // Stream numbers are two digits; top-down, palette and raw pictures take
    // libavformat's handling.
    return found && video.stream < 100 && video.width > 0 && video.height > 0 &&
           video.compression != 0 && video.bitCount > 8 && video.scale > 0 && video.rate > 0;
}
} // namespace

const char *AviDecoderName(uint32_t compression)
{
    struct Known
    {
        uint32_t tag;
        const char *decoder;
    };
    static const Known kKnown[] = {
        {Tag("XVID"), "mpeg4"},     {Tag("DIVX"), "mpeg4"},     {Tag("DX50"), "mpeg4"},
        {Tag("FMP4"), "mpeg4"},     {Tag("MP4V"), "mpeg4"},     {Tag("DIV3"), "msmpeg4"},
        {Tag("MP43"), "msmpeg4"},   {Tag("DIV4"), "msmpeg4"},   {Tag("MP42"), "msmpeg4v2"},
        {Tag("H264"), "h264"},      {Tag("X264"), "h264"},      {Tag("AVC1"), "h264"},
        {Tag("MJPG"), "mjpeg"},
    };
    // Tags are matched without regard to case, as most readers do.
    uint32_t upper = 0;
    for (int i = 0; i < 4; ++i)
    {
        char c = char(compression >> (8 * i) & 0xFF);
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        upper |= uint32_t(uint8_t(c)) << (8 * i);
    }
    for (const Known &k : kKnown)
    {
        if (k.tag == upper)
            return k.decoder;
    }
    return nullptr;
}

bool ReadAviIndex(int fd, int64_t size, AviIndexedVideo &video)
{
    video = AviIndexedVideo();
    char head[12];
    if (size < 12 || !ReadAt(fd, 0, head, 12) || Le32(head) != Tag("RIFF") ||
        Le32(head + 8) != Tag("AVI "))
        return false;
    // The RIFF size leaves out its own 8-byte header. A size claiming more than the data there is
    // gets cut to `size`.
    const int64_t riffEnd = std::min<int64_t>(size, int64_t(Le32(head + 4)) + 8);
    bool haveHeader = false;
    int64_t moviPos = -1, moviEnd = -1, idx1Pos = -1, idx1Size = 0;
    // The plain layout has a handful of top-level chunks; a run of zeros
    // (a hole where the rest of a download never came) ends the walk.
    int chunks = 0;
    for (int64_t at = 12; at + 12 <= riffEnd;)
    {
        char h[12];
        if (++chunks > 256 || !ReadAt(fd, at, h, 12))
            return false;
        const uint32_t id = Le32(h);
        const int64_t csize = Le32(h + 4);
        if (id == 0)
            return false;
        if (id == Tag("LIST") && Le32(h + 8) == Tag("hdrl") && !haveHeader)
        {
            // Checked before the allocation, so a false size cannot ask for more memory than the
            // limit or the file's length.
            if (csize < 4 || csize > kMostHeaderBytes || at + 8 + csize > size)
                return false;
            QByteArray list(qsizetype(csize - 4), '\0');
            if (!ReadAt(fd, at + 12, list.data(), list.size()) ||
                !ReadHeaderList(list.constData(), list.size(), video))
                return false;
            haveHeader = true;
        }
        else if (id == Tag("LIST") && Le32(h + 8) == Tag("movi") && moviPos < 0)
        {
            moviPos = at + 8;
            moviEnd = at + 8 + csize;
        }
        else if (id == Tag("idx1") && idx1Pos < 0)
        {
            // Only noted here: the entries can be sorted out once the header has given the stream
            // number, whatever order the chunks come in.
            idx1Pos = at + 8;
            idx1Size = csize;
        }
        at += 8 + csize + (csize & 1);
    }
    if (!haveHeader || moviPos < 0 || idx1Pos < 0 || idx1Size < 16 || idx1Size > kMostIndexBytes ||
        idx1Pos + idx1Size > size || moviEnd > size)
        return false;
    QByteArray index(qsizetype(idx1Size), '\0');
    if (!ReadAt(fd, idx1Pos, index.data(), index.size()))
        return false;

    // Offsets count from the "movi" tag, or from the file's start in some muxers:
    // the first entry of the stream tells which by the chunk it names.
    const char *p = index.constData();
    const int64_t entries = idx1Size / 16;
    int64_t base = -1;
    // Bounded by the stated length as well, since the index may hold mostly entries of other
    // streams.
    video.chunks.reserve(size_t(std::min<int64_t>(entries, video.length + 16)));
    for (int64_t i = 0; i < entries; ++i)
    {
        const char *e = p + i * 16;
        const uint32_t id = Le32(e);
        if (!IsChunkOfStream(id, video.stream))
            continue;
        if (!IsVideoChunk(id, video.stream))
            return false; // palette changes and the like
        const int64_t offset = Le32(e + 8);
        const uint32_t length = Le32(e + 12);
        // The size is later passed to av_new_packet as an int.
        if (length > uint32_t(INT32_MAX))
            return false;
        if (length == 0)
            continue; // a dropped frame: libavformat's index leaves it out too
        if (base < 0)
        {
            // With "movi" at 2000, its first chunk header is at 2004. An offset of 4 fits the
            // first candidate; an offset of 2004 would give 4004 there, so the second, 0, is the
            // one that matches.
            for (const int64_t candidate : {moviPos, int64_t(0)})
            {
                char h[8];
                if (candidate + offset + 8 <= size && ReadAt(fd, candidate + offset, h, 8) &&
                    Le32(h) == id && Le32(h + 4) == length)
                {
                    base = candidate;
                    break;
                }
            }
            if (base < 0)
                return false;
        }
        // Points at the payload, past the chunk's 8-byte header; ReadAviChunk steps back by 8 to
        // reread that header.
        const int64_t pos = base + offset + 8;
        if (pos < moviPos + 4 || pos + length > moviEnd)
            return false;
        video.chunks.push_back({pos, length, (Le32(e + 4) & kKeyFrame) != 0});
    }
    // Decoding from the start begins at chunk 0, so that chunk has to be a key frame.
    return base >= 0 && !video.chunks.empty() && video.chunks.front().key;
}

// `data` must have room for c.size bytes. On false its contents may be partly written, and the
// caller marks the index as damaged.
bool ReadAviChunk(int fd, const AviIndexedVideo &video, const AviIndexedVideo::Chunk &c,
                  uint8_t *data)
{
    char h[8];
    // Opening compared only the first usable entry with the file; the others are checked here,
    // when they are read.
    if (!ReadAt(fd, c.pos - 8, h, 8) || !IsVideoChunk(Le32(h), video.stream) ||
        Le32(h + 4) != c.size)
        return false;
    return ReadAt(fd, c.pos, reinterpret_cast<char *>(data), c.size);
}
