/*
 * Checks how film rows are ordered by column, from the reading of single cells up to the sorting
 * of whole lists. The first tests cover which kind of comparison a column gets and how numbers,
 * durations and dates are parsed under given separators or locales. The later ones build rows,
 * sort them through a shared helper and compare the resulting column, often with the record
 * numbers in column 18 to show how equal keys were placed. The last test sets the sort of a long
 * list against a plain stable sort with the row comparison.
 */
#include "RowFixtures.h"

#include "browser/FilmSort.h"
#include "platform/MainMod.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

using namespace RowFixtures;
using FilmSort::Context;
using FilmSort::NumberFormat;

namespace
{

const NumberFormat kComma{QLatin1Char(','), QChar(0x00A0)}; // Russian separators
const NumberFormat kDot{QLatin1Char('.'), QLatin1Char(',')};

TEST(FilmSortTest, RoutesEveryColumn)
{
    using FilmSort::Route;
    for (int column = 1; column <= 18; ++column)
    {
        Route expected = Route::Text;
        if (column == 4 || column == 12 || column == 13 || column == 18)
            expected = Route::Number;
        if (column == 9)
            expected = Route::Duration;
        EXPECT_EQ(FilmSort::RouteOf(column), expected) << column;
    }
}

TEST(FilmSortTest, NumbersAreReadWithTheSystemSeparators)
{
    struct Case
    {
        const char16_t *text;
        const NumberFormat *format;
        bool numeric;
        double value;
    };
    // The whole text must be a number, apart from spaces around it. A group separator is dropped
    // wherever it stands between digits, so "23,976" is 23976 with kDot and 23.976 with kComma. A
    // bare exponent, a unit or a range makes the cell non-numeric.
    const Case cases[] = {
        {u"900", &kDot, true, 900},
        {u" 1000 ", &kDot, true, 1000},
        {u"23.976", &kDot, true, 23.976},
        {u"23,976", &kDot, true, 23976},
        {u"23,976", &kComma, true, 23.976},
        {u"23.976", &kComma, false, 0},
        {u"1\u00A0234,5", &kComma, true, 1234.5},
        {u"-12.5", &kDot, true, -12.5},
        {u"+3", &kDot, true, 3},
        {u"1e3", &kDot, true, 1000},
        {u".5", &kDot, true, 0.5},
        {u"5.", &kDot, true, 5},
        {u"1999-2001", &kDot, false, 0},
        {u"", &kDot, false, 0},
        {u"-", &kDot, false, 0},
        {u",5", &kDot, false, 0},
        {u"abc", &kDot, false, 0},
        {u"1e", &kDot, false, 0},
        {u"25 fps", &kDot, false, 0},
    };
    for (const Case &c : cases)
    {
        double value = -1;
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(FilmSort::ParseNumber(text, *c.format, &value), c.numeric) << text.toStdString();
        if (c.numeric)
        {
            EXPECT_DOUBLE_EQ(value, c.value) << text.toStdString();
        }
    }
}

TEST(FilmSortTest, DurationsAreReadInSeconds)
{
    struct Case
    {
        const char *text;
        bool ok;
        int64_t seconds;
    };
    // Three parts are hours, minutes and seconds, and a fourth in front is days: 1:01:01:01 is
    // 86400 + 3600 + 60 + 1 = 90061. Hours may pass 23 only without a day part, so 100:00:00 is
    // read but 1:24:00:00 is not.
    const Case cases[] = {{"00:00:00", true, 0},
                          {"01:23:45", true, 5025},
                          {"23:59:59", true, 86399},
                          {"1:01:01:01", true, 90061},
                          {"100:00:00", true, 360000},
                          {" 0:05:00 ", true, 300},
                          {"01:60:00", false, 0},
                          {"1:24:00:00", false, 0},
                          {"12:30", false, 0},
                          {"90 min", false, 0},
                          {"", false, 0},
                          {"1::00", false, 0}};
    for (const Case &c : cases)
    {
        int64_t seconds = -1;
        EXPECT_EQ(FilmSort::ParseDuration(QString::fromLatin1(c.text), &seconds), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_EQ(seconds, c.seconds) << c.text;
        }
    }
}

TEST(FilmSortTest, DatesGiveTheirMomentAndTimesCountFrom1899)
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    int64_t key = 0;
    ASSERT_TRUE(FilmSort::ParseDateKey(u"03.09.2004 11:18", russian, &key));
    // The key is the moment written as decimal digits, year first and seconds last, so comparing
    // keys as integers compares moments. It needs 64 bits.
    EXPECT_EQ(key, 20040903111800);
    ASSERT_TRUE(FilmSort::ParseDateKey(u"03.09.2004", russian, &key));
    EXPECT_EQ(key, 20040903000000);
    ASSERT_TRUE(FilmSort::ParseDateKey(u"07:05", russian, &key));
    // A time without a date gets the day 30 December 1899, so it sorts before the dates of later
    // years.
    EXPECT_EQ(key, 18991230070500);
    EXPECT_FALSE(FilmSort::ParseDateKey(u"Ivanov, Petrov", russian, &key));
    EXPECT_FALSE(FilmSort::ParseDateKey(u"", russian, &key));
}

std::vector<FilmRow> Sorted(std::vector<FilmRow> rows, int column, bool descending,
                            const Context &context)
{
    // SortOrder returns indexes into the rows it was given, which are turned into rows here so
    // that tests can compare whole columns.
    const std::vector<int> order = FilmSort::SortOrder(rows, column, descending, context);
    std::vector<FilmRow> out;
    for (int i : order)
        out.push_back(rows[static_cast<size_t>(i)]);
    return out;
}

TEST(FilmSortTest, SizeSortsByValueWithNonNumbersFirst)
{
    const Context context = Context::Of(QLocale::c());
    // RowsWith takes a field number counted from 0, so field 12 is sorted and read back as column
    // 13. The same shift by one holds in the tests below.
    const auto rows = RowsWith(12, {"1000", "900", "", "-5", "0", "x", "-50", "900"});
    const auto up = Sorted(rows, 13, false, context);
    EXPECT_EQ(Column(up, 13), QStringList({"", "x", "-50", "-5", "0", "900", "900", "1000"}));
    // Equal keys keep their order: "" (0) before "x" (5), the two 900s as 1 then 7.
    EXPECT_EQ(Column(up, 18), QStringList({"2", "5", "6", "3", "4", "1", "7", "0"}));
    const auto down = Sorted(rows, 13, true, context);
    EXPECT_EQ(Column(down, 13), QStringList({"1000", "900", "900", "0", "-5", "-50", "", "x"}));
    // Descending is not the ascending list reversed: the two 900s still come as 1 then 7, and the
    // two non-numbers as 2 then 5.
    EXPECT_EQ(Column(down, 18), QStringList({"0", "1", "7", "4", "3", "6", "2", "5"}));
}

TEST(FilmSortTest, YearRangesSortWithTheEmptyCells)
{
    // A range is not a number, so it ties with the empty cell and precedes it merely because it
    // comes first in the list.
    const auto rows = RowsWith(3, {"2001", "1999-2001", "1985", ""});
    EXPECT_EQ(Column(Sorted(rows, 4, false, Context::Of(QLocale::c())), 4),
              QStringList({"1999-2001", "", "1985", "2001"}));
}

TEST(FilmSortTest, FrameRateWithTheSystemSeparatorSortsByValue)
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    // The separator is shared state outside this test. It is a comma while the rows are built,
    // which turns "23.976" into "23,976" in the cell, and is put back before anything is checked
    // so that other tests are not affected.
    const QString kept = DecimalSeparator();
    SetDecimalSeparator(QStringLiteral(","));
    const auto rows = RowsWith(11, {"25", "23.976", "29,97", "100", "25.000"});
    SetDecimalSeparator(kept);
    // The context has to read the same comma the cells were built with. "25" and "25,000" are
    // equal by value and so keep their list order.
    EXPECT_EQ(Column(Sorted(rows, 12, false, Context::Of(russian)), 12),
              QStringList({"23,976", "25", "25,000", "29,97", "100"}));
}

TEST(FilmSortTest, RecordNumbersRestoreTheRecordOrder)
{
    auto rows = RowsWith(1, {"a", "b", "c", "d"});
    // The two swaps reverse the list, so its order no longer agrees with the record numbers and a
    // sort that did nothing would fail the ascending check.
    std::swap(rows[0], rows[3]);
    std::swap(rows[1], rows[2]);
    const Context context = Context::Of(QLocale::c());
    EXPECT_EQ(Column(Sorted(rows, 18, false, context), 18), QStringList({"0", "1", "2", "3"}));
    EXPECT_EQ(Column(Sorted(rows, 18, true, context), 18), QStringList({"3", "2", "1", "0"}));
}

TEST(FilmSortTest, TextIgnoresCaseInTheLocaleCollationWithEmptyFirst)
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const auto rows = RowsWith(0, {"яблоко", "Банан", "", "апельсин", "Ёж", "БАНАН", "еда"});
    const auto up = Sorted(rows, 1, false, Context::Of(russian));
    // By character code "Ёж" would come before all the other words; the Russian collation puts it
    // after "еда". "Банан" and "БАНАН" are equal without case and keep their list order in both
    // directions.
    EXPECT_EQ(Column(up, 1),
              QStringList({"", "апельсин", "Банан", "БАНАН", "еда", "Ёж", "яблоко"}));
    const auto down = Sorted(rows, 1, true, Context::Of(russian));
    EXPECT_EQ(Column(down, 1),
              QStringList({"яблоко", "Ёж", "еда", "Банан", "БАНАН", "апельсин", ""}));
}

TEST(FilmSortTest, CastIsPlainTextAndPlayLengthIsByDuration)
{
    const Context context = Context::Of(QLocale::c());
    const auto cast = RowsWith(7, {"Petrov, Ivanov", "ivanov", "", "Abel"});
    // The cell is compared as one text, so "Petrov, Ivanov" goes under P and its second name plays
    // no part.
    EXPECT_EQ(Column(Sorted(cast, 8, false, context), 8),
              QStringList({"", "Abel", "ivanov", "Petrov, Ivanov"}));
    const auto times = RowsWith(8, {"1:00:00:05", "02:00:00", "", "00:59:59", "?", "10:00:00"});
    // As text "1:00:00:05" would come before "10:00:00", but it is 86405 seconds against 36000.
    // The empty cell and "?" have no duration and lead in list order.
    EXPECT_EQ(Column(Sorted(times, 9, false, context), 9),
              QStringList({"", "?", "00:59:59", "02:00:00", "10:00:00", "1:00:00:05"}));
}

TEST(FilmSortTest, SortingLeavesTheCellsAsTheyWere)
{
    const auto rows = RowsWith(12, {"12", "x", "7"});
    const auto sorted = Sorted(rows, 13, false, Context::Of(QLocale::c()));
    for (const FilmRow &row : sorted)
    {
        // The rows were numbered in list order, so recNo leads back to the unsorted row wherever
        // the sort has put its copy.
        const FilmRow &original = rows[static_cast<size_t>(row.recNo)];
        EXPECT_EQ(row.text, original.text);
        EXPECT_EQ(row.end, original.end);
    }
}

// A long list makes its text keys on several threads: the order is the one
// the row comparison gives, ties kept in list order, both ways.
TEST(FilmSortTest, ALongListSortsByTextAsTheRowComparisonOrdersIt)
{
    const QStringList words = {
        QStringLiteral("Ёж"),    QStringLiteral("ель"),   QStringLiteral("Жук"),
        QStringLiteral("alpha"), QStringLiteral("Alpha"), QString(),
        QStringLiteral("ёлка"),  QStringLiteral("Zulu"),  QStringLiteral("äpfel")};
    QStringList texts;
    // The nine words and 97 numbers give 873 different texts, each repeated about 183 times, so
    // there are plenty of ties. The largest product, about 1.27 billion, still fits a 32-bit int;
    // beyond some 271000 rows it would overflow.
    for (int i = 0; i < 160000; ++i)
        texts << words[(i * 7919) % words.size()] + QString::number((i * 31) % 97);
    const std::vector<FilmRow> rows = RowsWith(0, texts);
    for (const QLocale &locale : {QLocale(QLocale::C), QLocale(QLocale::Russian)})
    {
        const Context context = Context::Of(locale);
        const FilmSort::RowCompare compare(1, context);
        for (bool descending : {false, true})
        {
            std::vector<int> expected(rows.size());
            std::iota(expected.begin(), expected.end(), 0);
            std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
                const int c = compare(rows[size_t(a)], rows[size_t(b)]);
                // Turning the comparison round, instead of reversing the finished list, keeps ties
                // in list order for descending sorts too.
                return descending ? c > 0 : c < 0;
            });
            // Comparing indexes and not texts also catches equal rows that have changed places.
            EXPECT_EQ(FilmSort::SortOrder(rows, 1, descending, context), expected)
                << locale.name().toStdString() << descending;
        }
    }
}

} // namespace
