/*
 * Fits a caption into a rectangle by trying ever smaller fonts, wrapping the words anew at each
 * size and taking the first size whose lines fit in height. When none does, the smallest font is
 * used and the lines are elided. The other functions strip mnemonic marks and build and show the
 * tool tip that gives the whole caption when it is not drawn plainly.
 */
#include "widgets/FitText.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QToolTip>
#include <algorithm>

namespace
{

// The paragraphs' words broken into lines of at most `width` pixels, filled
// greedily; empty when a single word is wider, unless `wide` lets it take a
// line of its own.
QStringList Wrap(const QList<QStringList> &paragraphs, const QFontMetrics &metrics, int width,
                 bool wide = false)
{
    QStringList lines;
    for (const QStringList &words : paragraphs)
    {
        QString line;
        for (const QString &word : words)
        {
            // An empty result tells FitText to try a smaller font instead of breaking inside a
            // word.
            if (!wide && metrics.horizontalAdvance(word) > width)
                return {};
            // With a width of 80, words of 30, 40 and 50 pixels and a 4 pixel space, the first two
            // share a line (74) and the third starts another.
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (line.isEmpty() || metrics.horizontalAdvance(longer) <= width)
                line = longer;
            else
            {
                lines << line;
                line = word;
            }
        }
        // A paragraph without words still adds an empty line, so blank lines in the caption
        // survive.
        lines << line;
    }
    return lines;
}

int LinesHeight(const QFontMetrics &metrics, qsizetype lines)
{
    // Leading counts only between lines: three lines of height 16 and leading 2 take 52 pixels.
    return int(lines) * metrics.height() + int(lines - 1) * metrics.leading();
}

QFont Scaled(const QFont &base, double share)
{
    QFont font = base;
    // The point size is not positive for a font set in pixels; that one is scaled in whole pixels,
    // rounded down but at least 1.
    if (base.pointSizeF() > 0)
        font.setPointSizeF(base.pointSizeF() * share);
    else
        font.setPixelSize(std::max(1, int(base.pixelSize() * share)));
    return font;
}

} // namespace

FittedText FitText(const QString &shown, const QFont &base, const QRect &area)
{
    FittedText caption;
    caption.font = base;
    const QStringList given = shown.split(QLatin1Char('\n'));
    if (given.size() == 1 && QFontMetrics(base).horizontalAdvance(shown) <= area.width())
    {
        caption.lines << shown;
        return caption;
    }
    caption.plain = false;
    QList<QStringList> paragraphs;
    for (const QString &paragraph : given)
        paragraphs << paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Half-point steps (or pixel steps) from the control's font to the smallest.
    const double step =
        base.pointSizeF() > 0 ? 0.5 / base.pointSizeF() : 1.0 / std::max(1, base.pixelSize());
    // A 10 point font is tried at 10, 9.5 and so on down to 7. The small tolerance keeps rounding
    // in the repeated subtraction from losing the last step.
    for (double share = 1.0; share >= kMinimumFontShare - 1e-9; share -= step)
    {
        const QFont font = Scaled(base, share);
        const QFontMetrics metrics(font);
        const QStringList lines = Wrap(paragraphs, metrics, area.width());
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
    caption.font = Scaled(base, kMinimumFontShare);
    const QFontMetrics metrics(caption.font);
    // At least one line is kept even in an area lower than the font, so the merging below always
    // has a line left to append to.
    qsizetype room = 1;
    while (LinesHeight(metrics, room + 1) <= area.height())
        ++room;
    QStringList lines = Wrap(paragraphs, metrics, area.width(), true);
    while (lines.size() > room)
    {
        // Merging from the end keeps the word order: with five lines and room for three, the fifth
        // joins the fourth, then both join the third.
        const QString last = lines.takeLast();
        lines.last() += QLatin1Char(' ') + last;
    }
    for (QString &line : lines)
        line = metrics.elidedText(line, Qt::ElideRight, area.width());
    caption.lines = lines;
    return caption;
}

QString WithoutMnemonic(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
    {
        // Skipping the mark and copying what follows turns "&File" into "File" and "&&" into "&".
        // A mark at the very end has nothing after it and is dropped.
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        else if (text.at(i) == QLatin1Char('&'))
            continue;
        shown += text.at(i);
    }
    return shown;
}

QString FittedToolTip(const FittedText &drawn, const QString &caption, const QString &toolTip)
{
    if (drawn.plain)
        return toolTip;
    // A tip that merely repeats the caption is not shown twice.
    if (toolTip.isEmpty() || toolTip == caption)
        return caption;
    return caption + QLatin1Char('\n') + toolTip;
}

void ShowFittedToolTip(QWidget *widget, const QHelpEvent *event, const QString &tip)
{
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), tip, widget);
}
