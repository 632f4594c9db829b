/*
 * Draws a push button without its caption and paints a clipboard icon in code, so no image file is
 * needed.
 */
#include "editor/PictureButton.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionButton>
#include <QStylePainter>

PictureButton::PictureButton(QWidget *parent) : QPushButton(parent) {}

void PictureButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Only the copy in the style option is emptied; text() still returns the caption.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
}

QIcon PasteIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Shapes are laid out on a 16 x 16 grid. At size 32 u is 2, so the board starts at (4, 5) and
    // is 20 wide and 25 high.
    const qreal u = size / 16.0;
    // The board, its clip and the sheet.
    p.setPen(QPen(QColor(90, 60, 30), u));
    p.setBrush(QColor(180, 130, 70));
    p.drawRoundedRect(QRectF(2 * u, 2.5 * u, 10 * u, 12.5 * u), u, u);
    p.setBrush(QColor(160, 160, 160));
    p.drawRect(QRectF(5 * u, 1 * u, 4 * u, 3 * u));
    p.setPen(QPen(QColor(70, 70, 70), u * 0.75));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7 * u, 6 * u, 8 * u, 9.5 * u));
    p.setPen(QPen(QColor(70, 110, 170), u * 0.75));
    for (int line = 0; line < 3; ++line)
        p.drawLine(QPointF(8.5 * u, (8.5 + 2 * line) * u), QPointF(13.5 * u, (8.5 + 2 * line) * u));
    return QIcon(pixmap);
}
