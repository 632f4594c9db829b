/*
 * Turns the film list into figures: Read walks the catalogue's rows, copies the needed columns
 * into a Film of string views and hands it to Add, which counts it by decade, year, genre,
 * country, codec, frame size and disc. The small parsers above Add reduce free text to a label or
 * a number and answer "" or 0 where they find none, so a film without a value lands under the ""
 * label. The sorting functions at the end work on copies and leave the tallies in the order first
 * met.
 */
#include "storage/CollectionStats.h"

#include "storage/FilmList.h"
#include "storage/ListItems.h"

#include <algorithm>

namespace CollectionStats
{

const QStringList &Columns()
{
    // The positions matter: Read picks fields by index, FileLen at 5 as a number and the others as
    // text. A column added or moved here needs the same change there.
    static const QStringList columns = {
        QStringLiteral("Janr"), QStringLiteral("Year"),       QStringLiteral("Country"),
        QStringLiteral("Time"), QStringLiteral("Resolution"), QStringLiteral("FileLen"),
        QStringLiteral("CDN"),  QStringLiteral("Video"),      QStringLiteral("User"),
    };
    return columns;
}

QString YearOf(QStringView year)
{
    qsizetype i = 0;
    while (i < year.size() && !year[i].isDigit())
        ++i;
    qsizetype end = i;
    while (end < year.size() && year[end].isDigit())
        ++end;
    // "198?" stops after three digits and "19751" has five, so neither is a year. Later numbers
    // are not tried: "12 (1975)" gives "" too.
    if (end - i != 4)
        return {};
    // Only ASCII digits make a year: "١٩٧٥" is no text of this catalogue.
    for (qsizetype k = i; k < end; ++k)
        if (year[k].unicode() > u'9')
            return {};
    return year.sliced(i, 4).toString();
}

QString DecadeOf(QStringView year)
{
    const QString y = YearOf(year);
    return y.isEmpty() ? y : y.left(3) + u'0';
}

qint64 SecondsOf(QStringView time)
{
    const QStringView text = time.trimmed();
    const QList<QStringView> parts = text.split(u':');
    if (parts.size() < 2 || parts.size() > 4)
        return 0;
    // Seconds, minutes, hours, days from the right.
    static const qint64 kUnits[] = {1, 60, 3600, 86400};
    qint64 seconds = 0;
    for (qsizetype i = 0; i < parts.size(); ++i)
    {
        // "01:32:05" adds 5, 32 * 60 and 1 * 3600 to 5525. Parts are not held below 60: "90:00"
        // gives 5400.
        const QStringView part = parts[parts.size() - 1 - i];
        // Six digits at most keep the sum far inside 64 bits, even for days.
        if (part.isEmpty() || part.size() > 6)
            return 0;
        for (QChar c : part)
            if (c < u'0' || c > u'9')
                return 0;
        seconds += part.toLongLong() * kUnits[i];
    }
    return seconds;
}

QString CodecOf(QStringView video)
{
    // The dash needs its blanks, so a name such as "H-264" stays whole.
    const qsizetype dash = video.indexOf(u" - ");
    return (dash < 0 ? video : video.left(dash)).trimmed().toString();
}

namespace
{

// Each item of a list field once per film, whatever its letter case.
template <typename Item> void ForEachOnce(QStringView text, bool semicolons, Item &&item)
{
    // A film names a few items: a short list beats a hash.
    QStringList seen;
    bool any = false;
    ListItems::ForEach(text, semicolons, [&](QStringView part) {
        any = true;
        const QString folded = part.toString().toCaseFolded();
        if (seen.contains(folded))
            return;
        seen << folded;
        item(part);
    });
    // Without an item the callback still runs once with an empty text, which counts the film under
    // "" and gives Add at least one disc to divide by.
    if (!any)
        item(QStringView());
}

} // namespace

void Add(Figures &figures, const Film &film)
{
    ++figures.films;
    if (!film.user.trimmed().isEmpty())
        ++figures.lent;
    ++figures.perDecade.At(DecadeOf(film.year));
    ++figures.perYear.At(YearOf(film.year));
    // The filter's boxes split genre and country at ";" too, discs at "," only.
    ForEachOnce(film.janr, true, [&](QStringView genre) { ++figures.perGenre.At(genre); });
    // A film of two countries counts under both, so these counts can add up to more than
    // figures.films.
    ForEachOnce(film.country, true, [&](QStringView country) { ++figures.perCountry.At(country); });
    ++figures.perCodec.At(CodecOf(film.video));
    ++figures.perResolution.At(film.resolution.trimmed());

    // The views point into film.cdn, so that text must stay alive until the loop below is done.
    std::vector<QStringView> discs;
    ForEachOnce(film.cdn, false, [&](QStringView disc) { discs.push_back(disc); });
    // A film on several discs counts on each; its time and size are shared
    // out, so the discs add up to the collection.
    const qint64 seconds = SecondsOf(film.time);
    const qint64 bytes = std::max<qint64>(film.fileLenKiB, 0) * 1024;
    const qint64 n = qint64(discs.size());
    for (qint64 i = 0; i < n; ++i)
    {
        Disc &disc = figures.perDisc.At(discs[size_t(i)]);
        ++disc.films;
        // The first disc takes the remainder of the division: 100 seconds on three discs become
        // 34, 33 and 33.
        disc.seconds += seconds / n + (i == 0 ? seconds % n : 0);
        disc.bytes += bytes / n + (i == 0 ? bytes % n : 0);
    }
}

Status Read(Database &database, const std::vector<bool> *shown, Figures &figures)
{
    // Emptied at once but filled only after a complete walk, so a failure halfway leaves no
    // partial counts.
    figures = Figures();
    Figures read;
    size_t recNo = 0;
    // The buffers stand outside the callback because Film holds views into them; the texts must
    // live until Add returns. The tallies copy the labels they keep.
    QString texts[8];
    const int textColumns[8] = {0, 1, 2, 3, 4, 6, 7, 8};
    const Status status =
        FilmList::WalkRows(database, Columns(), [&](const FilmList::RowValues &row) {
            // The number goes up for hidden rows too, otherwise `shown` would be read at the wrong
            // place after the first film left out. A record past the end of `shown` counts as
            // hidden.
            const size_t n = recNo++;
            if (shown && (n >= shown->size() || !(*shown)[n]))
                return;
            for (int i = 0; i < 8; ++i)
            {
                const int column = textColumns[i];
                // A number stored in a text column still counts as its text.
                texts[i] = row.IsText(column)   ? QString::fromUtf8(row.Utf8(column))
                           : row.IsNull(column) ? QString()
                                                : row.Value(column).toString();
            }
            Film film;
            film.janr = texts[0];
            film.year = texts[1];
            film.country = texts[2];
            film.time = texts[3];
            film.resolution = texts[4];
            film.cdn = texts[5];
            film.video = texts[6];
            film.user = texts[7];
            bool number = false;
            const qint64 kib = row.Value(5).toLongLong(&number);
            film.fileLenKiB = number ? kib : 0;
            Add(read, film);
        });
    if (!status)
        return status;
    figures = std::move(read);
    return Status::Ok();
}

bool LabelBefore(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && !b.isEmpty();
    bool aNumber = false;
    bool bNumber = false;
    const qint64 an = a.toLongLong(&aNumber);
    const qint64 bn = b.toLongLong(&bNumber);
    // Equal values spelt differently, such as "7" and "07", go on to the text comparison.
    if (aNumber && bNumber && an != bn)
        return an < bn;
    if (aNumber != bNumber)
        return aNumber;
    const int c = a.compare(b, Qt::CaseInsensitive);
    // Labels that differ in case alone are told apart by the exact comparison, so their order does
    // not depend on which was met first.
    return c != 0 ? c < 0 : a < b;
}

std::vector<Tally> ByCount(const Tallies &tallies)
{
    std::vector<Tally> sorted = tallies.Entries();
    std::stable_sort(sorted.begin(), sorted.end(), [](const Tally &a, const Tally &b) {
        return a.second != b.second ? a.second > b.second : LabelBefore(a.first, b.first);
    });
    return sorted;
}

std::vector<Tally> ByLabel(const Tallies &tallies)
{
    std::vector<Tally> sorted = tallies.Entries();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Tally &a, const Tally &b) { return LabelBefore(a.first, b.first); });
    return sorted;
}

std::vector<std::pair<QString, Disc>> ByLabel(const Keyed<Disc> &discs)
{
    std::vector<std::pair<QString, Disc>> sorted = discs.Entries();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto &a, const auto &b) { return LabelBefore(a.first, b.first); });
    return sorted;
}

Top TopOf(const Tallies &tallies, int count)
{
    Top result;
    std::vector<Tally> sorted = ByCount(tallies);
    for (size_t i = 0; i < sorted.size(); ++i)
    {
        // A negative count is taken as 0, which puts the whole sum into `other`. With counts 5, 3,
        // 2, 1 and `count` 2, `top` holds 5 and 3, and `other` is 3.
        if (i < size_t(std::max(count, 0)))
            result.top.push_back(sorted[i]);
        else
            result.other += sorted[i].second;
    }
    return result;
}

} // namespace CollectionStats
