/*
 * Keeps a label's own text inside its contents rectangle less the margin, leaving to QLabel
 * whatever that already draws properly. DrawnText makes that decision afresh for each paint and
 * each tool-tip request, so both follow the label's present state.
 */
#include "widgets/FitLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMovie>
#include <QPainter>
#include <QPicture>
#include <QPixmap>
#include <QStyle>
#include <QTextDocument>

FitLabel::FitLabel(QWidget *parent) : QLabel(parent) {}

QRect FitLabel::TextRect() const
{
    return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

QString FitLabel::ShownText() const
{
    // A label marks a mnemonic only for its buddy.
    return buddy() ? WithoutMnemonic(text()) : text();
}

FittedText FitLabel::DrawnText() const
{
    const QString shown = ShownText();
    // Auto-format text counts as plain only when Qt would not take it for rich text; markup must
    // not be split into words here.
    const bool own = textFormat() == Qt::PlainText ||
                     (textFormat() == Qt::AutoText && !Qt::mightBeRichText(shown));
    if (!own || shown.isEmpty() || !pixmap().isNull() || movie() || !picture().isNull())
        return {font(), {shown}};
    const QRect area = TextRect();
    // Only wrapped or multi-line text needs this two-way measurement; a single unwrapped line is
    // judged by its width in FitText.
    if (wordWrap() || shown.contains(QLatin1Char('\n')))
    {
        // What QLabel itself lays out, when it fits, stays as it is.
        const QRect needed = QFontMetrics(font()).boundingRect(
            area, int(alignment()) | (wordWrap() ? int(Qt::TextWordWrap) : 0), shown);
        if (needed.width() <= area.width() && needed.height() <= area.height())
        {
            // The text stays unbroken in one entry: a plain result makes paintEvent hand over to
            // QLabel, which does its own wrapping.
            FittedText plain;
            plain.font = font();
            plain.lines << shown;
            return plain;
        }
    }
    return FitText(shown, font(), area);
}

QString FitLabel::ShownToolTip() const
{
    return FittedToolTip(DrawnText(), ShownText(), toolTip());
}

void FitLabel::paintEvent(QPaintEvent *event)
{
    const FittedText drawn = DrawnText();
    if (drawn.plain)
    {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // QLabel's painting is bypassed from here on, so the frame has to be drawn explicitly.
    drawFrame(&painter);
    painter.setFont(drawn.font);
    // The alignment is mirrored for right-to-left layouts.
    style()->drawItemText(&painter, TextRect(),
                          int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                          isEnabled(), drawn.lines.join(QLatin1Char('\n')), foregroundRole());
}

bool FitLabel::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip)
    {
        ShowFittedToolTip(this, static_cast<QHelpEvent *>(event), ShownToolTip());
        return true;
    }
    return QLabel::event(event);
}
