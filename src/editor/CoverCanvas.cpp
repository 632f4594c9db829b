/*
 * Keeps the drawing in an image the size of the widget, which paintEvent copies to the screen.
 * Drawing calls change that image and ask for a repaint, and mouse events go out as signals in
 * whole widget pixels.
 */
#include "editor/CoverCanvas.h"

#include "editor/BackColour.h"

#include <QMouseEvent>
#include <QPainter>

CoverCanvas::CoverCanvas(QWidget *parent) : QWidget(parent)
{
    // Qt does not clear the background first; the surface covers the widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
}

void CoverCanvas::Cls()
{
    // At least 1 x 1, since a painter cannot start on an empty image.
    m_surface = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB888);
    m_surface.fill(BgrToQColor(kCanvasGrey));
    update();
}

void CoverCanvas::PaintPicture(const QImage &picture, int x, int y)
{
    if (m_surface.size() != size())
        Cls();
    if (!picture.isNull())
    {
        QPainter p(&m_surface);
        p.drawImage(QPoint(x, y), picture);
    }
    update();
}

void CoverCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(QPoint(0, 0), m_surface);
}

void CoverCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_surface.size() != size())
    {
        // Held here because Cls replaces the surface; the old drawing returns at the top-left
        // corner.
        const QImage old = m_surface;
        Cls();
        if (!old.isNull())
        {
            QPainter p(&m_surface);
            p.drawImage(QPoint(0, 0), old);
        }
    }
}

void CoverCanvas::mousePressEvent(QMouseEvent *event)
{
    emit MouseDown(int(event->position().x()), int(event->position().y()));
}

void CoverCanvas::mouseMoveEvent(QMouseEvent *event)
{
    emit MouseMove(int(event->position().x()), int(event->position().y()));
}

void CoverCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    emit MouseUp(int(event->position().x()), int(event->position().y()));
}
