/*
 * Builds AVI files in memory, byte by byte, for tests that need odd or broken layouts. The number
 * and code helpers feed Chunk, which the list and header builders wrap in turn, until Avi puts the
 * whole file together. The results are plain byte arrays, so a test can join, cut or change them
 * at any level. SparseSource then offers such pieces at chosen offsets of a source that may claim
 * any length.
 */
#pragma once

#include "media/AviSource.h"

#include <QByteArray>
#include <QtEndian>

#include <cstring>
#include <map>

// Small RIFF builders for AVI layouts that no muxer writes.
namespace avibytes
{
// RIFF numbers are little-endian, whatever the byte order of the machine running the test.
inline QByteArray U32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

inline QByteArray U16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

inline QByteArray Code(const char *fourcc)
{
    // Takes exactly four bytes, so the argument must have at least four characters; short codes
    // need trailing blanks.
    return QByteArray(fourcc, 4);
}

// A chunk with its declared size (the data's length unless given) and a pad
// byte behind odd data.
inline QByteArray Chunk(const char *id, const QByteArray &data, qint64 declared = -1)
{
    // The pad byte is not counted in the size: three bytes of data give a size of 3 and a chunk of
    // 12 bytes. A declared size that differs from the data makes a damaged chunk.
    QByteArray out = Code(id) + U32(static_cast<quint32>(declared < 0 ? data.size() : declared));
    out += data;
    if (data.size() % 2)
        out += '\0';
    return out;
}

inline QByteArray List(const char *type, const QByteArray &contents)
{
    // The list's size includes the four bytes of its type.
    return Chunk("LIST", Code(type) + contents);
}

inline QByteArray Avih(quint32 microSecPerFrame, quint32 frames, quint32 streams, quint32 width,
                       quint32 height)
{
    // Ten numbers and 16 reserved bytes make the 56 bytes of an AVI main header.
    QByteArray d = U32(microSecPerFrame) + U32(0) + U32(0) + U32(0x10) + U32(frames) + U32(0) +
                   U32(streams) + U32(0) + U32(width) + U32(height);
    d += QByteArray(16, '\0');
    return Chunk("avih", d);
}

inline QByteArray Strh(const char *type, const QByteArray &handler)
{
    // The handler must be four bytes long for the header to come to 56.
    return Chunk("strh", Code(type) + handler + QByteArray(48, '\0'));
}

inline QByteArray VideoStrf(quint16 bitCount, const QByteArray &compression)
{
    // The first field states the structure's own length of 40, which the 20 zero bytes below
    // complete. The picture size is fixed here and may differ from the one in the main header.
    QByteArray d = U32(40) + U32(320) + U32(240) + U16(1) + U16(bitCount) + compression;
    d += QByteArray(20, '\0');
    return Chunk("strf", d);
}

inline QByteArray AudioStrf(quint16 tag, quint16 channels, quint32 rate, quint32 avgBytes)
{
    return Chunk("strf", U16(tag) + U16(channels) + U32(rate) + U32(avgBytes) + U16(4) + U16(16));
}

inline QByteArray VideoStream(const QByteArray &handler, const QByteArray &compression,
                              quint16 bitCount = 24)
{
    return List("strl", Strh("vids", handler) + VideoStrf(bitCount, compression));
}

inline QByteArray AudioStream(quint16 tag, quint16 channels, quint32 rate, quint32 avgBytes)
{
    return List("strl",
                Strh("auds", QByteArray(4, '\0')) + AudioStrf(tag, channels, rate, avgBytes));
}

// RIFF "AVI " around an hdrl list (main header first, then `streams`) and `rest`.
inline QByteArray Avi(const QByteArray &avih, const QByteArray &streams, const QByteArray &rest)
{
    return Chunk("RIFF", Code("AVI ") + List("hdrl", avih + streams) + rest);
}

inline QByteArray Movi(int frames = 2)
{
    // Two frames of 18 bytes each, headers included, give a list of 48 bytes in all.
    QByteArray contents;
    for (int i = 0; i < frames; ++i)
        contents += Chunk("00dc", QByteArray(10, 'x'));
    return List("movi", contents);
}

// A source of any length with a few pieces of bytes in it and zeros elsewhere,
// for layouts beyond what a test should write to disk.
class SparseSource : public AviByteSource
{
public:
    explicit SparseSource(qint64 length) : m_lLength(length) {}
    void Put(qint64 pos, const QByteArray &bytes) { m_aPieces[pos] = bytes; }
    qint64 Length() const override { return m_lLength; }
    qint64 ReadAt(qint64 pos, char *data, qint64 count) override
    {
        // A read outside the source gives 0 bytes rather than an error; one that runs past the end
        // is shortened, so 5 bytes asked at 8 of 10 give 2.
        if (pos < 0 || pos >= m_lLength || count <= 0)
            return 0;
        const qint64 n = qMin(count, m_lLength - pos);
        // Zeros go in first, so whatever no piece covers reads as zero.
        std::memset(data, 0, static_cast<size_t>(n));
        // Pieces come in order of position, so where two overlap the one that starts later wins.
        for (const auto &[at, bytes] : m_aPieces)
        {
            // Copies the part shared by piece and read. A 4-byte piece at 100, read from 102,
            // gives from = 102 and to = 104: its last two bytes go to the start of the buffer.
            const qint64 from = qMax(at, pos);
            const qint64 to = qMin(at + bytes.size(), pos + n);
            if (from < to)
                std::memcpy(data + (from - pos), bytes.constData() + (from - at),
                            static_cast<size_t>(to - from));
        }
        return n;
    }

private:
    qint64 m_lLength;
    std::map<qint64, QByteArray> m_aPieces;
};
} // namespace avibytes
