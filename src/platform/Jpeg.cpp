#include "platform/Jpeg.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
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

bool Fail(JpegError *error, const QString &description)
{
    if (error)
    {
        error->number = JpegError::kNumber;
        error->description = description;
        error->source = kSource;
    }
    return false;
}

// The library's own code and text for the last failure of `handle`.
QString LibraryError(tjhandle handle)
{
    const int code = handle ? tjGetErrorCode(handle) : TJERR_FATAL;
    return QString::number(code) + QStringLiteral(" (") +
           QString::fromLocal8Bit(tjGetErrorStr2(handle)) + QLatin1Char(')');
}

TjHandle InitCompress(JpegError *error)
{
    TjHandle handle(tjInitCompress());
    if (!handle)
        Fail(error,
             QStringLiteral("Failed to initialise the IJL library: ") + LibraryError(nullptr));
    return handle;
}

// Encodes with a handle already made; the library grows its buffer as needed.
bool Compress(tjhandle handle, const QImage &image, int quality, QByteArray &out, JpegError *error)
{
    const QImage rgb = image.format() == QImage::Format_RGB888
                           ? image
                           : image.convertToFormat(QImage::Format_RGB888);
    unsigned char *raw = nullptr;
    unsigned long rawSize = 0;
    const int rc = tjCompress2(handle, rgb.constBits(), rgb.width(), int(rgb.bytesPerLine()),
                               rgb.height(), TJPF_RGB, &raw, &rawSize, TJSAMP_420,
                               std::clamp(quality, 1, 100), TJFLAG_ACCURATEDCT);
    TjBuffer owned(raw);
    if (rc != 0)
        return Fail(error, QStringLiteral("Failed to save to JPG ") + LibraryError(handle));
    out = QByteArray(reinterpret_cast<const char *>(raw), qsizetype(rawSize));
    return true;
}

// Gives the replacing file the permissions and times the old one had.
void RestoreAttributes(const QByteArray &path, const struct stat &old)
{
    chmod(path.constData(), old.st_mode & 07777);
    const timespec times[2] = {old.st_atim, old.st_mtim};
    utimensat(AT_FDCWD, path.constData(), times, 0);
}

bool WriteReplacing(const QString &path, const QByteArray &bytes, JpegError *error)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat old = {};
    const bool existed = stat(native.constData(), &old) == 0;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    {
        return Fail(error, QStringLiteral("Failed to save to JPG ") +
                               QString::number(int(file.error())) + QStringLiteral(" (") +
                               file.errorString() + QLatin1Char(')'));
    }
    if (existed)
        RestoreAttributes(native, old);
    return true;
}

} // namespace

bool EncodeJpegBuffer(const QImage &image, QByteArray &buffer, int64_t &size, int quality,
                      JpegError *error)
{
    TjHandle handle = InitCompress(error);
    if (!handle)
        return false;
    if (image.width() == 0 || image.height() == 0)
        return false;
    if (!Compress(handle.get(), image, quality, buffer, error))
        return false;
    size = buffer.size();
    return true;
}

bool EncodeJpegFile(const QImage &image, const QString &path, int quality, JpegError *error)
{
    TjHandle handle = InitCompress(error);
    if (!handle)
        return false;
    if (image.width() == 0 || image.height() == 0)
        return false;
    QByteArray bytes;
    return Compress(handle.get(), image, quality, bytes, error) &&
           WriteReplacing(path, bytes, error);
}

bool DecodeJpegBuffer(QImage &image, const uchar *bytes, int64_t length, JpegError *error)
{
    image = QImage();
    TjHandle handle(tjInitDecompress());
    if (!handle)
        return Fail(error, QStringLiteral("Failed to initialise the IJL library: ") +
                               LibraryError(nullptr));
    if (!bytes || length <= 0 || uint64_t(length) > ULONG_MAX)
        return Fail(error, QStringLiteral("Failed to read JPG: no data"));
    int width = 0, height = 0, subsamp = 0, colorspace = 0;
    if (tjDecompressHeader3(handle.get(), bytes, (unsigned long)length, &width, &height, &subsamp,
                            &colorspace) != 0)
        return Fail(error,
                    QStringLiteral("Failed to read JPG header ") + LibraryError(handle.get()));
    if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxJpegPixels)
        return Fail(error, QStringLiteral("Failed to read JPG: %1 x %2 pixels is too large")
                               .arg(width)
                               .arg(height));
    QImage decoded(width, height, QImage::Format_RGB888);
    if (decoded.isNull())
        return Fail(error, QStringLiteral("Failed to read JPG: out of memory"));
    // A warning (a truncated stream, a damaged segment) counts as a failure too.
    if (tjDecompress2(handle.get(), bytes, (unsigned long)length, decoded.bits(), width,
                      int(decoded.bytesPerLine()), height, TJPF_RGB,
                      TJFLAG_ACCURATEDCT | TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0)
        return Fail(error, QStringLiteral("Failed to read JPG ") + LibraryError(handle.get()));
    image = std::move(decoded);
    return true;
}

bool DecodeJpegBuffer(QImage &image, const QByteArray &bytes, JpegError *error)
{
    return DecodeJpegBuffer(image, reinterpret_cast<const uchar *>(bytes.constData()), bytes.size(),
                            error);
}
