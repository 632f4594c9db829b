/*
 * Text and path helpers that scan strings character by character, plus a generator of names that
 * stay distinct within a run. DirOf, SplitExtension and CutFirstWord trim spaces before they
 * search, while FileNameOf takes the path as it is. ToLocaleDecimal depends on a separator kept in
 * a file-level variable, so GetDecimalSeparator or SetDecimalSeparator has to run before it. The
 * name generator keeps its own state under a lock and leaves the formatting to its four-argument
 * overload.
 */
#include "platform/MainMod.h"

#include <QLocale>
#include <QRandomGenerator>

#include <bitset>
#include <mutex>

namespace
{

// Empty until GetDecimalSeparator or SetDecimalSeparator stores something; until then
// ToLocaleDecimal drops commas and points, turning "1.5" into "15".
QString g_sDecimalSep;

bool IsSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

qsizetype LastSeparator(const QString &path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i)
    {
        if (IsSeparator(path[i]))
            return i;
    }
    return -1;
}

// Blanks are spaces only, as the stored texts have always been trimmed.
QString TrimBlanks(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == QLatin1Char(' '))
        ++first;
    while (last > first && text[last - 1] == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

} // namespace

bool IsInIDE()
{
    return false;
}

// With "\n" as separator, "a,\nb\n" first becomes "a, b\n" (only a blank is added after the
// comma), then "a, b, ", and the trailing pair is cut to leave "a, b".
QString TidyList(QString &text, const QString &separator)
{
    if (!separator.isEmpty())
    {
        // Searching on after each insertion keeps a separator that contains ", " from looping.
        qsizetype from = 0;
        qsizetype at;
        while ((at = text.indexOf(separator, from)) >= 0)
        {
            const QString head = text.left(at);
            const QString glue =
                head.endsWith(QLatin1Char(',')) ? QStringLiteral(" ") : QStringLiteral(", ");
            text = head + glue + text.mid(at + separator.size());
            from = at + glue.size();
        }
    }
    while (text.endsWith(QLatin1String(", ")))
        text.chop(2);
    // A blank stops this loop: "a. ," loses its comma and stays "a. " in `text`, while the
    // returned copy is trimmed to "a.". The empty test comes first because back() needs a
    // character.
    while (!text.isEmpty() && QStringLiteral(".;,").contains(text.back()))
        text.chop(1);
    return TrimBlanks(text);
}

QString BackslashToNewLine(QString &text)
{
    text.replace(QLatin1Char('\\'), QLatin1String("\r\n"));
    return text;
}

QString SemicolonToComma(QString &text)
{
    text.replace(QLatin1Char(';'), QLatin1Char(','));
    return text;
}

QString ToLocaleDecimal(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text)
    {
        if (c == QLatin1Char(',') || c == QLatin1Char('.'))
            result += g_sDecimalSep;
        else
            result += c;
    }
    return result;
}

// Each field is zero-padded to a fixed width, so 2024-03-05 07:08:09.004 UTC with random 42 gives
// 20240305070809004042 between prefix and suffix.
QString MakeUniqueName(const QString &prefix, const QString &suffix, const QDateTime &utc,
                       int random)
{
    const QDateTime t = utc.toUTC();
    const QDate d = t.date();
    const QTime h = t.time();
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return prefix + QString::number(d.year()) + two(d.month()) + two(d.day()) + two(h.hour()) +
           two(h.minute()) + two(h.second()) +
           QStringLiteral("%1").arg(h.msec(), 3, 10, QLatin1Char('0')) +
           QStringLiteral("%1").arg(random, 3, 10, QLatin1Char('0')) + suffix;
}

QString MakeUniqueName(const QString &prefix, const QString &suffix)
{
    // Names stay unique for the whole run: the random parts already given in
    // the current millisecond are remembered, and once all 999 are taken the
    // next name waits for the next millisecond. A clock set back keeps using
    // the last millisecond, so no earlier name can come again.
    static std::mutex guard;
    // These two belong together: `used` marks the random parts handed out for the millisecond in
    // `last`. Both are touched only under the lock.
    static QDateTime last;
    static std::bitset<1000> used;
    const std::lock_guard<std::mutex> lock(guard);
    QDateTime now = QDateTime::currentDateTimeUtc();
    // Covers both a second call in the same millisecond and a clock that has gone back.
    if (last.isValid() && now <= last)
    {
        if (used.count() < 999)
            now = last;
        else
        {
            // The loop spins only while the clock still reads `last`. If the clock is behind, it
            // ends at once and `next` is taken, so time in the names never runs backwards.
            const QDateTime next = last.addMSecs(1);
            while (now == last)
                now = QDateTime::currentDateTimeUtc();
            if (now < next)
                now = next;
        }
    }
    if (now != last)
        used.reset();
    last = now;
    // The upper bound is exclusive, giving 1 to 999; bit 0 is never used, which is why the limit
    // above is 999.
    int r = QRandomGenerator::global()->bounded(1, 1000);
    // Steps to the next free number, wrapping from 999 to 1. It ends because a full set was
    // already replaced by a new millisecond above.
    while (used.test(size_t(r)))
        r = r % 999 + 1;
    used.set(size_t(r));
    return MakeUniqueName(prefix, suffix, now, r);
}

QString DirOf(const QString &path)
{
    const QString trimmed = TrimBlanks(path);
    const qsizetype at = LastSeparator(trimmed);
    // The separator stays on the result, so a file name can be appended directly: "C:\films/a.avi"
    // gives "C:\films/".
    return at < 0 ? QString() : trimmed.left(at + 1);
}

QString FileNameOf(const QString &path)
{
    const qsizetype at = LastSeparator(path);
    return at < 0 ? path : path.mid(at + 1);
}

QString SplitExtension(const QString &path, QString &base)
{
    if (!path.contains(QLatin1Char('.')))
    {
        // Without a dot the path is handed back untrimmed, unlike the base cut out below.
        base = path;
        return QString();
    }
    const QString trimmed = TrimBlanks(path);
    const qsizetype dot = trimmed.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : trimmed.mid(dot + 1);
    // "clip.tar.gz" gives "gz" and base "clip.tar"; ".rc" and "name." fail this test and clear the
    // base.
    if (dot > 0 && !extension.isEmpty() && extension.size() <= 97)
    {
        base = trimmed.left(dot);
        return extension;
    }
    base.clear();
    return QString();
}

QString GetDecimalSeparator()
{
    QString separator = QLocale::system().decimalPoint();
    const qsizetype nul = separator.indexOf(QChar(0));
    if (nul >= 0)
        separator.truncate(nul);
    g_sDecimalSep = separator;
    return g_sDecimalSep;
}

QString DecimalSeparator()
{
    return g_sDecimalSep;
}

void SetDecimalSeparator(const QString &separator)
{
    g_sDecimalSep = separator;
}

// Repeated calls walk through the words: "  one  two " returns "one" and leaves "two", the next
// call returns "two" and leaves "", and after that the result is empty.
QString CutFirstWord(QString &text)
{
    text = TrimBlanks(text);
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank < 0)
    {
        QString word;
        word.swap(text);
        return word;
    }
    const QString word = text.left(blank);
    text = TrimBlanks(text.mid(blank + 1));
    return word;
}
