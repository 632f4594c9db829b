/*
 * Draws into an off-screen image that outlives each repaint, so what was drawn is still there when
 * the box is shown again. Drawing methods first call FitImage to match m_image to the widget's
 * size, paint on it and then call update(); paintEvent later copies it to the screen. m_picture is
 * the base that Cls redraws from, and it changes in SetPicture and Commit alone. Drawing that was
 * not committed is therefore gone after Cls, SetPicture or SetBackColor.
 */
#include "widgets/PictureBox.h"

#include "platform/BgrColor.h"

#include <QMouseEvent>
#include <QPainter>

PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QColor PictureBox::Back() const
{
    return BgrToQColor(m_lBackColor);
}

// Const because Image() needs it; only the mutable m_image changes. Shrinking crops for good: from
// 200 to 150 pixels wide and back, the right 50 columns return in the back colour.
void PictureBox::FitImage() const
{
    const QSize box = size();
    if (m_image.size() == box)
        return;
    if (box.isEmpty())
    {
        m_image = QImage();
        return;
    }
    QImage fitted(box, QImage::Format_RGB888);
    fitted.fill(Back());
    if (!m_image.isNull())
    {
        QPainter painter(&fitted);
        painter.drawImage(0, 0, m_image);
    }
    m_image = std::move(fitted);
}

const QImage &PictureBox::Image() const
{
    FitImage();
    return m_image;
}

void PictureBox::SetPicture(const QImage &picture)
{
    m_picture = picture.isNull() || picture.format() == QImage::Format_RGB888
                    ? picture
                    : picture.convertToFormat(QImage::Format_RGB888);
    // Auto-size follows a picture; removing one leaves the size as it was.
    if (m_bAutoSize && HasPicture())
        SizeTo(m_picture.width(), m_picture.height());
    // SizeTo keeps the old drawing, so it still has to be replaced by the new picture.
    Cls();
}

void PictureBox::Cls()
{
    FitImage();
    if (!m_image.isNull())
    {
        m_image.fill(Back());
        if (HasPicture())
        {
            QPainter painter(&m_image);
            painter.drawImage(0, 0, m_picture);
        }
    }
    update();
}

void PictureBox::DrawImage(const QImage &source, int x, int y)
{
    DrawStretched(source, x, y, -1, -1);
}

void PictureBox::DrawStretched(const QImage &source, int x, int y, int width, int height)
{
    FitImage();
    if (m_image.isNull() || source.isNull())
        return;
    const QRect target(x, y, width < 0 ? source.width() : width,
                       height < 0 ? source.height() : height);
    QPainter painter(&m_image);
    // Smoothing is for real scaling; at equal size the pixels are copied as they are.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, target.size() != source.size());
    painter.drawImage(target, source);
    update();
}

void PictureBox::Paint(const std::function<void(QPainter &)> &paint)
{
    FitImage();
    if (m_image.isNull())
        return;
    {
        QPainter painter(&m_image);
        paint(painter);
    }
    update();
}

void PictureBox::Commit()
{
    // QImage shares its data until written to, so later drawing on m_image detaches and leaves the
    // committed picture alone. An empty box commits a null picture.
    m_picture = Image();
}

void PictureBox::SetAutoSize(bool autoSize)
{
    m_bAutoSize = autoSize;
    if (autoSize && HasPicture())
        SizeTo(m_picture.width(), m_picture.height());
}

void PictureBox::SetBackColor(uint32_t bgr)
{
    // Drops the top byte: 0xFF0000FF becomes 0x000000FF.
    m_lBackColor = bgr & 0x00FFFFFF;
    // The back colour shows where nothing is drawn, as when the box is cleared.
    Cls();
}

void PictureBox::SizeTo(int width, int height)
{
    resize(std::max(0, width), std::max(0, height));
    FitImage();
    update();
}

QSize PictureBox::sizeHint() const
{
    return HasPicture() && m_bAutoSize ? m_picture.size() : size();
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Back());
    painter.drawImage(0, 0, Image());
}

void PictureBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FitImage();
}

int PictureBox::ButtonOf(Qt::MouseButtons buttons)
{
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
           (buttons & Qt::MiddleButton ? 4 : 0);
}

int PictureBox::ShiftOf(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

void PictureBox::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    emit MouseDown(ButtonOf(event->button()), ShiftOf(event->modifiers()), at.x(), at.y());
}

void PictureBox::mouseMoveEvent(QMouseEvent *event)
{
    // A move has no button of its own, so the held ones are sent: left and right together give 1 +
    // 2 = 3.
    const QPoint at = event->position().toPoint();
    emit MouseMove(ButtonOf(event->buttons()), ShiftOf(event->modifiers()), at.x(), at.y());
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    emit MouseUp(ButtonOf(event->button()), ShiftOf(event->modifiers()), at.x(), at.y());
    if (rect().contains(at))
        emit Click();
}

// Qt sends this in place of the second press, so a double click yields no second MouseDown, but
// its release still emits MouseUp and Click.
void PictureBox::mouseDoubleClickEvent(QMouseEvent *)
{
    emit DblClick();
}
