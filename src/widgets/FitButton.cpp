#include "widgets/FitButton.h"

#include <QEvent>
#include <algorithm>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolTip>

namespace
{

// The caption as shown: "&&" is one "&", a single "&" marks the mnemonic.
QString WithoutMnemonic(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
    {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        else if (text.at(i) == QLatin1Char('&'))
            continue;
        shown += text.at(i);
    }
    return shown;
}

// The words broken into lines of at most `width` pixels, filled greedily;
// empty when a single word is wider, unless `wide` lets it take a line of its
// own.
QStringList Wrap(const QStringList &words, const QFontMetrics &metrics, int width, bool wide = false)
{
    QStringList lines;
    QString line;
    for (const QString &word : words)
    {
        if (!wide && metrics.horizontalAdvance(word) > width)
            return {};
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (line.isEmpty() || metrics.horizontalAdvance(longer) <= width)
            line = longer;
        else
        {
            lines << line;
            line = word;
        }
    }
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines;
}

int LinesHeight(const QFontMetrics &metrics, qsizetype lines)
{
    return int(lines) * metrics.height() + int(lines - 1) * metrics.leading();
}

QFont Scaled(const QFont &base, double share)
{
    QFont font = base;
    if (base.pointSizeF() > 0)
        font.setPointSizeF(base.pointSizeF() * share);
    else
        font.setPixelSize(std::max(1, int(base.pixelSize() * share)));
    return font;
}

} // namespace

FitButton::FitButton(QWidget *parent) : QPushButton(parent) {}

QRect FitButton::CaptionRect() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
}

FitButton::Caption FitButton::DrawnCaption() const
{
    Caption caption;
    caption.font = font();
    const QString shown = WithoutMnemonic(text());
    const QRect area = CaptionRect();
    if (!icon().isNull() || shown.isEmpty())
    {
        caption.lines << shown;
        return caption;
    }
    {
        const QFontMetrics metrics(caption.font);
        // One line as wide as the room is left to the style, as Qt draws it
        // (a line a little higher than a small button is still read whole).
        if (metrics.horizontalAdvance(shown) <= area.width())
        {
            caption.lines << shown;
            return caption;
        }
    }
    caption.plain = false;
    const QStringList words = shown.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Half-point steps (or pixel steps) from the button's font to the smallest.
    const double step = font().pointSizeF() > 0 ? 0.5 / font().pointSizeF() : 1.0 / std::max(1, font().pixelSize());
    for (double share = 1.0; share >= kMinimumShare - 1e-9; share -= step)
    {
        const QFont font = Scaled(this->font(), share);
        const QFontMetrics metrics(font);
        const QStringList lines = Wrap(words, metrics, area.width());
        if (!lines.isEmpty() && LinesHeight(metrics, lines.size()) <= area.height())
        {
            caption.font = font;
            caption.lines = lines;
            return caption;
        }
    }
    // Too long even so: the smallest font, as many lines as there is room
    // for, each cut to the width, the last holding the rest.
    caption.fitted = false;
    caption.font = Scaled(font(), kMinimumShare);
    const QFontMetrics metrics(caption.font);
    qsizetype room = 1;
    while (LinesHeight(metrics, room + 1) <= area.height())
        ++room;
    QStringList lines = Wrap(words, metrics, area.width(), true);
    while (lines.size() > room)
    {
        const QString last = lines.takeLast();
        lines.last() += QLatin1Char(' ') + last;
    }
    for (QString &line : lines)
        line = metrics.elidedText(line, Qt::ElideRight, area.width());
    caption.lines = lines;
    return caption;
}

QString FitButton::ShownToolTip() const
{
    if (DrawnCaption().plain)
        return toolTip();
    const QString whole = WithoutMnemonic(text());
    if (toolTip().isEmpty() || toolTip() == whole)
        return whole;
    return whole + QLatin1Char('\n') + toolTip();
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
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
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
        const QString tip = ShownToolTip();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), tip, this);
        return true;
    }
    return QPushButton::event(event);
}
