/*
 * Converts pictures to in-memory bitmaps and back, and saves such a bitmap as a JPEG or BMP file.
 * The field readers take values from the raw header bytes by offset, and both the save check and
 * the conversion back to a picture rest on them. Saving runs that check first and then chooses by
 * name: JPEG needs the bitmap turned into a picture again, while BMP only puts a file header in
 * front of the unchanged bytes.
 */
#include "media/FrameDib.h"

#include "platform/AtomicFile.h"
#include "platform/Jpeg.h"

#include <QtEndian>
#include <cstring>

namespace
{

void Put16(QByteArray &out, int at, uint16_t v)
{
    qToLittleEndian(v, out.data() + at);
}

// Overwrites bytes in place, so `out` must already be long enough to hold `at` + 4 bytes.
void Put32(QByteArray &out, int at, uint32_t v)
{
    qToLittleEndian(v, out.data() + at);
}

uint32_t Get32(const QByteArray &in, int at)
{
    if (in.size() < at + 4)
        return 0;
    return qFromLittleEndian<uint32_t>(in.constData() + at);
}

uint16_t Get16(const QByteArray &in, int at)
{
    if (in.size() < at + 2)
        return 0;
    return qFromLittleEndian<uint16_t>(in.constData() + at);
}

qsizetype RowBytes(int width, int bits)
{
    // Rounds up to whole 32-bit words: 5 pixels of 24 bits are 15 bytes and take 16.
    return ((qsizetype(width) * bits + 31) / 32) * 4;
}

} // namespace

QByteArray DibFromImage(const QImage &image)
{
    if (image.isNull())
        return {};
    const QImage rgb = image.format() == QImage::Format_RGB888
                           ? image
                           : image.convertToFormat(QImage::Format_RGB888);
    const int w = rgb.width();
    const int h = rgb.height();
    const qsizetype stride = RowBytes(w, 24);
    QByteArray dib(kDibHeaderSize + stride * h, '\0');
    Put32(dib, 0, kDibHeaderSize);
    Put32(dib, 4, uint32_t(w));
    Put32(dib, 8, uint32_t(h)); // positive: bottom-up rows
    Put16(dib, 12, 1);
    Put16(dib, 14, 24);
    // The compression field at 16 keeps its zero fill, meaning uncompressed; ImageFromDib rejects
    // any other value.
    Put32(dib, 20, uint32_t(stride * h));
    char *pixels = dib.data() + kDibHeaderSize;
    for (int y = 0; y < h; ++y)
    {
        const uchar *src = rgb.constScanLine(y);
        // The picture's top row goes last: with 3 rows, y = 0 lands in row 2.
        char *dst = pixels + stride * (h - 1 - y);
        for (int x = 0; x < w; ++x)
        {
            // Bitmaps store blue first, RGB888 red first, so the outer two bytes swap.
            dst[3 * x] = char(src[3 * x + 2]);
            dst[3 * x + 1] = char(src[3 * x + 1]);
            dst[3 * x + 2] = char(src[3 * x]);
        }
    }
    return dib;
}

int DibWidth(const QByteArray &dib)
{
    return int(Get32(dib, 4));
}

int DibHeight(const QByteArray &dib)
{
    // The cast brings back the sign: a negative height marks rows stored top-down.
    return int(Get32(dib, 8));
}

int DibBitCount(const QByteArray &dib)
{
    return Get16(dib, 14);
}

uint32_t DibImageSize(const QByteArray &dib)
{
    const uint32_t stated = Get32(dib, 20);
    // The size of compressed data does not follow from its dimensions, so a stated 0 stands there
    // and DibCanBeSaved refuses the bitmap.
    if (stated != 0 || Get32(dib, 16) != 0)
        return stated;
    // Uncompressed bitmaps may leave the size 0.
    const int h = DibHeight(dib);
    return uint32_t(RowBytes(DibWidth(dib), DibBitCount(dib)) * (h < 0 ? -qsizetype(h) : h));
}

bool DibCanBeSaved(const QByteArray &dib)
{
    return dib.size() >= kDibHeaderSize && DibBitCount(dib) >= 16 && DibImageSize(dib) > 0;
}

QImage ImageFromDib(const QByteArray &dib)
{
    if (dib.size() < kDibHeaderSize || Get32(dib, 0) < uint32_t(kDibHeaderSize))
        return {};
    const int w = DibWidth(dib);
    const int stated = DibHeight(dib);
    const int bits = DibBitCount(dib);
    // INT32_MIN has no positive counterpart, so negating it below would overflow.
    if (w <= 0 || stated == 0 || stated == INT32_MIN || Get32(dib, 16) != 0 ||
        (bits != 24 && bits != 32))
        return {};
    const int h = stated < 0 ? -stated : stated;
    const qsizetype stride = RowBytes(w, bits);
    // Pixels start after the header's own stated size, which may exceed 40 bytes.
    const qsizetype offset = qsizetype(Get32(dib, 0));
    if (dib.size() - offset < stride * h)
        return {};
    QImage image(w, h, QImage::Format_RGB888);
    if (image.isNull())
        return {};
    // In 32-bit pixels the fourth byte is stepped over and its value dropped.
    const int step = bits / 8;
    for (int y = 0; y < h; ++y)
    {
        const int row = stated > 0 ? h - 1 - y : y;
        const uchar *src = reinterpret_cast<const uchar *>(dib.constData()) + offset + stride * row;
        uchar *dst = image.scanLine(y);
        for (int x = 0; x < w; ++x)
        {
            dst[3 * x] = src[step * x + 2];
            dst[3 * x + 1] = src[step * x + 1];
            dst[3 * x + 2] = src[step * x];
        }
    }
    return image;
}

QByteArray BmpFileFromDib(const QByteArray &dib)
{
    QByteArray file(kBmpFileHeaderSize, '\0');
    file[0] = 'B';
    file[1] = 'M';
    Put32(file, 2, uint32_t(kBmpFileHeaderSize + dib.size()));
    Put32(file, 10, kBmpFileHeaderSize + kDibHeaderSize);
    return file + dib;
}

bool IsJpegName(const QString &path)
{
    return path.right(3).compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0;
}

Status SaveFrameFile(const QByteArray &dib, const QString &path, int quality)
{
    if (!DibCanBeSaved(dib))
        return Status::Error(QStringLiteral("no picture to save"));
    if (IsJpegName(path))
    {
        const QImage image = ImageFromDib(dib);
        // A 16-bit bitmap passes the check above but does not convert, so it can be saved only
        // under a BMP name.
        if (image.isNull())
            return Status::Error(QStringLiteral("no picture to save"));
        return EncodeJpegFile(image, path, quality);
    }
    const Status status = WriteFileAtomically(path, BmpFileFromDib(dib));
    return status ? Status::Ok() : Status::Error(status.error);
}
