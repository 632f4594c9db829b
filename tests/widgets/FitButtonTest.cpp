/*
 * Runs one table of captions and sizes through a FitButton and a FitLabel and compares the layout
 * they report with the expected one. Both controls get the same text in each round, and `control`
 * refers to the one under test. The lines, the font and the tool tip are then checked against the
 * area the control says it draws in, measured with the font it chose, so the expectations hold
 * without fixed text widths.
 */
#include "widgets/FitButton.h"
#include "widgets/FitLabel.h"

#include <QFontMetrics>
#include <gtest/gtest.h>
#include <string>

namespace
{

// The leading lies between lines, so n lines have n - 1 of them: 3 lines of height 16 with leading
// 2 need 52.
int LinesHeight(const QFontMetrics &metrics, qsizetype lines)
{
    return int(lines) * metrics.height() + int(lines - 1) * metrics.leading();
}

} // namespace

// The caption against sizes of a button and of a label: one line when it
// fits, lines in the control's font, then a smaller font, then cut lines; the
// tool tip names the whole caption whenever it is not drawn plainly. A label
// shows "&" as typed (it has no buddy) and keeps the lines it was given.
TEST(FitButton, KeepsTheCaptionInsideTheButtonOrTheLabel)
{
    struct Case
    {
        const char *caption;
        QSize size;
        // `plain` expects no fitting at all, `fitted` the whole caption in the lines, and
        // `smaller` a font under the 10 points set below.
        bool plain, fitted, smaller;
        // A lower bound, because the exact number of lines depends on the font's widths.
        int minLines;
        bool wordWrap = false; // a label's own wrapping
        bool labelOnly = false;
    };
    const Case cases[] = {
        {"OK", {120, 30}, true, true, false, 1},
        {"&Paste from clipboard", {400, 30}, true, true, false, 1},
        {"Paste from clipboard", {105, 60}, false, true, false, 2},
        {"Paste from clipboard and more words", {105, 40}, false, true, true, 2},
        {"Averyveryverylongwordindeed and more", {60, 24}, false, false, true, 1},
        {"Paste\nfrom clipboard", {80, 60}, false, true, false, 3, false, true},
        {"Paste from clipboard", {105, 60}, true, true, false, 1, true},
        {"Paste from clipboard and more words", {105, 40}, false, true, true, 2, true},
    };
    for (const bool isLabel : {false, true})
    {
        for (const Case &c : cases)
        {
            if ((c.wordWrap || c.labelOnly) && !isLabel)
                continue;
            SCOPED_TRACE(std::string(isLabel ? "label " : "button ") + c.caption);
            FitButton button;
            FitLabel label;
            QWidget &control = isLabel ? static_cast<QWidget &>(label) : button;
            QFont font = control.font();
            // A known starting size, against which `smaller` and the minimum share are measured.
            font.setPointSizeF(10);
            control.setFont(font);
            const QString given = QString::fromUtf8(c.caption);
            button.setText(given);
            label.setText(given);
            label.setWordWrap(c.wordWrap);
            control.setToolTip(QStringLiteral("Own tip"));
            control.resize(c.size);
            const FittedText caption = isLabel ? label.DrawnText() : button.DrawnCaption();
            const QRect area = isLabel ? label.TextRect() : button.CaptionRect();
            const QFontMetrics metrics(caption.font);
            EXPECT_EQ(caption.plain, c.plain);
            EXPECT_EQ(caption.fitted, c.fitted);
            EXPECT_EQ(caption.font.pointSizeF() < 10, c.smaller) << caption.font.pointSizeF();
            // Shrinking stops at kMinimumFontShare of the control's own size; the tiny allowance
            // covers floating-point rounding.
            EXPECT_GE(caption.font.pointSizeF(), 10 * kMinimumFontShare - 1e-6);
            EXPECT_GE(caption.lines.size(), c.minLines);
            // A button takes "&" as the mark of its shortcut, so "&Paste from clipboard" is
            // expected as "Paste from clipboard"; a label's text is compared as given.
            const QString whole = isLabel ? given : QString(given).remove(QLatin1Char('&'));
            if (!caption.plain)
            {
                for (const QString &line : caption.lines)
                    EXPECT_LE(metrics.horizontalAdvance(line), area.width()) << line.toStdString();
            }
            else if (c.wordWrap)
            {
                // Drawn as QLabel wraps it, inside the label.
                const QRect needed = metrics.boundingRect(area, Qt::TextWordWrap, whole);
                // boundingRect may return a rectangle larger than the one passed in, so comparing
                // it with the area does show whether the wrapped text fits.
                EXPECT_LE(needed.width(), area.width());
                EXPECT_LE(needed.height(), area.height());
            }
            else
                EXPECT_LE(metrics.horizontalAdvance(caption.lines.join(QString())), area.width());
            if (c.plain || c.fitted)
            {
                EXPECT_LE(LinesHeight(metrics, caption.lines.size()), area.height());
                // A copy, since replace() changes the string in place and `whole` is needed again
                // for the tool tip.
                QString words = whole;
                EXPECT_EQ(caption.lines.join(QLatin1Char(' ')),
                          words.replace(QLatin1Char('\n'), QLatin1Char(' ')));
            }
            // A given line break stays one.
            if (given.contains(QLatin1Char('\n')))
            {
                // "Paste" stands alone on the first line, not joined with the words after the
                // break.
                EXPECT_EQ(caption.lines.first(), QStringLiteral("Paste"));
            }
            const QString tip = isLabel ? label.ShownToolTip() : button.ShownToolTip();
            EXPECT_EQ(tip,
                      c.plain ? QStringLiteral("Own tip") : whole + QStringLiteral("\nOwn tip"));
            // Without a tip of its own, a fitted control shows just the caption, with no line
            // break after it.
            control.setToolTip(QString());
            EXPECT_EQ(isLabel ? label.ShownToolTip() : button.ShownToolTip(),
                      c.plain ? QString() : whole);
        }
    }
}
