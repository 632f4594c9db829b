#include "exchange/FilmTexts.h"

#include <QBuffer>
#include <QImage>

// Apart from the texts: the one part of the exchange formats that decodes and
// encodes pictures (Qt Gui), linked only where the pictures are converted.
QByteArray PictureAsJpeg(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return bytes;
    const bool known = bytes.startsWith("\x89PNG") || bytes.startsWith("GIF8") ||
                       bytes.startsWith("BM") || bytes.startsWith("RIFF");
    if (!known)
        return {};
    QImage image;
    if (!image.loadFromData(bytes))
        return {};
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.convertToFormat(QImage::Format_RGB888).save(&buffer, "JPEG", 90))
        return {};
    return jpeg;
}
