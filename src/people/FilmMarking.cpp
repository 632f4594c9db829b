/*
 * Marks the films whose director or cast contains every given word, and computes the count text
 * and scroll bar figures. MarkFilmsWithWords clears the old marks, tests film after film with
 * FilmTextMatches, and hands the new marks over in one SetFilmIcons call. MarkedFilmCount reads
 * the marks back through the same link, while MarkCountText and FitScrollAxis work from their
 * arguments alone.
 */
#include "people/FilmMarking.h"

#include "app/PageLinks.h"

#include <QElapsedTimer>
#include <algorithm>
#include <vector>

void ClearFilmMarks(FilmMarkLink &films)
{
    films.SetFilmIcons(std::vector<uint8_t>(static_cast<size_t>(films.FilmCount()), 0));
}

bool FilmTextMatches(QStringView director, QStringView cast, const QStringList &upperWords,
                     QString &buffer)
{
    // The caller's buffer is reused from film to film to save allocations. The blank between the
    // two texts stops a word from matching across the join. The words must already be upper case,
    // and an empty list matches every film.
    buffer.resize(0);
    buffer.append(director);
    buffer.append(QLatin1Char(' '));
    buffer.append(cast);
    buffer = std::move(buffer).toUpper();
    return std::all_of(upperWords.cbegin(), upperWords.cend(),
                       [&buffer](const QString &word) { return buffer.contains(word); });
}

int32_t MarkFilmsWithWords(FilmMarkLink &films, const QStringList &words,
                           const std::function<void(int32_t)> &progress, int intervalMs)
{
    ClearFilmMarks(films);
    QStringList upper;
    upper.reserve(words.size());
    for (const QString &word : words)
        upper.push_back(word.toUpper());
    const int count = films.FilmCount();
    std::vector<uint8_t> icons(static_cast<size_t>(count), 0);
    int32_t marked = 0;
    QString buffer;
    QElapsedTimer clock;
    clock.start();
    qint64 shown = -1;
    for (int i = 0; i < count; ++i)
    {
        if (FilmTextMatches(films.FilmDirector(i), films.FilmCast(i), upper, buffer))
        {
            icons[static_cast<size_t>(i)] = 1;
            ++marked;
        }
        // The first film reports at once and later ones after intervalMs has passed; an interval
        // of 0 or less reports after each film.
        if (progress && (intervalMs <= 0 || shown < 0 || clock.elapsed() - shown >= intervalMs))
        {
            shown = clock.elapsed();
            progress(marked);
        }
    }
    films.SetFilmIcons(icons);
    // The last report in the loop may be out of date, so the final count is always sent, even with
    // no films.
    if (progress)
        progress(marked);
    return marked;
}

int32_t MarkedFilmCount(const FilmMarkLink &films)
{
    int32_t marked = 0;
    for (int i = 0; i < films.FilmCount(); ++i)
    {
        if (films.FilmIcon(i) == 1)
            ++marked;
    }
    return marked;
}

QString MarkCountText(const QString &caption, int32_t count, bool signBlank)
{
    return caption + (signBlank ? QStringLiteral("  ") : QStringLiteral(" ")) +
           QString::number(count);
}

ScrollAxisFit FitScrollAxis(int pictureTwips, int innerTwips, int perPixel)
{
    ScrollAxisFit fit;
    // Keeps the divisions below from dividing by zero.
    const int step = std::max(1, perPixel);
    // An overflow of less than one whole pixel needs no bar.
    const int overflow = (pictureTwips - innerTwips) / step;
    if (overflow < 1)
        return fit;
    const int innerPixels = std::max(1, innerTwips / step);
    fit.visible = true;
    fit.max = overflow;
    // The page step stays below the visible size, so paging skips nothing. For 9000 and 3000 twips
    // at 15 per pixel, the overflow is 400 and the inner size 200, so the step is 400 / 3 = 133.
    fit.largeChange = std::max(1, overflow / (overflow / innerPixels + 1));
    return fit;
}
