#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <functional>

class FilmMarkLink;

// Sets the small icon of every film entry to 0.
void ClearFilmMarks(FilmMarkLink &films);

// A film matches when every word, upper-cased, occurs in its director text,
// a blank and its cast text, upper-cased. `buffer` is reused between calls.
bool FilmTextMatches(QStringView director, QStringView cast, const QStringList &upperWords,
                     QString &buffer);

// The marking run: clears the marks, gives icon 1 to every matching entry and
// returns their number. `progress` is told the count so far at most once per
// `intervalMs` (0: after every film) and always once with the final count.
int32_t MarkFilmsWithWords(FilmMarkLink &films, const QStringList &words,
                           const std::function<void(int32_t)> &progress, int intervalMs = 50);

// Entries whose small icon is 1.
int32_t MarkedFilmCount(const FilmMarkLink &films);

// LActMarkCount's text: the caption, a blank and the count; `signBlank` puts
// the blank a number keeps for its sign in front of it as well.
QString MarkCountText(const QString &caption, int32_t count, bool signBlank);

// One bar of a picture viewport: the overflow in screen pixels, whether the
// bar shows, and its large change.
struct ScrollAxisFit
{
    bool visible = false;
    int32_t max = 0;
    int32_t largeChange = 0;
};
// Picture and viewport inner size in whole twips, `perPixel` whole twips per pixel.
ScrollAxisFit FitScrollAxis(int pictureTwips, int innerTwips, int perPixel);
