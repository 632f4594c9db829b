/*
 * Shortens spine titles and breaks the back text into lines with their y positions, using only the
 * width function it is handed. BackText prepares the string, turning bare line feeds into carriage
 * returns; WrapText then blanks the remaining control characters and fills lines word by word.
 * LineWriter keeps the running y and decides when the page is full, which stops the loops in
 * WrapText.
 */
#include "cover/CoverText.h"

#include "platform/MainMod.h"

void BlankControlChars(QString &text)
{
    for (QChar &c : text)
    {
        if (c.unicode() < 13)
            c = QLatin1Char(' ');
    }
}

QString ShortenSpineText(QString text, const TextWidthMm &widthMm)
{
    bool shortened = false;
    while (!text.isEmpty() && widthMm(text) >= kSpineLimitMm)
    {
        // Two rounds on a title of 40 characters leave 28, and the dots follow. The minimum lets a
        // text shorter than 6 end up empty.
        text.chop(std::min<qsizetype>(6, text.size()));
        shortened = true;
    }
    if (shortened)
        text += QStringLiteral("...");
    return text;
}

namespace
{

// Collects lines while the current y allows a new one.
class LineWriter
{
public:
    LineWriter(double top, double lineHeight) : m_y(top), m_lineHeight(lineHeight) {}

    bool Full() const { return m_full; }
    const QList<WrappedLine> &Lines() const { return m_lines; }

    void Emit(const QString &line)
    {
        if (m_full)
            return;
        // Only a line's top is tested, so one starting exactly at the limit is kept. From 147 with
        // lines of 5 mm, the 22nd starts at 252 and the next, at 257, is refused.
        if (m_y > kBackTextBottomMm)
        {
            m_full = true;
            return;
        }
        m_lines.append({line, m_y});
        m_y += m_lineHeight;
    }

private:
    double m_y;
    double m_lineHeight;
    bool m_full = false;
    QList<WrappedLine> m_lines;
};

} // namespace

QList<WrappedLine> WrapText(QString text, double left, double right, double top, double lineHeight,
                            const TextWidthMm &widthMm)
{
    BlankControlChars(text);
    const double limit = right - left;
    LineWriter out(top, lineHeight);
    QString line;
    double lineWidth = 0;
    bool lineOpen = false;
    // A line's width is the sum of its words' widths, each with its blank, so
    // every word is measured once however long the line grows.
    const auto place = [&](const QString &word) {
        // The first word is taken without a width test, so a word wider than the limit stands
        // uncut on a line of its own.
        if (!lineOpen)
        {
            line = word;
            lineWidth = widthMm(word);
            lineOpen = true;
            return;
        }
        const QString spaced = QLatin1Char(' ') + word;
        const double longer = lineWidth + widthMm(spaced);
        if (longer <= limit)
        {
            line += spaced;
            lineWidth = longer;
            return;
        }
        out.Emit(line);
        line = word;
        lineWidth = widthMm(word);
    };
    while (!text.isEmpty() && !out.Full())
    {
        const QString word = CutFirstWord(text);
        // Each carriage return of the word ends the line it stands on.
        const QStringList parts = word.split(QLatin1Char('\r'));
        for (qsizetype n = 0; n < parts.size() && !out.Full(); ++n)
        {
            if (!parts[n].isEmpty())
                place(parts[n]);
            if (n + 1 < parts.size())
            {
                // "a\r\rb" splits into "a", "" and "b": the first return emits "a", the second an
                // empty line, and "b" opens the next.
                out.Emit(lineOpen ? line : QString());
                line.clear();
                lineOpen = false;
            }
        }
    }
    if (lineOpen)
        out.Emit(line);
    return out.Lines();
}

QString BackText(const QString &title, const QString &annotation)
{
    QString paragraphs = annotation;
    for (qsizetype n = 0; n < paragraphs.size(); ++n)
    {
        // The test looks at the untouched annotation. In "\n\n" the copy already holds a return at
        // 0, which would make the second feed look like part of a CR LF pair.
        if (annotation.at(n) == QLatin1Char('\n') &&
            (n == 0 || annotation.at(n - 1) != QLatin1Char('\r')))
            paragraphs[n] = QLatin1Char('\r');
    }
    return title + QStringLiteral(" \r ") + paragraphs;
}
