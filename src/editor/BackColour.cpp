#include "editor/BackColour.h"

#include <QApplication>
#include <QPalette>
#include <QVariant>
#include <QWidget>

QColor FromVbColour(uint32_t colour)
{
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

void SetBackColour(QWidget *widget, uint32_t colour)
{
    QPalette palette = widget->palette();
    const QColor c = FromVbColour(colour);
    palette.setColor(QPalette::Button, c);
    palette.setColor(QPalette::Window, c);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
    widget->setProperty("BackColor", QVariant::fromValue(colour));
}

void ResetBackColour(QWidget *widget)
{
    widget->setPalette(QPalette());
    widget->setAutoFillBackground(false);
    const QColor c = QApplication::palette(widget).color(QPalette::Button);
    widget->setProperty("BackColor",
                        QVariant::fromValue(uint32_t(c.red()) | (uint32_t(c.green()) << 8) |
                                            (uint32_t(c.blue()) << 16)));
}

uint32_t BackColourOf(const QWidget *widget)
{
    return widget->property("BackColor").value<uint32_t>();
}
