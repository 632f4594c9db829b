/*
 * Builds a frame index for a Matroska or WebM file by walking its elements with positioned reads,
 * filling the same AviIndexedVideo structure the AVI reader fills. Element headers go through a
 * windowed reader that also enforces a byte budget; small master elements are loaded whole and
 * split into children, while clusters are stepped through block by block. The walk needs the track
 * description before the first cluster, because blocks are picked by track number. Chunks and
 * presentation times are gathered in file order, side by side, and ranked by shown time at the
 * end. An unexpected layout makes the read return false rather than give a partial index.
 */
#include "platform/VideoDecoderMkv.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
// Ids are written with their length marker kept, as VarInt returns them with keepMarker set;
// 0x1A45DFA3 starts with the bits 0001, which makes it four bytes long.
constexpr uint32_t kEbml = 0x1A45DFA3, kDocType = 0x4282, kSegment = 0x18538067;
constexpr uint32_t kInfo = 0x1549A966, kTimestampScale = 0x2AD7B1;
constexpr uint32_t kTracks = 0x1654AE6B, kTrackEntry = 0xAE, kTrackNumber = 0xD7, kTrackType = 0x83,
                   kCodecId = 0x86, kCodecPrivate = 0x63A2, kVideo = 0xE0, kPixelWidth = 0xB0,
                   kPixelHeight = 0xBA, kDisplayWidth = 0x54B0, kDisplayHeight = 0x54BA,
                   kDisplayUnit = 0x54B2, kContentEncodings = 0x6D80,
                   kTrackTimestampScale = 0x23314F;
constexpr uint32_t kCues = 0x1C53BB6B, kCluster = 0x1F43B675, kTimestamp = 0xE7,
                   kSimpleBlock = 0xA3, kBlockGroup = 0xA0, kBlock = 0xA1, kReferenceBlock = 0xFB,
                   kBlockAdditions = 0x75A1;
// VarInt maps an all-ones size of any length to this one value. Being the largest uint64_t, it
// also fails the plain "size > bytes left" test in Children without a case of its own.
constexpr uint64_t kUnknownSize = ~uint64_t(0);

// Without Cues libavformat seeks by walking the clusters itself; beyond this
// it is left to do so rather than have the open walk them all here.
constexpr int64_t kMostBytesWithoutCues = int64_t(512) << 20;
constexpr int64_t kMostHeaderBytes = int64_t(16) << 20;
// Bounds the growth of the chunk and time vectors, whatever number of tiny blocks a file holds.
constexpr size_t kMostBlocks = size_t(40) << 20;

// Positioned reads through a window, so that the walk over block headers
// does not make a system call per header.
class Reader
{
public:
    // The descriptor is borrowed: it must stay open while the reader is used and is not closed
    // here.
    Reader(int fd, int64_t size, int64_t most) : fd(fd), size(size), most(most) {}

    // Copies `count` bytes at `pos`, or returns false past the file's end, on a read error or once
    // the budget is spent. The range test subtracts instead of adding, so a huge `pos` cannot
    // overflow; a `count` larger than the file makes the right side negative and fails too.
    bool Read(int64_t pos, uint8_t *out, int64_t count)
    {
        if (pos < 0 || count < 0 || pos > size - count)
            return false;
        // Reads larger than the window go straight to the caller's buffer and leave the window as
        // it was, but still count against the budget.
        if (count > kWindow)
        {
            walked += count;
            return walked <= most && ReadFileAt(fd, pos, out, count);
        }
        // The window is used only when it holds the whole range; otherwise it is refilled starting
        // at `pos`, so stepping backwards costs a new read.
        if (pos < windowPos || pos + count > windowPos + windowSize)
        {
            windowPos = pos;
            windowSize = std::min<int64_t>(kWindow, size - pos);
            window.resize(size_t(kWindow));
            // The whole refill is charged, not the few bytes asked for. With a budget of 32 MiB
            // that is 512 refills of 64 KiB, so a file whose block headers lie more than 64 KiB
            // apart runs out after about 512 blocks.
            walked += windowSize;
            if (walked > most || !ReadFileAt(fd, pos, window.data(), windowSize))
            {
                // The buffer may be partly overwritten by now; an empty window keeps later calls
                // from being served out of it.
                windowSize = 0;
                return false;
            }
        }
        std::memcpy(out, window.data() + (pos - windowPos), size_t(count));
        return true;
    }

private:
    static constexpr int64_t kWindow = 64 * 1024;

    const int fd;
    const int64_t size;
    const int64_t most; // bytes the walk may read
    std::vector<uint8_t> window;
    int64_t windowPos = 0;
    int64_t windowSize = 0;
    int64_t walked = 0;
};

// A variable-length number of 1 to 8 bytes at p (n bytes there): its value
// with the length marker removed (ids keep it) and its length; 0 for none.
int VarInt(const uint8_t *p, int64_t n, bool keepMarker, uint64_t &value)
{
    // A zero first byte would mean a length above 8, and the loop below relies on finding a set
    // bit.
    if (n < 1 || p[0] == 0)
        return 0;
    int length = 1;
    while (!(p[0] & (0x80 >> (length - 1))))
        ++length;
    if (length > n)
        return 0;
    // The bytes 0x40 0x02 have length 2; the mask 0xFF >> 2 clears the marker and the value is 2.
    uint64_t v = keepMarker ? p[0] : p[0] & (0xFF >> length);
    bool allOnes = v == uint64_t(0xFF >> length);
    for (int i = 1; i < length; ++i)
    {
        v = v << 8 | p[i];
        allOnes = allOnes && p[i] == 0xFF;
    }
    // A size byte of 0xFF leaves 0x7F, all value bits set, and so means unknown; 0x81 is plainly
    // 1.
    value = !keepMarker && allOnes ? kUnknownSize : v;
    return length;
}

struct Element
{
    uint32_t id = 0;
    int64_t data = 0;             // where its content begins
    uint64_t size = kUnknownSize; // of its content
    // Valid only for a known size: the unknown one would convert to -1 and give a position before
    // the content.
    int64_t End() const { return data + int64_t(size); }
};

// The element header at `pos`, within `end`. False where none fits: a
// size of unknown length is allowed only where `unknownAllowed`.
bool ReadElement(Reader &r, int64_t pos, int64_t end, Element &e, bool unknownAllowed = false)
{
    // Twelve bytes hold the longest header taken: an id of 4 and a size of 8.
    uint8_t h[12] = {};
    const int64_t n = std::min<int64_t>(12, end - pos);
    if (n < 2 || !r.Read(pos, h, n))
        return false;
    uint64_t id = 0, size = 0;
    const int idLength = VarInt(h, n, true, id);
    // With ids held to four bytes, the cast to uint32_t below loses nothing.
    if (idLength == 0 || idLength > 4)
        return false;
    const int sizeLength = VarInt(h + idLength, n - idLength, false, size);
    if (sizeLength == 0)
        return false;
    e.id = uint32_t(id);
    e.data = pos + idLength + sizeLength;
    e.size = size;
    if (size == kUnknownSize)
        return unknownAllowed;
    // Both lengths were checked against the bytes left, so `end - e.data` is not negative and the
    // cast is sound. A child can therefore never reach past its parent.
    return size <= uint64_t(end - e.data);
}

// The children of a master element held in memory.
struct Bytes
{
    // A view into someone else's buffer, which must outlive it and must not be resized meanwhile.
    const uint8_t *p = nullptr;
    int64_t n = 0;
};

struct Child
{
    uint32_t id = 0;
    Bytes body;
};

// Splits a master element into its direct children without copying their contents. On false `out`
// may hold the children found before the bad one.
bool Children(Bytes parent, std::vector<Child> &out)
{
    out.clear();
    for (int64_t at = 0; at < parent.n;)
    {
        uint64_t id = 0, size = 0;
        const int idLength = VarInt(parent.p + at, parent.n - at, true, id);
        if (idLength == 0 || idLength > 4)
            return false;
        const int sizeLength =
            VarInt(parent.p + at + idLength, parent.n - at - idLength, false, size);
        // The position moves past the header first, so that the size is compared with what is left
        // for the content alone.
        at += idLength + sizeLength;
        if (sizeLength == 0 || size > uint64_t(parent.n - at))
            return false;
        out.push_back({uint32_t(id), {parent.p + at, int64_t(size)}});
        at += int64_t(size);
    }
    return true;
}

// Reads a big-endian number of up to 8 bytes: 0x01 0x00 gives 256, and an empty element gives 0.
bool Unsigned(Bytes b, uint64_t &v)
{
    if (b.n > 8)
        return false;
    v = 0;
    for (int64_t i = 0; i < b.n; ++i)
        v = v << 8 | b.p[i];
    return true;
}

struct Track
{
    uint64_t number = 0;
    QByteArray codec;
    QByteArray privateData;
    uint64_t width = 0;
    uint64_t height = 0;
    bool unusual = false; // content encodings, a display size of its own, ...
};

// False means the entry is malformed; a well-formed one that needs libavformat only sets
// `unusual`. The caller looks at that mark for the video track alone, so an audio track with
// content encodings does not turn the file away.
bool ReadTrack(Bytes entry, Track &t, uint64_t &type)
{
    std::vector<Child> children, video;
    if (!Children(entry, children))
        return false;
    type = 0;
    for (const Child &c : children)
    {
        uint64_t v = 0;
        switch (c.id)
        {
        case kTrackNumber:
            if (!Unsigned(c.body, t.number))
                return false;
            break;
        case kTrackType:
            if (!Unsigned(c.body, type))
                return false;
            break;
        case kCodecId:
            // Copied, because the entry's bytes sit in a buffer that the caller reuses for the
            // next header element.
            t.codec = QByteArray(reinterpret_cast<const char *>(c.body.p), qsizetype(c.body.n));
            break;
        case kCodecPrivate:
            t.privateData =
                QByteArray(reinterpret_cast<const char *>(c.body.p), qsizetype(c.body.n));
            break;
        case kContentEncodings:
            t.unusual = true;
            break;
        case kTrackTimestampScale:
            // A float; anything but 1.0 (as 4 or 8 bytes) changes the times.
            if (!(c.body.n == 4 && std::memcmp(c.body.p, "\x3F\x80\x00\x00", 4) == 0) &&
                !(c.body.n == 8 && std::memcmp(c.body.p, "\x3F\xF0\0\0\0\0\0\0", 8) == 0))
                t.unusual = true;
            break;
        case kVideo: {
            if (!Children(c.body, video))
                return false;
            uint64_t displayWidth = 0, displayHeight = 0;
            // The fields can come in any order, so the display size is compared with the pixel
            // size only after the loop. A display size of 0 counts as not stated; 720 pixels shown
            // as 1024 marks the track unusual.
            for (const Child &f : video)
            {
                if (f.id == kPixelWidth && !Unsigned(f.body, t.width))
                    return false;
                if (f.id == kPixelHeight && !Unsigned(f.body, t.height))
                    return false;
                if (f.id == kDisplayWidth && !Unsigned(f.body, displayWidth))
                    return false;
                if (f.id == kDisplayHeight && !Unsigned(f.body, displayHeight))
                    return false;
                if (f.id == kDisplayUnit && (!Unsigned(f.body, v) || v != 0))
                    t.unusual = true;
            }
            // A pixel aspect of its own is libavformat's to work out.
            if ((displayWidth != 0 && displayWidth != t.width) ||
                (displayHeight != 0 && displayHeight != t.height))
                t.unusual = true;
            break;
        }
        default:
            break;
        }
    }
    return true;
}

// Null refuses the file. VP8 and VP9 are taken only when the track carries no private data.
const char *DecoderFor(const Track &t)
{
    if (t.codec == "V_MPEG4/ISO/AVC")
        return "h264";
    if (t.codec == "V_MPEGH/ISO/HEVC")
        return "hevc";
    if (t.codec == "V_VP8" && t.privateData.isEmpty())
        return "vp8";
    if (t.codec == "V_VP9" && t.privateData.isEmpty())
        return "vp9";
    return nullptr;
}

// The block at `e` (a SimpleBlock, or the Block of a BlockGroup): when it is
// of track `number`, its frame as a chunk and its time relative to the cluster.
// False on a block that cannot be read or is laced.
bool ReadBlock(Reader &r, const Element &e, uint64_t number, bool &ours,
               AviIndexedVideo::Chunk &chunk, int16_t &relative, uint8_t &flags)
{
    // Eleven bytes are the longest block header: a track number of up to 8, two of time and one of
    // flags. Four are the shortest.
    uint8_t h[12] = {};
    const int64_t n = std::min<int64_t>(12, int64_t(e.size));
    if (n < 4 || !r.Read(e.data, h, n))
        return false;
    uint64_t track = 0;
    const int length = VarInt(h, n, false, track);
    if (length == 0 || length + 3 > n)
        return false;
    ours = track == number;
    if (!ours)
        return true;
    // The time is a signed big-endian offset: 0xFF 0xFE is -2, a frame shown two ticks before the
    // cluster's time.
    relative = int16_t(uint16_t(h[length] << 8 | h[length + 1]));
    flags = h[length + 2];
    if (flags & 0x06)
        return false; // laced
    const int64_t header = length + 3;
    // The frame must have at least one byte. With content at 1000, a size of 504 and a one-byte
    // track number, the header takes 4 bytes and the chunk is 500 bytes at 1004.
    if (int64_t(e.size) <= header || e.size - uint64_t(header) > uint64_t(INT32_MAX))
        return false;
    chunk.pos = e.data + header;
    chunk.size = uint32_t(e.size - uint64_t(header));
    return true;
}

// Every block of the track in the cluster at `cluster`.
bool ReadCluster(Reader &r, const Element &cluster, uint64_t number, AviIndexedVideo &video,
                 std::vector<int64_t> &pts)
{
    // Stands for "no cluster time seen yet"; a real time cannot equal it, as times are stored
    // non-negative.
    int64_t base = INT64_MIN;
    for (int64_t at = cluster.data; at < cluster.End();)
    {
        Element e;
        if (!ReadElement(r, at, cluster.End(), e))
            return false;
        // Moved on before the element is handled, so that each `continue` below goes to the next
        // one.
        at = e.End();
        if (e.id == kTimestamp)
        {
            uint8_t b[8];
            uint64_t v = 0;
            // The size test must come first, as it keeps the read within `b`. Halving the upper
            // limit leaves room to add a block's relative time without overflow.
            if (e.size > 8 || !r.Read(e.data, b, int64_t(e.size)) ||
                !Unsigned({b, int64_t(e.size)}, v) || v > uint64_t(INT64_MAX / 2))
                return false;
            base = int64_t(v);
            continue;
        }
        // A SimpleBlock is itself the block to read; for a BlockGroup this is replaced by the
        // Block found inside.
        Element block = e;
        bool key = false;
        if (e.id == kBlockGroup)
        {
            bool haveBlock = false;
            // A Block has no key flag of its own: it counts as a key frame unless the group names
            // a reference to another frame.
            key = true;
            for (int64_t in = e.data; in < e.End();)
            {
                Element c;
                if (!ReadElement(r, in, e.End(), c))
                    return false;
                in = c.End();
                if (c.id == kBlock)
                {
                    if (haveBlock)
                        return false;
                    haveBlock = true;
                    block = c;
                }
                else if (c.id == kReferenceBlock)
                    key = false;
                else if (c.id == kBlockAdditions)
                    return false;
            }
            if (!haveBlock)
                return false;
        }
        else if (e.id != kSimpleBlock)
            continue;
        bool ours = false;
        AviIndexedVideo::Chunk chunk;
        int16_t relative = 0;
        uint8_t flags = 0;
        if (!ReadBlock(r, block, number, ours, chunk, relative, flags))
            return false;
        if (!ours)
            continue;
        if (base == INT64_MIN || video.chunks.size() >= kMostBlocks)
            return false; // a block before the cluster's time
        // Only a SimpleBlock states the key frame in its flags, in the top bit.
        if (e.id == kSimpleBlock)
            key = (flags & 0x80) != 0;
        chunk.key = key;
        // The chunk and its time are added together, so one index means the same block in both
        // vectors; the ranking relies on it.
        video.chunks.push_back(chunk);
        pts.push_back(base + relative);
    }
    return true;
}
} // namespace

// Fills `video` from the file's single video track. `mostBytes` limits all reads of the walk
// together, header elements and windows alike. The result is usable only on true, since a late
// failure leaves `video` partly filled.
bool ReadMkvIndex(int fd, int64_t size, int64_t mostBytes, AviIndexedVideo &video)
{
    Reader r(fd, size, mostBytes);
    Element ebml;
    // The size limit keeps the buffer below small whatever the header claims.
    if (!ReadElement(r, 0, size, ebml) || ebml.id != kEbml || ebml.size > 4096)
        return false;
    std::vector<uint8_t> headBytes(size_t(ebml.size));
    std::vector<Child> children;
    if (!r.Read(ebml.data, headBytes.data(), int64_t(ebml.size)) ||
        !Children({headBytes.data(), int64_t(ebml.size)}, children))
        return false;
    bool matroska = false;
    for (const Child &c : children)
    {
        const std::string_view type(reinterpret_cast<const char *>(c.body.p), size_t(c.body.n));
        if (c.id == kDocType && (type == "matroska" || type == "webm"))
            matroska = true;
    }
    Element segment;
    if (!matroska || !ReadElement(r, ebml.End(), size, segment, true) || segment.id != kSegment)
        return false;
    // A segment of unknown size, as written by muxers that cannot go back to fill it in, is taken
    // to run to the file's end.
    const int64_t segmentEnd = segment.size == kUnknownSize ? size : segment.End();

    video = AviIndexedVideo();
    // Without this ReadAviChunk would look for an AVI chunk header in the 8 bytes before each
    // frame.
    video.chunkHeaders = false;
    // One millisecond, the format's default, holds when Info states no scale.
    uint64_t timestampScale = 1000000;
    Track track;
    bool haveTracks = false, haveCues = false;
    int videoTracks = 0;
    std::vector<int64_t> pts;
    std::vector<uint8_t> bytes;
    for (int64_t at = segment.data; at < segmentEnd;)
    {
        Element e;
        if (!ReadElement(r, at, segmentEnd, e))
            return false;
        at = e.End();
        // These two are loaded whole; `children` then points into `bytes` and is valid until the
        // next such element is loaded.
        if (e.id == kInfo || e.id == kTracks)
        {
            if (e.size > uint64_t(kMostHeaderBytes))
                return false;
            bytes.resize(size_t(e.size));
            if (!r.Read(e.data, bytes.data(), int64_t(e.size)) ||
                !Children({bytes.data(), int64_t(e.size)}, children))
                return false;
        }
        if (e.id == kInfo)
        {
            for (const Child &c : children)
            {
                if (c.id == kTimestampScale && !Unsigned(c.body, timestampScale))
                    return false;
            }
        }
        else if (e.id == kTracks)
        {
            if (haveTracks)
                return false;
            haveTracks = true;
            int index = 0;
            for (const Child &c : children)
            {
                if (c.id != kTrackEntry)
                    continue;
                Track t;
                uint64_t type = 0;
                if (!ReadTrack(c.body, t, type))
                    return false;
                if (type == 1)
                {
                    ++videoTracks;
                    track = t;
                    // Counts track entries of every type from 0, so a video track after one audio
                    // track is stream 1.
                    video.stream = index;
                }
                ++index;
            }
            // With several video tracks `track` would hold the last one, so anything but exactly
            // one is refused before a cluster is read.
            if (videoTracks != 1 || track.unusual || track.number == 0 || !DecoderFor(track))
                return false;
        }
        else if (e.id == kCues)
            haveCues = true;
        else if (e.id == kCluster)
        {
            // Tracks come before the first cluster in every muxer's files.
            if (!haveTracks || !ReadCluster(r, e, track.number, video, pts))
                return false;
        }
    }
    // The upper limits make the later casts to int and uint32_t lossless, and a zero scale would
    // leave all times without a unit.
    if (!haveTracks || video.chunks.empty() || (!haveCues && size > kMostBytesWithoutCues) ||
        timestampScale == 0 || timestampScale > uint64_t(INT32_MAX) || track.width == 0 ||
        track.height == 0 || track.width > uint64_t(INT32_MAX) ||
        track.height > uint64_t(INT32_MAX))
        return false;

    // Each block's frame number, by the order its frame is shown.
    if (!RankByShownTime(pts, video))
        return false;
    video.decoder = DecoderFor(track);
    video.extradata = track.privateData;
    if (video.decoder == std::string_view("h264"))
    {
        // The private data must be an avcC record: version 1, and at least 7 bytes.
        if (video.extradata.size() < 7 || video.extradata[0] != 1)
            return false;
        // The low two bits hold the length's byte count minus one: 0xFF gives 3 + 1 = 4.
        video.nalLengthSize = (video.extradata[4] & 3) + 1;
    }
    else if (video.decoder == std::string_view("hevc") &&
             (video.extradata.size() < 23 || video.extradata[0] != 1))
        return false;
    // Moved only now, after the ranking has read the times.
    video.pts = std::move(pts);
    video.width = int(track.width);
    video.height = int(track.height);
    // Times count in the segment's timestamp scale (nanoseconds each).
    const uint64_t g = std::gcd(timestampScale, uint64_t(1000000000));
    // Scale over rate is the length of one tick in seconds. The default 1000000 has a divisor of
    // 1000000 and gives 1/1000; 1001000 has a divisor of 1000 and gives 1001/1000000.
    video.scale = uint32_t(timestampScale / g);
    video.rate = uint32_t(1000000000 / g);
    // The number of blocks found stands in for a stated frame count, as none is read from the
    // headers.
    video.length = int64_t(video.chunks.size());
    // The first block in file order must be a key frame, or decoding would have nowhere to start.
    return video.chunks.front().key;
}
