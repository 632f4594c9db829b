#include "widgets/FitButton.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace
{

int LinesHeight(const QFontMetrics &metrics, qsizetype lines)
{
    return int(lines) * metrics.height() + int(lines - 1) * metrics.leading();
}

} // namespace

// The caption against sizes of the button: one line when it fits, lines in
// the button's font, then a smaller font, then cut lines; the tool tip names
// the whole caption whenever it is not drawn plainly.
TEST(FitButton, KeepsTheCaptionInsideTheButton)
{
    struct Case
    {
        const char *caption;
        QSize size;
        bool plain, fitted, smaller;
        int minLines;
    };
    const Case cases[] = {
        {"OK", {120, 30}, true, true, false, 1},
        {"&Paste from clipboard", {400, 30}, true, true, false, 1},
        {"Paste from clipboard", {105, 60}, false, true, false, 2},
        {"Paste from clipboard and more words", {105, 40}, false, true, true, 2},
        {"Averyveryverylongwordindeed and more", {60, 24}, false, false, true, 1},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.caption);
        FitButton button;
        QFont font = button.font();
        font.setPointSizeF(10);
        button.setFont(font);
        button.setText(QString::fromUtf8(c.caption));
        button.setToolTip(QStringLiteral("Own tip"));
        button.resize(c.size);
        const FitButton::Caption caption = button.DrawnCaption();
        const QRect area = button.CaptionRect();
        const QFontMetrics metrics(caption.font);
        EXPECT_EQ(caption.plain, c.plain);
        EXPECT_EQ(caption.fitted, c.fitted);
        EXPECT_EQ(caption.font.pointSizeF() < 10, c.smaller) << caption.font.pointSizeF();
        EXPECT_GE(caption.font.pointSizeF(), 10 * FitButton::kMinimumShare - 1e-6);
        EXPECT_GE(caption.lines.size(), c.minLines);
        for (const QString &line : caption.lines)
            EXPECT_LE(metrics.horizontalAdvance(line), area.width()) << line.toStdString();
        if (c.plain || c.fitted)
        {
            EXPECT_LE(LinesHeight(metrics, caption.lines.size()), area.height());
            EXPECT_EQ(caption.lines.join(QLatin1Char(' ')),
                      QString::fromUtf8(c.caption).remove(QLatin1Char('&')));
        }
        const QString whole = QString::fromUtf8(c.caption).remove(QLatin1Char('&'));
        EXPECT_EQ(button.ShownToolTip(), c.plain ? QStringLiteral("Own tip") : whole + QStringLiteral("\nOwn tip"));
        button.setToolTip(QString());
        EXPECT_EQ(button.ShownToolTip(), c.plain ? QString() : whole);
    }
}
