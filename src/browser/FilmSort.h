#pragma once

#include "browser/FilmRow.h"

#include <QChar>
#include <QCollator>
#include <QLocale>
#include <QStringView>
#include <cstdint>
#include <vector>

// Orders of the film list's columns. Each column is routed to one kind of
// key; rows are ordered by comparing the keys of their cells, stably, so rows
// with equal keys keep their order in both directions.
namespace FilmSort
{

enum class Route
{
    Text,     // case-insensitive in the collation of the locale, empty first
    Number,   // non-numbers first, then by value
    Duration, // "[d:]hh:mm:ss" by its length in seconds, non-durations first
    Date,     // dates and times of the locale by their moment, non-dates first
};

// Column 1-18 to its key: Year, FPS, size and NN are numbers, the play
// length a duration, every other column (the cast too) plain text.
Route RouteOf(int column);

// The separators numbers are read with.
struct NumberFormat
{
    QChar decimal = QLatin1Char('.');
    QChar group = QLatin1Char(',');
    static NumberFormat From(const QLocale &locale);
};

// A number in the given separators: blanks around it, an optional sign,
// digits with group separators after the first digit, one decimal separator,
// an optional exponent. False for anything else (a year range, "").
bool ParseNumber(QStringView text, const NumberFormat &format, double *value);

// "h:mm:ss" or "d:hh:mm:ss" with minutes and seconds below 60 (and hours
// below 24 after a day count), blanks around it allowed.
bool ParseDuration(QStringView text, int64_t *seconds);

// A date, a date with a time, or a time alone (on 30 December 1899) in the
// locale's short or long formats, as the number YYYYMMDDhhmmss.
bool ParseDateKey(QStringView text, const QLocale &locale, int64_t *key);

// Case-insensitive text order of the locale. The C locale's collation is by
// code points and ignores the case setting, so its texts are case-folded first.
class TextCollation
{
public:
    explicit TextCollation(const QLocale &locale);
    QCollatorSortKey Key(const QString &text) const;

private:
    QCollator m_collator;
    bool m_bFold;
};

// What a sort needs of the system: its separators and its collation.
struct Context
{
    QLocale locale;
    NumberFormat number;
    static Context System();
    static Context Of(const QLocale &locale);
};

// Two rows in the ascending order SortOrder gives by 1-based `column`:
// negative, zero (equal keys) or positive.
class RowCompare
{
public:
    RowCompare(int column, const Context &context);
    int operator()(const FilmRow &a, const FilmRow &b) const;

private:
    int m_column;
    Route m_route;
    Context m_context;
    TextCollation m_collation;
};

// The new order of `rows` sorted by 1-based `column`: element i is the old
// index of the row that goes to position i.
std::vector<int> SortOrder(const std::vector<FilmRow> &rows, int column, bool descending,
                           const Context &context);

} // namespace FilmSort
