#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>

// JPEG coding of stored and saved pictures: 24-bit RGB in, three-channel
// YCbCr JPEG out at a quality of 1-100; grey JPEGs read as 24-bit. Nothing here
// shows a message: failures come back as false with the error filled in.

// An encoder failure: number 26001 and a text naming the failing step.
struct JpegError
{
    static constexpr int kNumber = 26001;
    int number = 0;
    QString description;
    QString source;
};

// The largest picture a JPEG may claim to hold before it is refused unread.
constexpr int64_t kMaxJpegPixels = 100'000'000;

// Encodes `image` (converted to RGB888 when it is not) into `buffer`, which
// grows as far as the JPEG needs; `size` becomes the number of bytes written.
// An image of width or height 0 gives false with no error.
bool EncodeJpegBuffer(const QImage &image, QByteArray &buffer, int64_t &size, int quality,
                      JpegError *error = nullptr);

// Writes `image` as a JPEG file. Over an existing file the new one gets the old
// one's permissions and access and modification times; a file that cannot be
// replaced is a failed save and stays as it was.
bool EncodeJpegFile(const QImage &image, const QString &path, int quality,
                    JpegError *error = nullptr);

// Decodes a JPEG held in memory into `image`, created at the JPEG's size as
// RGB888. A truncated or damaged stream, or one claiming more than
// kMaxJpegPixels, gives false and a null image.
bool DecodeJpegBuffer(QImage &image, const uchar *bytes, int64_t length,
                      JpegError *error = nullptr);
bool DecodeJpegBuffer(QImage &image, const QByteArray &bytes, JpegError *error = nullptr);

// True when the whole stream decodes (every scan read, warnings counting as
// failures), without keeping the picture: it is decoded at an eighth of its
// size, which reads the same data for a fraction of the work.
bool JpegDecodes(const QByteArray &bytes, JpegError *error = nullptr);
