/*
 * Fits a push button's caption into the style's contents rectangle and paints it there. The
 * painting and the tool tip both start from DrawnCaption, so they agree on whether the caption is
 * plain. Nothing is cached: each request measures the present text, font and size again.
 */
#include "widgets/FitButton.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

FitButton::FitButton(QWidget *parent) : QPushButton(parent) {}

QRect FitButton::CaptionRect() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
}

FitButton::Caption FitButton::DrawnCaption() const
{
    // Measured without the marks, which take no width on screen. A button with an icon counts as
    // plain, so QPushButton lays out icon and text together.
    const QString shown = WithoutMnemonic(text());
    if (!icon().isNull() || shown.isEmpty())
        return {font(), {shown}};
    return FitText(shown, font(), CaptionRect());
}

QString FitButton::ShownToolTip() const
{
    return FittedToolTip(DrawnCaption(), WithoutMnemonic(text()), toolTip());
}

void FitButton::paintEvent(QPaintEvent *event)
{
    const Caption caption = DrawnCaption();
    if (caption.plain)
    {
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style draws the button without its caption; with the text left in, it would appear
    // twice.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    // A pressed or checked button's caption moves by the style's own shift.
    QRect area = CaptionRect();
    if (isDown() || isChecked())
        area.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                       style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    painter.setFont(caption.font);
    style()->drawItemText(&painter, area, Qt::AlignCenter, palette(), isEnabled(),
                          caption.lines.join(QLatin1Char('\n')), QPalette::ButtonText);
}

bool FitButton::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip)
    {
        ShowFittedToolTip(this, static_cast<QHelpEvent *>(event), ShownToolTip());
        return true;
    }
    return QPushButton::event(event);
}
