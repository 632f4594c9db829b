/*
 * Rewrites an AVI that has an idx1 index as an OpenDML file of one or more RIFF parts. Parse
 * splits the source into headers, stream lists and movi chunks; Make assigns the chunks to parts,
 * writes the headers with empty super indexes, then writes each part and fills in those indexes as
 * it goes. Positions are known only once chunks are written, so part, pos and the super index
 * offsets carry state from one step to the next.
 */
#include "OpenDmlFilm.h"

#include <QtEndian>
#include <cstring>

namespace OpenDmlFilm
{
namespace
{

// Parse fills id, data and key; Make sets part before writing and pos while writing, and both the
// standard indexes and idx1 read them.
struct Chunk
{
    QByteArray id;
    QByteArray data;
    bool key = true;
    int part = 0;
    qsizetype pos = -1; // where it lands in the new file (its id)
};

struct Riff
{
    QByteArray avih;
    std::vector<std::vector<Chunk>> strls; // the children of each strl
    QByteArray others;                     // top-level chunks kept as they are (INFO, JUNK)
    std::vector<Chunk> movi;
    QByteArray idx1;
};

quint32 U32At(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

void AddU16(QByteArray &b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

void AddU32(QByteArray &b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

void AddU64(QByteArray &b, quint64 v)
{
    char c[8];
    qToLittleEndian(v, c);
    b.append(c, 8);
}

void PutU32(QByteArray &b, qsizetype at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

void PutU64(QByteArray &b, qsizetype at, quint64 v)
{
    qToLittleEndian(v, b.data() + at);
}

// Calls `each(id, data, begin)` for the chunks of [begin, end) of `b`; false on a chunk past `end`.
template <typename Each> bool Walk(const QByteArray &b, qsizetype begin, qsizetype end, Each each)
{
    // Each step skips the 8-byte header, the data and a pad byte after odd data: a chunk at 12
    // with 5 bytes is followed by one at 26. Fewer than 8 bytes left over end the walk without an
    // error.
    for (qsizetype at = begin; at + 8 <= end;)
    {
        const qsizetype size = U32At(b, at + 4);
        if (at + 8 + size > end)
            return false;
        each(b.mid(at, 4), b.mid(at + 8, size));
        at += 8 + size + (size & 1);
    }
    return true;
}

bool IsList(const QByteArray &id, const QByteArray &data, const char *kind)
{
    return id == "LIST" && data.size() >= 4 && data.left(4) == kind;
}

bool Parse(const QByteArray &avi, Riff &riff)
{
    if (avi.size() < 12 || avi.left(4) != "RIFF" || avi.mid(8, 4) != "AVI ")
        return false;
    bool ok = true;
    // The RIFF size counts from byte 8, so a size of 1000 ends at 1008; a file cut shorter ends at
    // its real length. Bytes behind the first RIFF are not read.
    const qsizetype end = std::min<qsizetype>(avi.size(), 8 + U32At(avi, 4));
    ok &= Walk(avi, 12, end, [&](const QByteArray &id, const QByteArray &data) {
        if (IsList(id, data, "hdrl"))
        {
            ok &= Walk(data, 4, data.size(), [&](const QByteArray &hid, const QByteArray &hdata) {
                if (hid == "avih")
                    riff.avih = hdata;
                else if (IsList(hid, hdata, "strl"))
                {
                    riff.strls.emplace_back();
                    ok &= Walk(hdata, 4, hdata.size(),
                               [&](const QByteArray &sid, const QByteArray &sdata) {
                                   // The room ffmpeg keeps for a super index is given its own.
                                   if (sid != "JUNK" && sid != "indx")
                                       riff.strls.back().push_back({sid, sdata});
                               });
                }
            });
        }
        else if (IsList(id, data, "movi"))
        {
            const auto take = [&](const QByteArray &mid, const QByteArray &mdata) {
                if (mid != "JUNK" && !mid.startsWith("ix"))
                    riff.movi.push_back({mid, mdata});
            };
            // Chunks grouped in "rec " lists are taken out of them in order, so movi becomes one
            // flat list.
            ok &= Walk(data, 4, data.size(), [&](const QByteArray &mid, const QByteArray &mdata) {
                if (IsList(mid, mdata, "rec "))
                    ok &= Walk(mdata, 4, mdata.size(), take);
                else
                    take(mid, mdata);
            });
        }
        else if (id == "idx1")
            riff.idx1 = data;
        else
        {
            riff.others += id;
            AddU32(riff.others, quint32(data.size()));
            riff.others += data;
            if (data.size() & 1)
                riff.others += '\0';
        }
    });
    // Key flags come from idx1, whose entries follow the movi chunks one by one.
    if (!ok || riff.avih.size() < 56 || riff.strls.empty() ||
        riff.idx1.size() / 16 != qsizetype(riff.movi.size()))
        return false;
    // Each idx1 entry has 16 bytes: id, flags, offset and size. The ids must agree one by one, or
    // the key flags would land on the wrong chunks.
    for (size_t i = 0; i < riff.movi.size(); ++i)
    {
        if (riff.idx1.mid(qsizetype(i) * 16, 4) != riff.movi[i].id)
            return false;
        riff.movi[i].key = (U32At(riff.idx1, qsizetype(i) * 16 + 4) & 0x10) != 0;
    }
    return true;
}

// Writes a header with size 0 and returns its position, which EndChunk needs to fill in the size.
// Nested chunks must be ended from the inside out.
qsizetype StartChunk(QByteArray &out, const char *id)
{
    const qsizetype at = out.size();
    out += QByteArray(id, 4);
    AddU32(out, 0);
    return at;
}

void EndChunk(QByteArray &out, qsizetype at)
{
    // The size leaves out the header and the pad byte: a chunk at 100 with 5 data bytes makes out
    // 113 long, gets size 5 and is then padded to 114.
    PutU32(out, at + 4, quint32(out.size() - at - 8));
    if (out.size() & 1)
        out += '\0';
}

void AddChunk(QByteArray &out, const QByteArray &id, const QByteArray &data)
{
    const qsizetype at = StartChunk(out, id.constData());
    out += data;
    EndChunk(out, at);
}

// The first two characters are decimal digits: "01wb" gives 1.
int StreamOf(const QByteArray &id)
{
    return (id[0] - '0') * 10 + (id[1] - '0');
}

} // namespace

// Returns film with nothing filled in when framesPerPart is not positive, Parse fails or no video
// stream is found.
Film Make(const QByteArray &avi, const Options &options)
{
    Film film;
    Riff riff;
    if (options.framesPerPart <= 0 || !Parse(avi, riff))
        return film;
    int video = -1;
    for (size_t s = 0; s < riff.strls.size(); ++s)
    {
        for (const Chunk &c : riff.strls[s])
            if (video < 0 && c.id == "strh" && c.data.left(4) == "vids")
                video = int(s);
    }
    if (video < 0)
        return film;
    const auto isVideo = [&](const Chunk &c) {
        return StreamOf(c.id) == video && (c.id.endsWith("dc") || c.id.endsWith("db"));
    };

    // The parts: a new one starts at every framesPerPart-th video chunk.
    int parts = 1;
    for (Chunk &c : riff.movi)
    {
        if (isVideo(c))
        {
            // The count is taken before this chunk is added. With framesPerPart 10 and 25 video
            // chunks, parts start at the 11th and 21st, giving 3. Other chunks join the part open
            // at that point.
            if (film.videoFrames > 0 && film.videoFrames % options.framesPerPart == 0)
                ++parts;
            ++film.videoFrames;
        }
        c.part = parts - 1;
        if (c.part == 0 && isVideo(c))
            ++film.firstPartFrames;
    }
    const int streams = int(riff.strls.size());

    QByteArray out;
    const qsizetype first = StartChunk(out, "RIFF");
    out += "AVI ";
    const qsizetype hdrl = StartChunk(out, "LIST");
    out += "hdrl";
    QByteArray avih = riff.avih;
    PutU32(avih, 16, quint32(film.firstPartFrames)); // dwTotalFrames: the first part's
    if (!options.keepIdx1)
        PutU32(avih, 12, U32At(avih, 12) & ~0x10u); // AVIF_HASINDEX
    AddChunk(out, "avih", avih);
    std::vector<qsizetype> superIndex(static_cast<size_t>(streams), -1);
    std::vector<QByteArray> chunkId(static_cast<size_t>(streams));
    for (const Chunk &c : riff.movi)
        if (chunkId[size_t(StreamOf(c.id))].isEmpty())
            chunkId[size_t(StreamOf(c.id))] = c.id;
    for (int s = 0; s < streams; ++s)
    {
        const qsizetype strl = StartChunk(out, "LIST");
        out += "strl";
        for (const Chunk &c : riff.strls[size_t(s)])
            AddChunk(out, c.id, c.data);
        superIndex[size_t(s)] = StartChunk(out, "indx");
        AddU16(out, 4); // wLongsPerEntry
        out += '\0';    // bIndexSubType
        out += '\0';    // bIndexType: AVI_INDEX_OF_INDEXES
        AddU32(out, 0); // nEntriesInUse, filled in below
        out += chunkId[size_t(s)].isEmpty() ? QByteArray(4, '\0') : chunkId[size_t(s)];
        // Room for the rest of the 24-byte header and one 16-byte entry per part, 72 bytes in all
        // for 3 parts. It is reserved now because growing it later would shift everything behind
        // it.
        out += QByteArray(12 + 16 * parts, '\0');
        EndChunk(out, superIndex[size_t(s)]);
        EndChunk(out, strl);
    }
    const qsizetype odml = StartChunk(out, "LIST");
    out += "odml";
    QByteArray dmlh;
    AddU32(dmlh, quint32(film.videoFrames));
    dmlh += QByteArray(244, '\0');
    AddChunk(out, "dmlh", dmlh);
    EndChunk(out, odml);
    EndChunk(out, hdrl);
    out += riff.others;

    qsizetype riffAt = first;
    for (int part = 0; part < parts; ++part)
    {
        if (part > 0)
        {
            riffAt = StartChunk(out, "RIFF");
            out += "AVIX";
        }
        const qsizetype movi = StartChunk(out, "LIST");
        out += "movi";
        for (Chunk &c : riff.movi)
        {
            if (c.part != part)
                continue;
            c.pos = out.size();
            AddChunk(out, c.id, c.data);
        }
        // One standard index per stream and part, behind the part's chunks,
        // with offsets from the movi list.
        for (int s = 0; s < streams; ++s)
        {
            QByteArray entries;
            quint32 count = 0;
            for (const Chunk &c : riff.movi)
            {
                if (c.part != part || StreamOf(c.id) != s)
                    continue;
                // Offsets point at the data, past its 8-byte header, counted from the movi
                // position stored as the base below. The first chunk lies at movi + 12, so its
                // offset is 20.
                AddU32(entries, quint32(c.pos + 8 - movi));
                // The top bit of the size marks a chunk that is not a key frame.
                AddU32(entries, quint32(c.data.size()) | (c.key ? 0 : 0x80000000u));
                ++count;
            }
            // A stream with no chunks here gets no index, so super index entries are numbered by
            // use and not by part.
            if (count == 0)
                continue;
            const QByteArray id = QByteArray("ix") + char('0' + s / 10) + char('0' + s % 10);
            const qsizetype ix = StartChunk(out, id.constData());
            AddU16(out, 2); // wLongsPerEntry
            out += '\0';    // bIndexSubType
            out += '\1';    // bIndexType: AVI_INDEX_OF_CHUNKS
            AddU32(out, count);
            out += chunkId[size_t(s)];
            AddU64(out, quint64(movi));
            AddU32(out, 0);
            out += entries;
            EndChunk(out, ix);
            if (s == video)
                film.chunkIndexes.push_back(ix);
            // Skips the indx header: the entry count is at super + 4 and the entries start at
            // super + 24, so the second one is at super + 40.
            const qsizetype super = superIndex[size_t(s)] + 8;
            const quint32 used = U32At(out, super + 4);
            const qsizetype entry = super + 24 + 16 * qsizetype(used);
            PutU64(out, entry, quint64(ix));
            // Counts the header too: 10 entries give 8 + 24 + 80 = 112 bytes.
            PutU32(out, entry + 8, quint32(out.size() - ix));
            PutU32(out, entry + 12, count);
            PutU32(out, super + 4, used + 1);
        }
        EndChunk(out, movi);
        if (part == 0 && options.keepIdx1)
        {
            // Offsets from the "movi" tag, as ffmpeg writes them.
            QByteArray idx1;
            for (const Chunk &c : riff.movi)
            {
                if (c.part != 0)
                    continue;
                idx1 += c.id;
                AddU32(idx1, c.key ? 0x10 : 0);
                // Here offsets point at the chunk's header, so the first chunk has offset 4,
                // unlike the 20 in the standard index.
                AddU32(idx1, quint32(c.pos - (movi + 8)));
                AddU32(idx1, quint32(c.data.size()));
            }
            AddChunk(out, "idx1", idx1);
        }
        EndChunk(out, riffAt);
    }
    film.superIndex = superIndex[size_t(video)];
    film.bytes = out;
    return film;
}

} // namespace OpenDmlFilm
