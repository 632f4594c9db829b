/*
 * Turns the catalogue's one-line texts into lists, seconds and cast rows and back, and brings line
 * breaks, years and picture endings into a fixed form. The reading functions accept more spellings
 * than their counterparts write: SplitList also takes semicolons, and CastRows also takes line
 * breaks. They share no state, only patterns built on first use. Text that cannot be read gives an
 * empty result, or -1 for a length.
 */
#include "exchange/FilmTexts.h"

#include <QRegularExpression>

QString LengthText(qint64 seconds)
{
    if (seconds < 0)
        seconds = 0;
    // 90000 seconds are a day and an hour: days is 1, the hours are 25 % 24 = 1, and the text is
    // "1:01:00:00".
    const qint64 days = seconds / 86400;
    const QString clock = QStringLiteral("%1:%2:%3")
                              .arg((seconds / 3600) % 24, 2, 10, QLatin1Char('0'))
                              .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
                              .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return days > 0 ? QStringLiteral("%1:%2").arg(days).arg(clock) : clock;
}

qint64 LengthSeconds(const QString &text, bool bareNumberIsMinutes)
{
    const QString t = text.trimmed().toLower();
    if (t.isEmpty())
        return -1;
    // Two parts are hours and minutes, not minutes and seconds: "1:35" is 3600 + 35 * 60 = 5700.
    static const QRegularExpression clock(
        QStringLiteral("^(\\d{1,3}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    QRegularExpressionMatch m = clock.match(t);
    if (m.hasMatch())
    {
        if (m.captured(3).isEmpty())
            return m.captured(1).toLongLong() * 3600 + m.captured(2).toLongLong() * 60;
        return m.captured(1).toLongLong() * 3600 + m.captured(2).toLongLong() * 60 +
               m.captured(3).toLongLong();
    }
    static const QRegularExpression number(
        QStringLiteral("^(\\d{1,6})\\s*(min|mins|minutes|m|мин\\.?)?$"));
    // A unit always means minutes; only a bare "95" depends on the flag, giving 5700 or 95
    // seconds.
    m = number.match(t);
    if (m.hasMatch())
        return m.captured(1).toLongLong() *
               (bareNumberIsMinutes || !m.captured(2).isEmpty() ? 60 : 1);
    static const QRegularExpression hours(
        QStringLiteral("^(\\d{1,3})\\s*h(?:ours?)?\\s*(?:(\\d{1,2})\\s*m(?:in)?)?$"));
    m = hours.match(t);
    if (m.hasMatch())
        return m.captured(1).toLongLong() * 3600 + m.captured(2).toLongLong() * 60;
    return -1;
}

QString JoinList(const QStringList &values)
{
    QStringList kept;
    for (const QString &v : values)
        if (!v.trimmed().isEmpty())
            kept.append(v.trimmed());
    return kept.join(QStringLiteral(", "));
}

QStringList SplitList(const QString &text)
{
    QStringList parts;
    qsizetype start = 0;
    // Runs one step past the last character so that the final part, which no separator follows, is
    // taken too.
    for (qsizetype i = 0; i <= text.size(); ++i)
    {
        if (i < text.size() && text[i] != u',' && text[i] != u';')
            continue;
        const QStringView part = QStringView(text).mid(start, i - start).trimmed();
        if (!part.isEmpty())
            parts.append(part.toString());
        start = i + 1;
    }
    return parts;
}

QString CastText(const QList<QStringList> &rows)
{
    QStringList names;
    for (const QStringList &row : rows)
    {
        const QString name = row.value(0).trimmed();
        const QString role = row.value(1).trimmed();
        if (name.isEmpty())
            continue;
        names.append(role.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, role));
    }
    return names.join(QStringLiteral(", "));
}

QList<QStringList> CastRows(const QString &text)
{
    // Commas inside a role's brackets belong to the role.
    QList<QStringList> rows;
    QString current;
    int depth = 0;
    const auto flush = [&]() {
        const QString item = current.trimmed();
        current.clear();
        if (item.isEmpty())
            return;
        // "Name (Role)": the role is what the first bracket opens and the last closes.
        const qsizetype open = item.indexOf(u'(');
        // For "Ann (Cook (young))" open is 4 and the role is the 12 characters "Cook (young)". An
        // item that starts with a bracket has no name in front of it, so it is kept whole as the
        // name.
        const QString name = open > 0 ? item.left(open).trimmed() : QString();
        if (item.endsWith(u')') && !name.isEmpty())
            rows.append({name, item.mid(open + 1, item.size() - open - 2)});
        else
            rows.append({item, QString()});
    };
    for (const QChar c : text)
    {
        // A closing bracket without an opening one does not count, as a depth below zero would
        // stop commas from separating.
        if (c == u'(')
            ++depth;
        else if (c == u')' && depth > 0)
            --depth;
        if ((c == u',' || c == u'\n') && depth == 0)
            flush();
        else if (c != u'\r')
            current += c;
    }
    flush();
    return rows;
}

QString WithCrLf(const QString &text)
{
    QString out = text;
    // Pairs go first: were a lone CR replaced before them, each CR LF would become two breaks.
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(u'\r', u'\n');
    out.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return out;
}

QString YearOf(const QString &date)
{
    // The year must stand apart from other digits, so "04/05/2001" gives 2001 but "20010504" gives
    // none.
    static const QRegularExpression year(
        QStringLiteral("(?:^|\\D)((?:18|19|20|21)\\d\\d)(?:\\D|$)"));
    const QRegularExpressionMatch m = year.match(date);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString PictureExtension(const QByteArray &bytes)
{
    if (bytes.startsWith("\x89PNG"))
        return QStringLiteral("png");
    return QStringLiteral("jpeg");
}
