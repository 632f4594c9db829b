/*
 * Serves decoded frames of one video file as drawings, images and bitmaps. setFilename closes the
 * previous video and opens the next, and OpenVideo turns a decoder failure into a message status.
 * Picture requests all pass through Picture, whose null image means there is no frame to show; the
 * drawing methods and FramePicture check for it before using the size. Key frame searches go
 * straight to the decoder.
 */
#include "media/cAVIFrameExtract.h"

#include "media/FrameDib.h"
#include "media/MediaState.h"
#include "platform/BgrColor.h"
#include "platform/MessageIds.h"
#include "platform/VideoDecoder.h"

#include <QPainter>

cAVIFrameExtract::cAVIFrameExtract(const VideoDecoder::Limits &limits)
    : m_decoder(std::make_unique<VideoDecoder>(limits))
{
}

cAVIFrameExtract::~cAVIFrameExtract()
{
    CloseVideo();
}

QString cAVIFrameExtract::filename() const
{
    return m_sFilename;
}

Status cAVIFrameExtract::setFilename(const QString &path)
{
    // Closing comes first so that an empty path closes too. It leaves m_sFilename alone, so
    // OpenVideo can open the last video again.
    CloseVideo();
    if (path.isEmpty())
        return Status::Ok();
    m_sFilename = path;
    return OpenVideo();
}

Status cAVIFrameExtract::OpenVideo()
{
    const Status opened = m_decoder->Open(m_sFilename);
    if (opened)
        return Status::Ok();
    if (opened.message == VideoDecoder::kCannotDecode)
        return Status::Message(kMsgNoCodec);
    return Status::Message(kMsgVideoNotOpened, m_sFilename);
}

void cAVIFrameExtract::CloseVideo()
{
    if (m_decoder->IsOpen())
        m_decoder->Close();
}

bool cAVIFrameExtract::IsOpen() const
{
    return m_decoder->IsOpen();
}

int32_t cAVIFrameExtract::AVIStreamLength() const
{
    const int64_t frames = std::max(m_decoder->FrameCount(), m_decoder->StatedFrameCount());
    return int32_t(std::min<int64_t>(frames, INT32_MAX));
}

QImage cAVIFrameExtract::Picture(int32_t frame)
{
    // The slider runs to the header's count; its end must not show a blank
    // preview when the muxer counted a frame it never wrote.
    const int64_t held = m_decoder->FrameCount();
    QImage image;
    // With 998 frames held and 1000 stated, frames 998 and 999 both show frame 997. Frame 1000 and
    // negative numbers go to the decoder unchanged.
    if (held > 0 && frame >= held && frame < AVIStreamLength())
        (void)m_decoder->Frame(held - 1, image); // the pages take a null image as no frame
    else
        (void)m_decoder->Frame(frame, image);
    return image;
}

QImage cAVIFrameExtract::FrameImage(int32_t frame)
{
    return Picture(frame);
}

namespace
{
// -1 for a side is the image's own size.
QSize DrawSize(const QImage &image, int width, int height)
{
    // Each side is replaced on its own, so giving only a width stretches the picture. Zero and
    // other negative sides pass through; FramePicture refuses them.
    return QSize(width == -1 ? image.width() : width, height == -1 ? image.height() : height);
}

void DrawScaled(QPainter &target, const QImage &image, int x, int y, QSize size)
{
    if (size == image.size())
    {
        target.drawImage(QPoint(x, y), image);
        return;
    }
    // The smoothing hint would otherwise stay set on the caller's painter.
    target.save();
    target.setRenderHint(QPainter::SmoothPixmapTransform);
    target.drawImage(QRect(QPoint(x, y), size), image);
    target.restore();
}
} // namespace

void cAVIFrameExtract::DrawFrame(QPainter &target, int32_t frame, int x, int y, int width,
                                 int height, bool /*transparent*/)
{
    const QImage image = Picture(frame);
    if (!image.isNull())
        DrawScaled(target, image, x, y, DrawSize(image, width, height));
}

void cAVIFrameExtract::DrawFrame(QImage &target, int32_t frame, int x, int y, int width, int height,
                                 bool transparent)
{
    if (target.isNull())
        return;
    QPainter painter(&target);
    DrawFrame(painter, frame, x, y, width, height, transparent);
}

QImage cAVIFrameExtract::FramePicture(int32_t frame, int width, int height, int32_t backColour)
{
    const QImage image = Picture(frame);
    if (image.isNull())
        return {};
    const QSize size = DrawSize(image, width, height);
    if (size.width() <= 0 || size.height() <= 0)
        return {};
    QImage picture(size, QImage::Format_RGB32);
    // QImage is null when memory for the size cannot be had.
    if (picture.isNull())
        return {};
    // -1 asks for no fill; the frame covers the picture, black only keeps it defined.
    if (backColour == -1)
        picture.fill(Qt::black);
    else
        picture.fill(BgrToQColor(uint32_t(backColour)));
    QPainter painter(&picture);
    DrawScaled(painter, image, 0, 0, size);
    // The painter has to let go of the picture before it is handed to the caller.
    painter.end();
    return picture;
}

QByteArray cAVIFrameExtract::FrameDIB(int32_t frame)
{
    return DibFromImage(Picture(frame));
}

int32_t cAVIFrameExtract::AVIStreamNearestNextKeyFrame(int32_t position) const
{
    const int64_t key = m_decoder->NextKeyFrame(position);
    // 0 is also the number of the first frame, so only for a position above 0 does it clearly mean
    // that none was found.
    return key < 0 ? 0 : int32_t(key);
}

int32_t cAVIFrameExtract::AVIStreamNearestPrevKeyFrame(int32_t position) const
{
    const int64_t key = m_decoder->PrevKeyFrame(position);
    return key < 0 ? -1 : int32_t(key);
}
