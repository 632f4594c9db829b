#pragma once

#include <QString>

// The catalogue has no column for a film's IMDb id or a rating given
// elsewhere, so they ride on the annotation's last line in one fixed form:
//     IMDb: tt0111161, rating 9/10
//     IMDb: tt0111161
//     Rating: 7.5/10
// The line is written and read back only in this form; anything else on the
// last line is the user's own text.
struct ReferenceLine
{
    QString imdbId; // "tt" and 7 or 8 digits, or empty
    QString rating; // out of 10 as decimal text ("9", "7.5"), or empty

    bool IsEmpty() const { return imdbId.isEmpty() && rating.isEmpty(); }
    QString Text() const;
};

// The id of a text that holds one ("tt0111161", an IMDb address); empty for none.
QString ImdbIdOf(const QString &text);
// A rating of `outOf` as text out of 10, empty when it is none or out of range.
QString RatingOutOfTen(const QString &value, double outOf);

// The reference line the annotation ends with, if it has one.
ReferenceLine ReadReferenceLine(const QString &annotation);
// The annotation without its reference line.
QString WithoutReferenceLine(const QString &annotation);
// The annotation ending with `line` (replacing a reference line it had).
QString WithReferenceLine(const QString &annotation, const ReferenceLine &line);
