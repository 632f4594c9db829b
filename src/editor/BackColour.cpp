/*
 * Colours a widget's background through its palette and mirrors the value in a dynamic property,
 * which BackColourOf reads back instead of the palette.
 */
#include "editor/BackColour.h"

#include <QApplication>
#include <QPalette>
#include <QVariant>
#include <QWidget>

void SetBackColour(QWidget *widget, uint32_t colour)
{
    QPalette palette = widget->palette();
    const QColor c = BgrToQColor(colour);
    palette.setColor(QPalette::Button, c);
    palette.setColor(QPalette::Window, c);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
    widget->setProperty("BackColor", QVariant::fromValue(colour));
}

void ResetBackColour(QWidget *widget)
{
    // An empty palette drops the widget's own colours, so the application's palette for its kind,
    // read below, applies again.
    widget->setPalette(QPalette());
    widget->setAutoFillBackground(false);
    const QColor c = QApplication::palette(widget).color(QPalette::Button);
    widget->setProperty("BackColor",
                        QVariant::fromValue(QColorToBgr(c)));
}

uint32_t BackColourOf(const QWidget *widget)
{
    return widget->property("BackColor").value<uint32_t>();
}
