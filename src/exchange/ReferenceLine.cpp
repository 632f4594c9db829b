/*
 * Writes, finds and replaces the one line at the end of an annotation that carries an IMDb id and
 * a rating. Text makes the line and LinePattern recognises it, so the two must be changed
 * together. ReadReferenceLine looks at the last line only, and the functions that remove or
 * replace the line rely on its answer.
 */
#include "exchange/ReferenceLine.h"

#include <QRegularExpression>

#include <cmath>

namespace
{

const QRegularExpression &LinePattern()
{
    // Group 1 is the id, group 2 a rating after an id, group 3 a rating alone. The anchors make a
    // line with any further words the user's own.
    static const QRegularExpression pattern(
        QStringLiteral("^(?:IMDb: (tt\\d{7,8})(?:, rating (\\d{1,2}(?:\\.\\d)?)/10)?|Rating: "
                       "(\\d{1,2}(?:\\.\\d)?)/10)$"));
    return pattern;
}

// Gives 0 for a text of one line. After a final line break the last line is empty, so a reference
// line followed by a break is not recognised.
qsizetype LastLineStart(const QString &text)
{
    const qsizetype n = text.lastIndexOf(u'\n');
    return n < 0 ? 0 : n + 1;
}

} // namespace

QString ReferenceLine::Text() const
{
    if (!imdbId.isEmpty())
        return rating.isEmpty() ? QStringLiteral("IMDb: %1").arg(imdbId)
                                : QStringLiteral("IMDb: %1, rating %2/10").arg(imdbId, rating);
    return rating.isEmpty() ? QString() : QStringLiteral("Rating: %1/10").arg(rating);
}

QString ImdbIdOf(const QString &text)
{
    // The id may stand inside an address, but not inside a longer word. The look-ahead refuses
    // nine digits instead of cutting them to eight.
    static const QRegularExpression pattern(QStringLiteral("(?:^|[^a-z0-9])(tt\\d{7,8})(?![0-9])"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    return match.hasMatch() ? match.captured(1) : QString();
}

QString RatingOutOfTen(const QString &value, double outOf)
{
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    if (!ok || !(number > 0) || number > outOf || outOf <= 0)
        return {};
    // Rounds to one decimal: 4.5 out of 5 gives 90 / 10 = 9. The 'g' format then writes "9" and
    // not "9.0".
    const double ten = std::round(number * 10.0 / outOf * 10.0) / 10.0;
    return QString::number(ten, 'g', 3);
}

ReferenceLine ReadReferenceLine(const QString &annotation)
{
    QStringView last = QStringView(annotation).mid(LastLineStart(annotation));
    if (last.endsWith(u'\r'))
        last.chop(1);
    // Most annotations end in the user's own words: no expression for them.
    if (!last.startsWith(u"IMDb: ") && !last.startsWith(u"Rating: "))
        return {};
    const QRegularExpressionMatch match = LinePattern().match(last.toString());
    ReferenceLine line;
    if (!match.hasMatch())
        return line;
    line.imdbId = match.captured(1);
    line.rating = match.captured(2).isEmpty() ? match.captured(3) : match.captured(2);
    return line;
}

QString WithoutReferenceLine(const QString &annotation)
{
    if (ReadReferenceLine(annotation).IsEmpty())
        return annotation;
    QString rest = annotation.left(LastLineStart(annotation));
    // Takes away all line breaks before the reference line, blank lines included, since
    // WithReferenceLine puts back exactly one.
    while (rest.endsWith(u'\n') || rest.endsWith(u'\r'))
        rest.chop(1);
    return rest;
}

QString WithReferenceLine(const QString &annotation, const ReferenceLine &line)
{
    // Removing the old line first keeps repeated calls from piling up reference lines. An empty
    // `line` therefore just removes it.
    const QString rest = WithoutReferenceLine(annotation);
    if (line.IsEmpty())
        return rest;
    return rest.isEmpty() ? line.Text() : rest + QStringLiteral("\r\n") + line.Text();
}
