/*
 * Turns pictures into JPEG data in memory or on disk, and decodes or merely checks such data,
 * through TurboJPEG. Each public function borrows the calling thread's handle, creating it if
 * needed, and turns away empty input before the library sees it. Encoding always finishes in
 * memory first, so a file is touched only once its bytes are complete. After a library failure the
 * error text must be taken from the handle before the handle is reset, because the text goes with
 * it.
 */
#include "platform/Jpeg.h"

#include "platform/AtomicFile.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>
#include <turbojpeg.h>

namespace
{

const QString kSource = QStringLiteral("tvk.Jpeg");

struct TjHandleDeleter
{
    void operator()(void *handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjHandleDeleter>;

struct TjBufferDeleter
{
    void operator()(unsigned char *buffer) const { tjFree(buffer); }
};
using TjBuffer = std::unique_ptr<unsigned char, TjBufferDeleter>;

Status Fail(const QString &description)
{
    return Status::Coded(kJpegErrorNumber, kSource, description);
}

// The library's own code and text for the last failure of `handle`.
QString LibraryError(tjhandle handle)
{
    // A null handle, as FailInit passes, has no code to ask for and counts as fatal;
    // tjGetErrorStr2 accepts null and gives the library's global error text.
    const int code = handle ? tjGetErrorCode(handle) : TJERR_FATAL;
    return QString::number(code) + QStringLiteral(" (") +
           QString::fromLocal8Bit(tjGetErrorStr2(handle)) + QLatin1Char(')');
}

// One compressor and one decompressor per thread, kept between calls: making
// them costs about as much as coding a preview picture. A handle that saw a
// failure is dropped, so no state of a bad stream reaches the next one.
TjHandle &Compressor()
{
    // Being per thread, the handle needs no lock. The owner itself is returned by reference so
    // that a caller can reset it, and the next call then makes a new one.
    thread_local TjHandle handle;
    if (!handle)
        handle.reset(tjInitCompress());
    return handle;
}

TjHandle &Decompressor()
{
    thread_local TjHandle handle;
    if (!handle)
        handle.reset(tjInitDecompress());
    return handle;
}

Status FailInit()
{
    return Fail(QStringLiteral("Failed to initialise the IJL library: ") + LibraryError(nullptr));
}

// The output buffer grows to the worst case of the largest picture coded so
// far; a buffer past this size is given back after use.
constexpr unsigned long kKeptBuffer = 16u << 20;

Status Compress(TjHandle &handle, const QImage &image, int quality, QByteArray &out)
{
    const QImage rgb = image.format() == QImage::Format_RGB888
                           ? image
                           : image.convertToFormat(QImage::Format_RGB888);
    thread_local TjBuffer buffer;
    thread_local unsigned long capacity = 0;
    // tjBufSize gives the worst case for these dimensions, or -1 cast to unsigned when it refuses
    // them. The INT_MAX bound is there because tjAlloc takes an int.
    const unsigned long needed = tjBufSize(rgb.width(), rgb.height(), TJSAMP_420);
    if (needed == (unsigned long)-1 || needed > (unsigned long)INT_MAX)
        return Fail(QStringLiteral("Failed to save to JPG: the picture is too large"));
    if (capacity < needed)
    {
        buffer.reset(tjAlloc(int(needed)));
        // Capacity drops to 0 with a failed allocation, so it never promises more than the buffer
        // holds.
        capacity = buffer ? needed : 0;
        if (!buffer)
            return Fail(QStringLiteral("Failed to save to JPG: out of memory"));
    }
    unsigned char *raw = buffer.get();
    unsigned long size = capacity;
    // The stride is passed explicitly because QImage pads lines to four bytes: 5 RGB pixels take
    // 15 bytes but a line has 16. TJFLAG_NOREALLOC keeps the library from replacing the memory
    // that `buffer` owns; `size` comes back as the bytes written.
    const int rc = tjCompress2(handle.get(), rgb.constBits(), rgb.width(), int(rgb.bytesPerLine()),
                               rgb.height(), TJPF_RGB, &raw, &size, TJSAMP_420,
                               std::clamp(quality, 1, 100), TJFLAG_ACCURATEDCT | TJFLAG_NOREALLOC);
    const bool ok = rc == 0;
    // A deep copy, since the next call on this thread overwrites the buffer.
    if (ok)
        out = QByteArray(reinterpret_cast<const char *>(raw), qsizetype(size));
    const QString failure = ok ? QString() : LibraryError(handle.get());
    if (!ok)
        handle.reset();
    // A 1920 x 1080 picture needs about 6.3 million bytes and keeps its buffer; 4000 x 3000 needs
    // about 36 million, so its buffer is freed here, after failures too.
    if (capacity > kKeptBuffer)
    {
        buffer.reset();
        capacity = 0;
    }
    return ok ? Status::Ok() : Fail(QStringLiteral("Failed to save to JPG ") + failure);
}

Status WriteReplacing(const QString &path, const QByteArray &bytes)
{
    // Over an existing file the new one keeps its owner, permissions and times.
    const Status status = WriteFileAtomically(path, bytes, true);
    return status ? Status::Ok() : Fail(QStringLiteral("Failed to save to JPG ") + status.error);
}

// Works on a borrowed handle and cannot drop it; the caller does that on failure. `image` is
// assigned only after a complete decode.
Status Decompress(tjhandle handle, const uchar *bytes, unsigned long length, QImage &image)
{
    int width = 0, height = 0, subsamp = 0, colorspace = 0;
    if (tjDecompressHeader3(handle, bytes, length, &width, &height, &subsamp, &colorspace) != 0)
        return Fail(QStringLiteral("Failed to read JPG header ") + LibraryError(handle));
    // Checked before allocating, as the header alone sets the size. The 64-bit product matters:
    // 65535 x 65535 would overflow an int.
    if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxJpegPixels)
        return Fail(QStringLiteral("Failed to read JPG: %1 x %2 pixels is too large")
                        .arg(width)
                        .arg(height));
    QImage decoded(width, height, QImage::Format_RGB888);
    if (decoded.isNull())
        return Fail(QStringLiteral("Failed to read JPG: out of memory"));
    // A warning (a truncated stream, a damaged segment) counts as a failure too.
    if (tjDecompress2(handle, bytes, length, decoded.bits(), width, int(decoded.bytesPerLine()),
                      height, TJPF_RGB,
                      TJFLAG_ACCURATEDCT | TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0)
        return Fail(QStringLiteral("Failed to read JPG ") + LibraryError(handle));
    image = std::move(decoded);
    return Status::Ok();
}

} // namespace

// On failure `buffer` and `size` keep their earlier values.
Status EncodeJpegBuffer(const QImage &image, QByteArray &buffer, int64_t &size, int quality)
{
    TjHandle &handle = Compressor();
    if (!handle)
        return FailInit();
    if (image.width() == 0 || image.height() == 0)
        return Status::Error(QString());
    const Status status = Compress(handle, image, quality, buffer);
    if (!status)
        return status;
    size = buffer.size();
    return Status::Ok();
}

Status EncodeJpegFile(const QImage &image, const QString &path, int quality)
{
    TjHandle &handle = Compressor();
    if (!handle)
        return FailInit();
    if (image.width() == 0 || image.height() == 0)
        return Status::Error(QString());
    QByteArray bytes;
    const Status status = Compress(handle, image, quality, bytes);
    if (!status)
        return status;
    return WriteReplacing(path, bytes);
}

Status DecodeJpegBuffer(QImage &image, const uchar *bytes, int64_t length)
{
    // Cleared first, so every failure leaves a null image rather than the caller's previous one.
    image = QImage();
    TjHandle &handle = Decompressor();
    if (!handle)
        return FailInit();
    // The ULONG_MAX test matters where unsigned long has 32 bits and the cast below would cut the
    // length.
    if (!bytes || length <= 0 || uint64_t(length) > ULONG_MAX)
        return Fail(QStringLiteral("Failed to read JPG: no data"));
    const Status status = Decompress(handle.get(), bytes, (unsigned long)length, image);
    if (!status)
        handle.reset();
    return status;
}

Status DecodeJpegBuffer(QImage &image, const QByteArray &bytes)
{
    return DecodeJpegBuffer(image, reinterpret_cast<const uchar *>(bytes.constData()),
                            bytes.size());
}

// Checks data by decoding it at one eighth of its size: the whole compressed stream is still read,
// so damage shows, but far fewer pixels are produced.
Status JpegDecodes(const QByteArray &bytes)
{
    TjHandle &handle = Decompressor();
    if (!handle)
        return FailInit();
    if (bytes.isEmpty())
        return Fail(QStringLiteral("Failed to read JPG: no data"));
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const auto length = (unsigned long)bytes.size();
    int width = 0, height = 0, subsamp = 0, colorspace = 0;
    if (tjDecompressHeader3(handle.get(), data, length, &width, &height, &subsamp, &colorspace) !=
        0)
    {
        const QString text = LibraryError(handle.get());
        handle.reset();
        return Fail(QStringLiteral("Failed to read JPG header ") + text);
    }
    if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxJpegPixels)
        return Fail(QStringLiteral("Failed to read JPG: %1 x %2 pixels is too large")
                        .arg(width)
                        .arg(height));
    const tjscalingfactor eighth = {1, 8};
    // TJSCALED rounds up, so even a 1-pixel side stays 1. For 1920 x 1080 this gives 240 x 135, a
    // buffer of 97200 bytes.
    const int w = TJSCALED(width, eighth);
    const int h = TJSCALED(height, eighth);
    // Scratch space kept per thread; its contents are never read.
    thread_local std::vector<unsigned char> pixels;
    pixels.resize(size_t(w) * size_t(h) * 3);
    if (tjDecompress2(handle.get(), data, length, pixels.data(), w, w * 3, h, TJPF_RGB,
                      TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0)
    {
        const QString text = LibraryError(handle.get());
        handle.reset();
        return Fail(QStringLiteral("Failed to read JPG ") + text);
    }
    return Status::Ok();
}
