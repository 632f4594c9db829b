#include "platform/RgbConverter.h"

#include <algorithm>
#include <cstdlib>

void RgbConverter::SetColourDetails(const AVFrame *f)
{
    // As FFmpeg's own scaler does: the frame's matrix and range when it names them.
    int *inv = nullptr;
    int *table = nullptr;
    int srcRange = 0;
    int dstRange = 0;
    int brightness = 0;
    int contrast = 0;
    int saturation = 0;
    if (Ff().sws_getColorspaceDetails(m_sws.get(), &inv, &srcRange, &table, &dstRange, &brightness,
                                      &contrast, &saturation) < 0)
        return; // not a YUV source: nothing to set
    const int *coefficients = Ff().sws_getCoefficients(f->colorspace);
    if (f->color_range != AVCOL_RANGE_UNSPECIFIED)
        srcRange = f->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    Ff().sws_setColorspaceDetails(m_sws.get(), coefficients, srcRange, coefficients, dstRange,
                                  brightness, contrast, saturation);
}

namespace
{

// swscale's vector code writes whole blocks and can run past the end of the
// last row; the picture's buffer carries a margin for it.
QImage PaddedImage(int width, int height)
{
    const qsizetype perLine = (qsizetype(width) * 3 + 3) & ~qsizetype(3);
    // 64-byte aligned as FFmpeg's own buffers, so the scaler keeps its fast paths.
    const size_t bytes = (size_t(perLine * height + 256) + 63) & ~size_t(63);
    auto *data = static_cast<uchar *>(std::aligned_alloc(64, bytes));
    if (!data)
        return {};
    return QImage(data, width, height, perLine, QImage::Format_RGB888, std::free, data);
}

} // namespace

QImage RgbConverter::Convert(const AVFrame *f, QImage reuse, QString &error)
{
    if (f->width <= 0 || f->height <= 0 || f->format < 0)
        return {};
    const int key[5] = {f->width, f->height, f->format, int(f->colorspace), int(f->color_range)};
    if (!std::equal(std::begin(key), std::end(key), std::begin(m_key)))
    {
        SwsContext *next = Ff().sws_getCachedContext(
            m_sws.release(), f->width, f->height, AVPixelFormat(f->format), f->width, f->height,
            AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr);
        m_sws.reset(next);
        if (!next)
        {
            m_key[0] = -1;
            error = AvErrorText(AVERROR(ENOMEM), "sws_getCachedContext");
            return {};
        }
        SetColourDetails(f);
        std::copy(std::begin(key), std::end(key), std::begin(m_key));
    }
    QImage image;
    if (reuse.size() == QSize(f->width, f->height) && reuse.format() == QImage::Format_RGB888 &&
        reuse.isDetached())
        image = std::move(reuse);
    else
        image = PaddedImage(f->width, f->height);
    if (image.isNull())
    {
        error = AvErrorText(AVERROR(ENOMEM), "QImage");
        return {};
    }
    uint8_t *planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    const int rc = Ff().sws_scale(m_sws.get(), f->data, f->linesize, 0, f->height, planes, strides);
    if (rc < 0)
    {
        error = AvErrorText(rc, "sws_scale");
        return {};
    }
    return image;
}
