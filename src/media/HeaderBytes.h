#pragma once

// Byte reading shared by the Matroska and MP4 header readers. Media only.

#include "media/AviSource.h"

#include <QByteArray>

namespace headerbytes
{
// Elements and boxes read whole are small; a header larger than this is not
// the common layout and goes to libavformat.
constexpr qint64 kMostHeaderBytes = qint64(64) << 20;

// `count` bytes at `pos`, or empty when the source holds fewer.
inline QByteArray ReadBytes(AviByteSource &source, qint64 pos, qint64 count)
{
    if (count < 0 || count > kMostHeaderBytes || !source.MayHaveDataAt(pos))
        return {};
    QByteArray bytes(qsizetype(count), '\0');
    if (source.ReadAt(pos, bytes.data(), count) != count)
        return {};
    return bytes;
}

inline quint64 BigEndian(const char *p, int n)
{
    quint64 v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 8 | quint8(p[i]);
    return v;
}
} // namespace headerbytes
