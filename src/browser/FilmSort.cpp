/*
 * Works out the order of the film list for a sort by one column, and compares two rows by the same
 * rules. The column picks a route: text goes through the locale's collation, while numbers and
 * durations are parsed into a value, with cells that do not parse placed first when ascending.
 * SortOrder makes each key once and stable-sorts row indexes, leaving the rows alone; RowCompare
 * makes its keys at each call. Both must rank rows alike, since a row placed by one goes into a
 * list sorted by the other.
 */
#include "browser/FilmSort.h"

#include <QCollator>
#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <numeric>
#include <thread>

namespace FilmSort
{

// Columns outside the list also land on the text route, so callers check the range first, as
// SortOrder does.
Route RouteOf(int column)
{
    switch (column)
    {
    case 4:
    case 12:
    case 13:
    case 18:
        return Route::Number;
    case 9:
        return Route::Duration;
    default:
        return Route::Text;
    }
}

NumberFormat NumberFormat::From(const QLocale &locale)
{
    NumberFormat format;
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    // Only the first character of each separator is kept; a locale without a group separator gives
    // a null QChar, which ParseNumber does not skip.
    format.decimal = decimal.isEmpty() ? QLatin1Char('.') : decimal.front();
    format.group = group.isEmpty() ? QChar() : group.front();
    return format;
}

namespace
{

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Skips an exponent "E[+-]digits" at `i`; false when it is malformed.
bool ReadExponent(QStringView text, qsizetype &i, QString &out)
{
    if (i >= text.size() || (text[i] != QLatin1Char('e') && text[i] != QLatin1Char('E')))
        return true;
    out += QLatin1Char('e');
    ++i;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        out += text[i++];
    const qsizetype start = i;
    while (i < text.size() && IsDigit(text[i]))
        out += text[i++];
    // At least one digit must follow, so "1e" and "1e+" are refused.
    return i > start;
}

} // namespace

bool ParseNumber(QStringView text, const NumberFormat &format, double *value)
{
    text = text.trimmed();
    QString plain;
    plain.reserve(text.size());
    qsizetype i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        plain += text[i++];
    int digits = 0;
    for (; i < text.size(); ++i)
    {
        // A group separator is skipped only after a digit; one that equals the decimal mark ends
        // the whole part instead.
        const QChar c = text[i];
        if (IsDigit(c))
        {
            plain += c;
            ++digits;
        }
        else if (c == format.group && !format.group.isNull() && digits > 0 && c != format.decimal)
            continue;
        else
            break;
    }
    if (i < text.size() && text[i] == format.decimal)
    {
        plain += QLatin1Char('.');
        for (++i; i < text.size() && IsDigit(text[i]); ++i)
        {
            plain += text[i];
            ++digits;
        }
    }
    if (digits == 0 || !ReadExponent(text, i, plain) || i != text.size())
        return false;
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// Reads "h:m:s" or "d:h:m:s": "1:02:03:04" is 26 hours, 3 minutes and 4 seconds, 93784 in all.
// `seconds` is written only on success.
bool ParseDuration(QStringView text, int64_t *seconds)
{
    const QList<QStringView> parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() != 3 && parts.size() != 4)
        return false;
    std::vector<int64_t> n;
    for (QStringView part : parts)
    {
        // At most nine digits a part keep the total far inside 64 bits.
        if (part.isEmpty() || part.size() > 9 || !std::all_of(part.begin(), part.end(), IsDigit))
            return false;
        n.push_back(part.toLongLong());
    }
    const size_t last = n.size() - 1;
    // The leading part has no such limit, so "25:00:00" is valid; hours stop at 23 only after a
    // days part.
    if (n[last] > 59 || n[last - 1] > 59 || (n.size() == 4 && n[1] > 23))
        return false;
    const int64_t hours = n.size() == 4 ? n[0] * 24 + n[1] : n[0];
    const int64_t total = (hours * 60 + n[last - 1]) * 60 + n[last];
    *seconds = total;
    return true;
}

namespace
{

int64_t DateKeyOf(const QDate &date, const QTime &time)
{
    // Packs the parts as decimal digits, so later moments give greater numbers: 5 March 2004,
    // 14:30 gives 20040305143000, which a double still holds exactly.
    return ((date.year() * 100LL + date.month()) * 100 + date.day()) * 1000000LL +
           time.hour() * 10000LL + time.minute() * 100LL + time.second();
}

} // namespace

bool ParseDateKey(QStringView text, const QLocale &locale, int64_t *key)
{
    const QString t = text.trimmed().toString();
    if (t.isEmpty())
        return false;
    for (QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat})
    {
        const QDateTime dateTime = locale.toDateTime(t, type);
        if (dateTime.isValid())
        {
            *key = DateKeyOf(dateTime.date(), dateTime.time());
            return true;
        }
        const QDate date = locale.toDate(t, type);
        if (date.isValid())
        {
            *key = DateKeyOf(date, QTime(0, 0));
            return true;
        }
        // A time alone gets one fixed day, so times compare among themselves.
        const QTime time = locale.toTime(t, type);
        if (time.isValid())
        {
            *key = DateKeyOf(QDate(1899, 12, 30), time);
            return true;
        }
    }
    return false;
}

TextCollation::TextCollation(const QLocale &locale)
    : m_collator(locale), m_bFold(locale.language() == QLocale::C)
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(false);
}

QCollatorSortKey TextCollation::Key(const QString &text) const
{
    // Under the C locale case is folded here, so "a" and "A" share a key without help from the
    // collator.
    return m_collator.sortKey(m_bFold ? text.toCaseFolded() : text);
}

Context Context::System()
{
    return Of(QLocale::system());
}

Context Context::Of(const QLocale &locale)
{
    Context context;
    context.locale = locale;
    context.number = NumberFormat::From(locale);
    return context;
}

namespace
{

// A number, duration or date key: rows that have no value come first.
struct ValueKey
{
    bool has = false;
    double value = 0;
    bool operator<(const ValueKey &o) const
    {
        // Two keys without a value count as equal, which keeps the order consistent; a descending
        // sort puts them last.
        if (has != o.has)
            return !has;
        return has && value < o.value;
    }
};

constexpr size_t kKeyThreads = 4;
constexpr size_t kRowsPerKeyThread = 50000;

std::vector<int> Identity(size_t n)
{
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    return order;
}

// Descending swaps the arguments instead of reversing the result, so equal rows keep their earlier
// order both ways.
template <typename Less> void StableSort(std::vector<int> &order, bool descending, Less less)
{
    if (descending)
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(b, a); });
    else
        std::stable_sort(order.begin(), order.end(), less);
}

ValueKey ValueKeyOf(const FilmRow &row, int column, Route route, const Context &context)
{
    ValueKey key;
    if (column == FilmRow::kColumns)
    {
        // CellView is empty for this column, so the number comes from the row itself.
        key.has = true;
        key.value = row.recNo;
        return key;
    }
    const QStringView cell = row.CellView(column);
    if (route == Route::Number)
        key.has = ParseNumber(cell, context.number, &key.value);
    else
    {
        int64_t n = 0;
        key.has = route == Route::Duration ? ParseDuration(cell, &n)
                                           : ParseDateKey(cell, context.locale, &n);
        key.value = static_cast<double>(n);
    }
    return key;
}

std::vector<ValueKey> ValueKeys(const std::vector<FilmRow> &rows, int column, Route route,
                                const Context &context)
{
    std::vector<ValueKey> keys(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        keys[i] = ValueKeyOf(rows[i], column, route, context);
    return keys;
}

void SortByText(const std::vector<FilmRow> &rows, int column, bool descending,
                const Context &context, std::vector<int> &order)
{
    const TextCollation collation(context.locale);
    // The collator sets itself up at its first key, before the threads share it.
    (void)collation.Key(QString());
    // The keys of a long list are made on a few threads (at a million films
    // they took more than half of the sort); the collator's keys are made
    // without changing it.
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // One thread for each full 50,000 rows, within the cores and the limit of 4: with two cores or
    // more, 120,000 rows get two threads and 99,999 get one.
    const size_t threads =
        std::clamp<size_t>(std::min(cores, rows.size() / kRowsPerKeyThread), 1, kKeyThreads);
    std::vector<std::vector<QCollatorSortKey>> parts(threads);
    const auto make = [&](size_t part) {
        // Neighbouring parts share a bound, so each row falls in exactly one: 100,001 rows on two
        // threads split at 50,000.
        const size_t from = rows.size() * part / threads;
        const size_t to = rows.size() * (part + 1) / threads;
        parts[part].reserve(to - from);
        for (size_t i = from; i < to; ++i)
            parts[part].push_back(collation.Key(rows[i].Cell(column)));
    };
    std::vector<std::thread> workers;
    for (size_t part = 1; part < threads; ++part)
        workers.emplace_back(make, part);
    // The calling thread makes part 0; the others must be joined before `parts` is read.
    make(0);
    for (std::thread &worker : workers)
        worker.join();
    // Joined in part order, so that keys[i] belongs to rows[i].
    std::vector<QCollatorSortKey> keys;
    keys.reserve(rows.size());
    for (std::vector<QCollatorSortKey> &part : parts)
        std::move(part.begin(), part.end(), std::back_inserter(keys));
    StableSort(order, descending, [&](int a, int b) {
        return keys[static_cast<size_t>(a)].compare(keys[static_cast<size_t>(b)]) < 0;
    });
}

} // namespace

RowCompare::RowCompare(int column, const Context &context)
    : m_column(column), m_route(RouteOf(column)), m_context(context), m_collation(context.locale)
{
}

// Negative when `a` comes before `b` in ascending order, 0 when they tie; the caller turns the
// sign for descending. Making both keys anew suits the few comparisons of a binary search.
int RowCompare::operator()(const FilmRow &a, const FilmRow &b) const
{
    if (m_route == Route::Text)
        return m_collation.Key(a.Cell(m_column)).compare(m_collation.Key(b.Cell(m_column)));
    const ValueKey ka = ValueKeyOf(a, m_column, m_route, m_context);
    const ValueKey kb = ValueKeyOf(b, m_column, m_route, m_context);
    return ka < kb ? -1 : kb < ka ? 1 : 0;
}

std::vector<int> SortOrder(const std::vector<FilmRow> &rows, int column, bool descending,
                           const Context &context)
{
    // Entry i is the old index of new row i, the form ApplyOrder takes; an unknown column leaves
    // the rows' own order.
    std::vector<int> order = Identity(rows.size());
    if (column < 1 || column > FilmRow::kColumns || rows.size() < 2)
        return order;
    const Route route = RouteOf(column);
    if (route == Route::Text)
    {
        SortByText(rows, column, descending, context, order);
        return order;
    }
    const std::vector<ValueKey> keys = ValueKeys(rows, column, route, context);
    StableSort(order, descending, [&](int a, int b) {
        return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)];
    });
    return order;
}

} // namespace FilmSort
