#include "platform/VideoDecoderAvi.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>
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

// Walks hdrl: the first video strl, and its OpenDML super index when it has
// one (into `superIndex`). False on a layout not taken.
bool ReadHeaderList(const char *p, int64_t n, AviIndexedVideo &video, QByteArray &superIndex)
{
    int strl = 0;
    bool found = false;
    for (int64_t at = 0; at + 8 <= n;)
    {
        const uint32_t id = Le32(p + at);
        const int64_t size = Le32(p + at + 4);
        if (at + 8 + size > n)
            return false;
        if (id == Tag("LIST") && size >= 4 && Le32(p + at + 8) == Tag("strl"))
        {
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
                    video.height = int(int32_t(Le32(c + 8)));
                    video.bitCount = Le16(c + 14);
                    video.compression = Le32(c + 16);
                    video.extradata = QByteArray(c + 40, qsizetype(csize - 40));
                    found = true;
                }
                else if (cid == Tag("indx") && isVideo && superIndex.isNull())
                    superIndex = QByteArray(c, qsizetype(csize));
                in += 8 + csize + (csize & 1);
            }
            ++strl;
        }
        at += 8 + size + (size & 1);
    }
    // Stream numbers are two digits; top-down, palette and raw pictures take
    // libavformat's handling.
    return found && video.stream < 100 && video.width > 0 && video.height > 0 &&
           video.compression != 0 && video.bitCount > 8 && video.scale > 0 && video.rate > 0;
}
} // namespace

bool ReadFileAt(int fd, int64_t pos, void *data, int64_t count)
{
    auto *bytes = static_cast<char *>(data);
    int64_t done = 0;
    while (done < count)
    {
        const ssize_t n = ::pread(fd, bytes + done, size_t(count - done), off_t(pos + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool RankByShownTime(const std::vector<int64_t> &pts, AviIndexedVideo &video)
{
    std::vector<std::pair<int64_t, int64_t>> shown(pts.size());
    for (size_t i = 0; i < pts.size(); ++i)
        shown[i] = {pts[i], int64_t(i)};
    std::sort(shown.begin(), shown.end());
    video.ranks.resize(pts.size());
    for (size_t k = 0; k < shown.size(); ++k)
    {
        if (k > 0 && shown[k].first == shown[k - 1].first)
            return false;
        video.ranks[size_t(shown[k].second)] = int64_t(k);
    }
    return true;
}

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

namespace
{
// Where chunk data may lie: the movi lists of the RIFF parts.
struct Span
{
    int64_t begin = 0;
    int64_t end = 0;
};

bool Inside(const std::vector<Span> &spans, int64_t begin, int64_t end)
{
    for (const Span &s : spans)
    {
        if (begin >= s.begin && end <= s.end)
            return true;
    }
    return false;
}

// The idx1 entries of the video stream. Offsets count from the "movi" tag,
// or from the file's start in some muxers: the first entry of the stream
// tells which by the chunk it names.
bool ReadIdx1(int fd, int64_t size, int64_t idx1Pos, int64_t idx1Size, const Span &movi,
              AviIndexedVideo &video)
{
    if (idx1Pos < 0 || idx1Size < 16 || idx1Size > kMostIndexBytes || idx1Pos + idx1Size > size)
        return false;
    QByteArray index(qsizetype(idx1Size), '\0');
    if (!ReadFileAt(fd, idx1Pos, index.data(), index.size()))
        return false;
    const int64_t moviPos = movi.begin - 4; // the "movi" tag
    const char *p = index.constData();
    const int64_t entries = idx1Size / 16;
    int64_t base = -1;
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
        if (length > uint32_t(INT32_MAX))
            return false;
        if (length == 0)
            continue; // a dropped frame: libavformat's index leaves it out too
        if (base < 0)
        {
            for (const int64_t candidate : {moviPos, int64_t(0)})
            {
                char h[8];
                if (candidate + offset + 8 <= size && ReadFileAt(fd, candidate + offset, h, 8) &&
                    Le32(h) == id && Le32(h + 4) == length)
                {
                    base = candidate;
                    break;
                }
            }
            if (base < 0)
                return false;
        }
        const int64_t pos = base + offset + 8;
        if (pos < movi.begin || pos + length > movi.end)
            return false;
        video.chunks.push_back({pos, length, (Le32(e + 4) & kKeyFrame) != 0});
    }
    return base >= 0;
}

// The RIFF parts after the first (OpenDML's AVIX): their movi lists. The walk
// ends at the file's end or at anything that is no AVIX part.
bool ReadExtensionParts(int fd, int64_t size, int64_t at, std::vector<Span> &movis)
{
    constexpr int kMostParts = 16384; // parts are about 1 GiB each
    for (int part = 0; part < kMostParts && at + 12 <= size; ++part)
    {
        char h[12];
        if (!ReadFileAt(fd, at, h, 12))
            return false;
        if (Le32(h) != Tag("RIFF") || Le32(h + 8) != Tag("AVIX"))
            return true;
        const int64_t end = std::min<int64_t>(size, at + 8 + int64_t(Le32(h + 4)));
        int chunks = 0;
        for (int64_t in = at + 12; in + 12 <= end;)
        {
            char c[12];
            if (++chunks > 256 || !ReadFileAt(fd, in, c, 12))
                return false;
            const int64_t csize = Le32(c + 4);
            if (Le32(c) == 0)
                return false;
            if (Le32(c) == Tag("LIST") && Le32(c + 8) == Tag("movi"))
            {
                if (in + 8 + csize > size)
                    return false;
                movis.push_back({in + 12, in + 8 + csize});
            }
            in += 8 + csize + (csize & 1);
        }
        at = at + 8 + int64_t(Le32(h + 4));
        at += at & 1;
    }
    return true;
}

// OpenDML: the video stream's super index (AVI_INDEX_OF_INDEXES) names its
// standard index chunks (ix##, AVI_INDEX_OF_CHUNKS) in the RIFF parts; each
// of those gives a base offset and, per frame, the data's offset from it and
// its size, whose top bit marks a frame that is not a key frame.
bool ReadOpenDmlIndex(int fd, int64_t size, const QByteArray &superIndex,
                      const std::vector<Span> &movis, AviIndexedVideo &video)
{
    constexpr int kSuperHeader = 24, kSuperEntry = 16, kStdHeader = 24, kStdEntry = 8;
    constexpr uint8_t kIndexOfIndexes = 0x00, kIndexOfChunks = 0x01;
    const char *p = superIndex.constData();
    if (superIndex.size() < kSuperHeader || Le16(p) != kSuperEntry / 4 || uint8_t(p[2]) != 0 ||
        uint8_t(p[3]) != kIndexOfIndexes || !IsVideoChunk(Le32(p + 8), video.stream))
        return false;
    const int64_t entries = Le32(p + 4);
    if (entries == 0 || entries > (superIndex.size() - kSuperHeader) / kSuperEntry)
        return false;
    const char ix[2] = {char('0' + video.stream / 10), char('0' + video.stream % 10)};
    const uint32_t ixId = uint32_t('i') | uint32_t('x') << 8 | uint32_t(uint8_t(ix[0])) << 16 |
                          uint32_t(uint8_t(ix[1])) << 24;
    int64_t frames = 0;
    for (int64_t i = 0; i < entries; ++i)
    {
        const char *e = p + kSuperHeader + i * kSuperEntry;
        int64_t offset = 0;
        std::memcpy(&offset, e, 8);
        if (offset < 12 || offset > size - 8 - kStdHeader)
            return false;
        char h[8 + kStdHeader];
        if (!ReadFileAt(fd, offset, h, sizeof h))
            return false;
        const int64_t csize = Le32(h + 4);
        const char *s = h + 8;
        if (Le32(h) != ixId || csize < kStdHeader || offset + 8 + csize > size ||
            Le16(s) != kStdEntry / 4 || uint8_t(s[2]) != 0 || uint8_t(s[3]) != kIndexOfChunks ||
            !IsVideoChunk(Le32(s + 8), video.stream))
            return false;
        const int64_t count = Le32(s + 4);
        frames += count;
        // As many frames as idx1 may hold at most.
        if (count > (csize - kStdHeader) / kStdEntry || frames > kMostIndexBytes / 16)
            return false;
        int64_t base = 0;
        std::memcpy(&base, s + 12, 8);
        if (base < 0 || base > size)
            return false;
        std::vector<char> list(size_t(count * kStdEntry));
        if (!ReadFileAt(fd, offset + 8 + kStdHeader, list.data(), int64_t(list.size())))
            return false;
        for (int64_t k = 0; k < count; ++k)
        {
            const uint32_t word = Le32(list.data() + k * kStdEntry + 4);
            const uint32_t length = word & 0x7FFFFFFFu;
            if (length == 0)
                continue; // a dropped frame, as in idx1
            const int64_t pos = base + int64_t(Le32(list.data() + k * kStdEntry));
            if (!Inside(movis, pos - 8, pos + length))
                return false;
            video.chunks.push_back({pos, length, (word & 0x80000000u) == 0});
        }
    }
    if (video.chunks.empty())
        return false;
    // The first frame must be where its entry says, as in idx1.
    char h[8];
    const AviIndexedVideo::Chunk &first = video.chunks.front();
    return ReadFileAt(fd, first.pos - 8, h, 8) && IsVideoChunk(Le32(h), video.stream) &&
           Le32(h + 4) == first.size;
}
} // namespace

bool ReadAviIndex(int fd, int64_t size, AviIndexedVideo &video)
{
    video = AviIndexedVideo();
    char head[12];
    if (size < 12 || !ReadFileAt(fd, 0, head, 12) || Le32(head) != Tag("RIFF") ||
        Le32(head + 8) != Tag("AVI "))
        return false;
    const int64_t riffEnd = std::min<int64_t>(size, int64_t(Le32(head + 4)) + 8);
    bool haveHeader = false;
    QByteArray superIndex;
    int64_t moviPos = -1, moviEnd = -1, idx1Pos = -1, idx1Size = 0;
    // The plain layout has a handful of top-level chunks; a run of zeros
    // (a hole where the rest of a download never came) ends the walk.
    int chunks = 0;
    for (int64_t at = 12; at + 12 <= riffEnd;)
    {
        char h[12];
        if (++chunks > 256 || !ReadFileAt(fd, at, h, 12))
            return false;
        const uint32_t id = Le32(h);
        const int64_t csize = Le32(h + 4);
        if (id == 0)
            return false;
        if (id == Tag("LIST") && Le32(h + 8) == Tag("hdrl") && !haveHeader)
        {
            if (csize < 4 || csize > kMostHeaderBytes || at + 8 + csize > size)
                return false;
            QByteArray list(qsizetype(csize - 4), '\0');
            if (!ReadFileAt(fd, at + 12, list.data(), list.size()) ||
                !ReadHeaderList(list.constData(), list.size(), video, superIndex))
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
            idx1Pos = at + 8;
            idx1Size = csize;
        }
        at += 8 + csize + (csize & 1);
    }
    if (!haveHeader || moviPos < 0 || moviEnd > size)
        return false;
    const Span movi{moviPos + 4, moviEnd};
    if (!superIndex.isNull())
    {
        // OpenDML's index covers every part; idx1, when there is one, only the first.
        std::vector<Span> movis{movi};
        int64_t next = int64_t(Le32(head + 4)) + 8;
        next += next & 1;
        if (!ReadExtensionParts(fd, size, next, movis))
            return false;
        if (!ReadOpenDmlIndex(fd, size, superIndex, movis, video))
        {
            // Index kinds not taken here are left to libavformat as they are.
            const char *p = superIndex.constData();
            video.openDmlDamaged = superIndex.size() >= 4 && Le16(p) == 4 && p[2] == 0 && p[3] == 0;
            video.chunks.clear();
            return false;
        }
        video.openDml = true;
    }
    else if (!ReadIdx1(fd, size, idx1Pos, idx1Size, movi, video))
        return false;
    return !video.chunks.empty() && video.chunks.front().key;
}

bool ReadAviChunk(int fd, const AviIndexedVideo &video, const AviIndexedVideo::Chunk &c,
                  uint8_t *data)
{
    char h[8];
    const bool headerMatches =
        !video.chunkHeaders || (ReadFileAt(fd, c.pos - 8, h, 8) &&
                                IsVideoChunk(Le32(h), video.stream) && Le32(h + 4) == c.size);
    if (!headerMatches)
        return false;
    return ReadFileAt(fd, c.pos, data, c.size);
}
