#pragma once

#include "platform/Status.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>

// JPEG coding of stored and saved pictures: 24-bit RGB in, three-channel
// YCbCr JPEG out at a quality of 1-100; grey JPEGs read as 24-bit. Nothing here
// shows a message: a failure is a Status with code kJpegErrorNumber, source
// "tvk.Jpeg" and a text naming the failing step.
constexpr int kJpegErrorNumber = 26001;

// The largest picture a JPEG may claim to hold before it is refused unread.
constexpr int64_t kMaxJpegPixels = 100'000'000;

// Encodes `image` (converted to RGB888 when it is not) into `buffer`, which
// grows as far as the JPEG needs; `size` becomes the number of bytes written.
// An image of width or height 0 is a failure with no code and no text.
Status EncodeJpegBuffer(const QImage &image, QByteArray &buffer, int64_t &size, int quality);

// Writes `image` as a JPEG file. Over an existing file the new one gets the old
// one's permissions and access and modification times; a file that cannot be
// replaced is a failed save and stays as it was.
Status EncodeJpegFile(const QImage &image, const QString &path, int quality);

// Decodes a JPEG held in memory into `image`, created at the JPEG's size as
// RGB888. A truncated or damaged stream, or one claiming more than
// kMaxJpegPixels, is a failure and leaves a null image.
Status DecodeJpegBuffer(QImage &image, const uchar *bytes, int64_t length);
Status DecodeJpegBuffer(QImage &image, const QByteArray &bytes);

// Ok when the whole stream decodes (every scan read, warnings counting as
// failures), without keeping the picture: it is decoded at an eighth of its
// size, which reads the same data for a fraction of the work.
Status JpegDecodes(const QByteArray &bytes);
