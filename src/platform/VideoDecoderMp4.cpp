#include "platform/VideoDecoderMp4.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <vector>

namespace
{
constexpr uint32_t Type(const char (&s)[5])
{
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 |
           uint32_t(uint8_t(s[2])) << 8 | uint32_t(uint8_t(s[3]));
}

uint32_t Be32(const uint8_t *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint64_t Be64(const uint8_t *p)
{
    return uint64_t(Be32(p)) << 32 | Be32(p + 4);
}

uint16_t Be16(const uint8_t *p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

// The moov box of a long film holds a few megabytes of tables.
constexpr int64_t kMostMoovBytes = int64_t(256) << 20;

// A box's payload in memory.
struct Bytes
{
    const uint8_t *p = nullptr;
    int64_t n = 0;
};

// The payload of the first child box of `type` among the boxes laid end to
// end in `in`; false when there is none or the boxes do not fit.
bool Child(Bytes in, uint32_t type, Bytes &out)
{
    for (int64_t at = 0; at + 8 <= in.n;)
    {
        int64_t size = Be32(in.p + at);
        int64_t header = 8;
        if (size == 1)
        {
            if (at + 16 > in.n || Be64(in.p + at + 8) > uint64_t(in.n))
                return false;
            size = int64_t(Be64(in.p + at + 8));
            header = 16;
        }
        else if (size == 0)
            size = in.n - at; // to the end of the parent
        if (size < header || at + size > in.n)
            return false;
        if (Be32(in.p + at + 4) == type)
        {
            out = {in.p + at + header, size - header};
            return true;
        }
        at += size;
    }
    return false;
}

bool Path(Bytes in, std::initializer_list<uint32_t> types, Bytes &out)
{
    for (const uint32_t type : types)
    {
        if (!Child(in, type, in))
            return false;
    }
    out = in;
    return true;
}

// A full box's table: `count` entries of `width` bytes after version, flags
// and the count (and `skip` bytes more); false when they do not fit.
bool Table(Bytes box, int64_t width, int64_t skip, uint32_t &count, const uint8_t *&entries)
{
    if (box.n < 8 + skip)
        return false;
    count = Be32(box.p + 4 + skip);
    entries = box.p + 8 + skip;
    return int64_t(count) <= (box.n - 8 - skip) / width;
}

// Timescale of an mvhd or mdhd box; 0 when the box is too short.
uint32_t Timescale(Bytes box)
{
    const int64_t at = box.n > 0 && box.p[0] == 1 ? 20 : 12;
    return box.n >= at + 4 ? Be32(box.p + at) : 0;
}

struct Codec
{
    uint32_t entry;
    uint32_t config;
    const char *decoder;
};
const Codec kCodecs[] = {
    {Type("avc1"), Type("avcC"), "h264"},
    {Type("hvc1"), Type("hvcC"), "hevc"},
    {Type("hev1"), Type("hvcC"), "hevc"},
};

// The one sample description: codec, frame size, configuration, pixel aspect.
bool ReadDescription(Bytes stsd, AviIndexedVideo &video)
{
    if (stsd.n < 8 + 8 || Be32(stsd.p + 4) != 1)
        return false;
    const Bytes entries{stsd.p + 8, stsd.n - 8};
    const int64_t size = Be32(entries.p);
    if (size < 8 + 78 || size > entries.n)
        return false;
    const uint32_t type = Be32(entries.p + 4);
    const Bytes entry{entries.p + 8, size - 8};
    const Codec *codec = nullptr;
    for (const Codec &c : kCodecs)
        codec = c.entry == type ? &c : codec;
    if (!codec)
        return false;
    video.compression = type;
    video.decoder = codec->decoder;
    video.width = Be16(entry.p + 24);
    video.height = Be16(entry.p + 26);
    const Bytes boxes{entry.p + 78, entry.n - 78};
    Bytes config;
    if (!Child(boxes, codec->config, config) || config.n <= 0 || config.n > (1 << 20))
        return false;
    video.extradata = QByteArray(reinterpret_cast<const char *>(config.p), qsizetype(config.n));
    Bytes pasp;
    if (Child(boxes, Type("pasp"), pasp) && pasp.n >= 8)
    {
        const uint32_t h = Be32(pasp.p), v = Be32(pasp.p + 4);
        if (h > 0 && v > 0 && h <= INT32_MAX && v <= INT32_MAX)
        {
            video.aspectNum = int(h);
            video.aspectDen = int(v);
        }
    }
    return video.width > 0 && video.height > 0;
}

// Positions and sizes of the samples, from the chunk offsets, the samples
// per chunk and the sample sizes.
bool ReadSamples(Bytes stbl, int64_t fileSize, AviIndexedVideo &video)
{
    Bytes stsz, stsc, stco;
    uint32_t sampleCount = 0, stscCount = 0, chunkCount = 0;
    const uint8_t *sizes = nullptr, *runs = nullptr, *offsets = nullptr;
    if (!Child(stbl, Type("stsz"), stsz) || stsz.n < 12 || !Child(stbl, Type("stsc"), stsc) ||
        !Table(stsc, 12, 0, stscCount, runs) || stscCount == 0)
        return false;
    const uint32_t fixedSize = Be32(stsz.p + 4);
    sampleCount = Be32(stsz.p + 8);
    sizes = stsz.p + 12;
    if (sampleCount == 0 || (fixedSize == 0 && int64_t(sampleCount) > (stsz.n - 12) / 4))
        return false;
    const bool wide = Child(stbl, Type("co64"), stco);
    if (!wide && !Child(stbl, Type("stco"), stco))
        return false;
    if (!Table(stco, wide ? 8 : 4, 0, chunkCount, offsets) || chunkCount == 0)
        return false;
    video.chunks.reserve(sampleCount);
    uint32_t sample = 0;
    for (uint32_t run = 0; run < stscCount; ++run)
    {
        const uint8_t *r = runs + 12 * run;
        const uint32_t first = Be32(r);
        const uint32_t perChunk = Be32(r + 4);
        const uint32_t last = run + 1 < stscCount ? Be32(r + 12) : chunkCount + 1;
        // One sample description only; runs in order, within the chunks there are.
        if (Be32(r + 8) != 1 || first == 0 || last <= first || last > chunkCount + 1)
            return false;
        for (uint32_t chunk = first; chunk < last; ++chunk)
        {
            int64_t pos = wide ? int64_t(Be64(offsets + 8 * (chunk - 1)))
                               : int64_t(Be32(offsets + 4 * (chunk - 1)));
            if (pos < 0)
                return false;
            for (uint32_t k = 0; k < perChunk; ++k, ++sample)
            {
                if (sample >= sampleCount)
                    return false;
                const uint32_t size = fixedSize ? fixedSize : Be32(sizes + 4 * sample);
                if (size == 0 || size > (1u << 28) || pos > fileSize - int64_t(size))
                    return false;
                video.chunks.push_back({pos, size, false});
                pos += size;
            }
        }
    }
    return sample == sampleCount;
}

// Key frames by the sync samples (every sample without them); false when a
// number is outside the track.
bool ReadSyncSamples(Bytes stbl, AviIndexedVideo &video)
{
    Bytes stss;
    if (!Child(stbl, Type("stss"), stss))
    {
        for (AviIndexedVideo::Chunk &c : video.chunks)
            c.key = true;
        return true;
    }
    uint32_t count = 0;
    const uint8_t *numbers = nullptr;
    if (!Table(stss, 4, 0, count, numbers))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t n = Be32(numbers + 4 * i);
        if (n == 0 || n > video.chunks.size())
            return false;
        video.chunks[n - 1].key = true;
    }
    return true;
}

// Presentation times of the samples: decoding times plus composition
// offsets; false when the tables do not cover the samples exactly.
bool PresentationTimes(Bytes stbl, size_t samples, std::vector<int64_t> &pts, uint32_t &firstDelta)
{
    Bytes stts, ctts;
    uint32_t count = 0;
    const uint8_t *e = nullptr;
    if (!Child(stbl, Type("stts"), stts) || !Table(stts, 8, 0, count, e))
        return false;
    pts.clear();
    pts.reserve(samples);
    int64_t dts = 0;
    firstDelta = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t n = Be32(e + 8 * i), delta = Be32(e + 8 * i + 4);
        if (n > samples - pts.size())
            return false;
        if (firstDelta == 0)
            firstDelta = delta;
        for (uint32_t k = 0; k < n; ++k, dts += delta)
            pts.push_back(dts);
    }
    if (pts.size() != samples || firstDelta == 0)
        return false;
    if (!Child(stbl, Type("ctts"), ctts))
        return true;
    if (!Table(ctts, 8, 0, count, e))
        return false;
    size_t at = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t n = Be32(e + 8 * i);
        const int64_t offset = int32_t(Be32(e + 8 * i + 4));
        if (n > samples - at)
            return false;
        for (uint32_t k = 0; k < n; ++k)
            pts[at++] += offset;
    }
    return at == samples;
}

// True when the track shows every sample: no edit list, or one edit at
// normal rate from the first frame shown to past the last one, after empty
// edits or none.
bool ShowsEverySample(Bytes trak, uint32_t movieScale, uint32_t mediaScale,
                      const std::vector<int64_t> &pts)
{
    Bytes elst;
    if (!Path(trak, {Type("edts"), Type("elst")}, elst))
        return true;
    const bool v1 = elst.n > 0 && elst.p[0] == 1;
    uint32_t count = 0;
    const uint8_t *e = nullptr;
    const int64_t width = v1 ? 20 : 12;
    if (!Table(elst, width, 0, count, e) || movieScale == 0)
        return false;
    // Empty edits in front only delay the film (a remuxed film starts so).
    for (; count > 1; --count, e += width)
    {
        const int64_t time = v1 ? int64_t(Be64(e + 8)) : int64_t(int32_t(Be32(e + 4)));
        if (time != -1)
            break;
    }
    if (count != 1)
        return false;
    const int64_t duration = v1 ? int64_t(Be64(e)) : int64_t(Be32(e));
    const int64_t start = v1 ? int64_t(Be64(e + 8)) : int64_t(int32_t(Be32(e + 4)));
    const uint32_t rate = Be32(e + (v1 ? 16 : 8));
    const auto [low, high] = std::minmax_element(pts.begin(), pts.end());
    if (rate != 0x10000 || start != *low || duration <= 0 || duration > INT32_MAX * int64_t(1000))
        return false;
    const __int128 end = __int128(start) * movieScale + __int128(duration) * mediaScale;
    return end > __int128(*high) * movieScale;
}
} // namespace

bool ReadMp4Index(int fd, int64_t size, AviIndexedVideo &video)
{
    uint8_t head[16];
    if (size < 16 || !ReadFileAt(fd, 0, head, 16))
        return false;
    const uint32_t firstType = Be32(head + 4);
    if (firstType != Type("ftyp") && firstType != Type("moov") && firstType != Type("wide") &&
        firstType != Type("free") && firstType != Type("mdat"))
        return false;
    video = AviIndexedVideo();
    video.chunkHeaders = false;
    // The top-level boxes up to moov; a fragmented film has moof boxes after it.
    int64_t moovPos = -1, moovSize = 0;
    int boxes = 0;
    for (int64_t at = 0; at + 8 <= size && moovPos < 0;)
    {
        if (++boxes > 1024 || !ReadFileAt(fd, at, head, std::min<int64_t>(16, size - at)))
            return false;
        int64_t boxSize = Be32(head);
        int64_t header = 8;
        if (boxSize == 1)
        {
            if (at + 16 > size)
                return false;
            boxSize = int64_t(Be64(head + 8) & uint64_t(INT64_MAX));
            header = 16;
        }
        else if (boxSize == 0)
            boxSize = size - at;
        if (boxSize < header || boxSize > size - at)
            return false;
        if (Be32(head + 4) == Type("moov"))
        {
            moovPos = at + header;
            moovSize = boxSize - header;
        }
        at += boxSize;
    }
    if (moovPos < 0 || moovSize <= 0 || moovSize > kMostMoovBytes)
        return false;
    std::vector<uint8_t> moovBytes(static_cast<size_t>(moovSize));
    if (!ReadFileAt(fd, moovPos, moovBytes.data(), moovSize))
        return false;
    const Bytes moov{moovBytes.data(), moovSize};
    Bytes mvhd, mvex;
    if (Child(moov, Type("mvex"), mvex) || !Child(moov, Type("mvhd"), mvhd))
        return false;
    // The first video track, as the frame source takes the first video stream.
    int stream = 0;
    for (int64_t at = 0; at + 8 <= moov.n;)
    {
        const int64_t boxSize = Be32(moov.p + at);
        if (boxSize < 8 || at + boxSize > moov.n)
            return false;
        const uint32_t type = Be32(moov.p + at + 4);
        const Bytes box{moov.p + at + 8, boxSize - 8};
        at += boxSize;
        Bytes hdlr;
        if (type != Type("trak"))
            continue;
        if (!Path(box, {Type("mdia"), Type("hdlr")}, hdlr) || hdlr.n < 12)
            return false;
        if (Be32(hdlr.p + 8) != Type("vide"))
        {
            ++stream;
            continue;
        }
        Bytes mdhd, stbl, stsd, compact;
        if (!Path(box, {Type("mdia"), Type("mdhd")}, mdhd) ||
            !Path(box, {Type("mdia"), Type("minf"), Type("stbl")}, stbl) ||
            !Child(stbl, Type("stsd"), stsd) || Child(stbl, Type("stz2"), compact) ||
            !ReadDescription(stsd, video) || !ReadSamples(stbl, size, video) ||
            !ReadSyncSamples(stbl, video))
            return false;
        std::vector<int64_t> pts;
        uint32_t firstDelta = 0;
        const uint32_t scale = Timescale(mdhd);
        if (scale == 0 || scale > INT32_MAX ||
            !PresentationTimes(stbl, video.chunks.size(), pts, firstDelta) ||
            firstDelta > INT32_MAX || !ShowsEverySample(box, Timescale(mvhd), scale, pts))
            return false;
        // Each sample's frame number, by the order its frame is shown.
        if (!RankByShownTime(pts, video))
            return false;
        if (video.decoder == std::string_view("h264"))
        {
            if (video.extradata.size() < 7 || video.extradata[0] != 1)
                return false;
            video.nalLengthSize = (video.extradata[4] & 3) + 1;
        }
        video.pts = std::move(pts);
        video.stream = stream;
        video.scale = firstDelta;
        video.rate = scale;
        video.length = int64_t(video.chunks.size());
        // Decoding starts at a key frame.
        return video.chunks.front().key;
    }
    return false;
}
