#pragma once

#include "platform/Status.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// Decoded frames as device-independent bitmaps: a 40-byte BITMAPINFOHEADER
// followed by 24-bit rows, bottom-up, each padded to a multiple of 4 bytes;
// and the frame-save file formats built from them.

constexpr int kDibHeaderSize = 40;
constexpr int kBmpFileHeaderSize = 14;

// The bitmap of an RGB picture (any format; converted to 24 bits). Empty for a null image.
QByteArray DibFromImage(const QImage &image);
// The picture of a 24- or 32-bit uncompressed bitmap; null for anything else.
QImage ImageFromDib(const QByteArray &dib);
// Header fields; 0 when the bitmap is too short to hold them.
int DibWidth(const QByteArray &dib);
int DibHeight(const QByteArray &dib);
int DibBitCount(const QByteArray &dib);
uint32_t DibImageSize(const QByteArray &dib);
// A frame is saved only with at least 16 bits per pixel and a positive image size.
bool DibCanBeSaved(const QByteArray &dib);
// A BMP file: "BM", file size, two zero words, pixel offset 54, then the bitmap.
QByteArray BmpFileFromDib(const QByteArray &dib);
// True when the last three characters of `path` are "jpg" in any case.
bool IsJpegName(const QString &path);
// Writes the frame as the frame-save command does: JPEG at `quality` for a
// name ending in "jpg", a BMP file otherwise.
Status SaveFrameFile(const QByteArray &dib, const QString &path, int quality);
