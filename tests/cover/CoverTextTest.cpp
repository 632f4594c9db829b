// The sheet's text rules with a plain width: every character 1 mm wide.
#include "cover/CoverText.h"
#include "platform/MainMod.h"

#include <gtest/gtest.h>

namespace
{

double OneMmPerChar(const QString &text)
{
    return double(text.size());
}

QStringList Texts(const QList<WrappedLine> &lines)
{
    QStringList texts;
    for (const WrappedLine &line : lines)
        texts << line.text;
    return texts;
}

} // namespace

TEST(BlankControlChars, BlanksCodesBelowThirteenAndKeepsCarriageReturns)
{
    // Codes 1, 9, 10 and 12 become blanks while 13 and 14 stay, which fixes the border between 12
    // and 13. The text is changed in place and keeps its length.
    QString text = QStringLiteral("a\tb\nc\rd") + QChar(1) + QChar(12) + QChar(13) + QChar(14);
    BlankControlChars(text);
    EXPECT_EQ(text, QStringLiteral("a b c\rd  \r") + QChar(14));
}

TEST(CutFirstWord, CutsAtBlanksOnly)
{
    // The word is returned and taken out of the text in place. Blanks around word and rest are
    // dropped, but those between later words stay, as in "two  three". A carriage return is not a
    // blank, so it stays attached to its word or forms one by itself.
    const struct
    {
        const char *text;
        const char *word;
        const char *rest;
    } cases[] = {
        {"  one two  three ", "one", "two  three"},
        {"single", "single", ""},
        {"  lone  ", "lone", ""},
        {"", "", ""},
        {"end.\r next", "end.\r", "next"},
        {"\r tail", "\r", "tail"},
    };
    for (const auto &c : cases)
    {
        QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(CutFirstWord(text), QString::fromUtf8(c.word)) << c.text;
        EXPECT_EQ(text, QString::fromUtf8(c.rest)) << c.text;
    }
}

TEST(ShortenSpineText, DropsSixCharactersAtATimeFromTheLimitOn)
{
    // A title is kept while it is narrower than 113. At 119, the first cut leaves 113, which is
    // still too wide, and the second leaves 107. The dots are not measured: 118 is cut to 112, and
    // the result with dots is 115 wide.
    const struct
    {
        int length;
        int kept; // -1: unchanged
    } cases[] = {{112, -1}, {113, 107}, {118, 112}, {119, 107}, {200, 110}, {0, -1}};
    for (const auto &c : cases)
    {
        const QString title(c.length, QLatin1Char('x'));
        const QString expected =
            c.kept < 0 ? title : QString(c.kept, QLatin1Char('x')) + QStringLiteral("...");
        EXPECT_EQ(ShortenSpineText(title, OneMmPerChar), expected) << c.length;
    }
}

TEST(WrapText, FillsLinesWhileTheyFitAndStartsEachParagraphOnANewLine)
{
    // Limit 10 mm: "aaa bbb cc" is exactly 10 wide and still fits.
    const QString text = QStringLiteral("aaa bbb cc dddd\r\neee ff\r\n\r\nlast words here");
    // Left and right edge, first y and line step come in that order. An empty paragraph still
    // takes up a line, so "last words" is the fifth line, at 147 + 4 * 5 = 167.
    const QList<WrappedLine> lines = WrapText(text, 37, 47, 147, 5, OneMmPerChar);
    EXPECT_EQ(Texts(lines),
              (QStringList{"aaa bbb cc", "dddd", "eee ff", "", "last words", "here"}));
    ASSERT_EQ(lines.size(), 6);
    for (qsizetype n = 0; n < lines.size(); ++n)
        EXPECT_DOUBLE_EQ(lines[n].y, 147 + 5.0 * double(n));
}

TEST(WrapText, AWordWiderThanTheLimitStandsAloneOnItsLine)
{
    // The twelve letters exceed the limit of 5 but are not split. The words before and after move
    // to lines of their own, and no empty line appears between them.
    const QList<WrappedLine> lines =
        WrapText(QStringLiteral("a verylongword b"), 0, 5, 0, 1, OneMmPerChar);
    EXPECT_EQ(Texts(lines), (QStringList{"a", "verylongword", "b"}));
}

TEST(WrapText, StartsNoLineBelow256ButPrintsTheOneStartingThere)
{
    // Lines at 147, 156, ..., 255 (13th), 264 would be the 14th: cut.
    QString text;
    // Each word is three characters wide and the limit is 3, so every line holds one word and the
    // word's number is the line's index: w12 is the 13th line.
    for (int n = 0; n < 30; ++n)
        text += QStringLiteral("w%1 ").arg(n, 2, 10, QLatin1Char('0'));
    const QList<WrappedLine> lines = WrapText(text, 0, 3, 147, 9, OneMmPerChar);
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines.last().text, QStringLiteral("w12"));
    EXPECT_DOUBLE_EQ(lines.last().y, 255);

    // A line starting exactly at 256 is still printed.
    const QList<WrappedLine> edge = WrapText(text, 0, 3, 148, 9, OneMmPerChar);
    // The 13th line starts at 148 + 12 * 9 = 256, exactly on the limit; the next would start at
    // 265.
    ASSERT_EQ(edge.size(), 13);
    EXPECT_DOUBLE_EQ(edge.last().y, 256);
}

TEST(BackText, TitleFormsTheFirstLineAndEveryLineBreakStartsAParagraph)
{
    // Line feeds alone (as this program stores typed annotations) and CR LF
    // (catalogues from Windows) both keep the paragraphs.
    for (const char *annotation : {"one two\nthree\n\nfour", "one two\r\nthree\r\n\r\nfour"})
    {
        // The limit of 100 is wider than any of these lines, so each new line comes from a
        // paragraph and none from wrapping. The title becomes a paragraph of its own, and the
        // empty one before "four" is kept.
        const QList<WrappedLine> lines =
            WrapText(BackText(QStringLiteral("Title"), QString::fromUtf8(annotation)), 0, 100, 0, 1,
                     OneMmPerChar);
        EXPECT_EQ(Texts(lines), (QStringList{"Title", "one two", "three", "", "four"}))
            << annotation;
    }
}
