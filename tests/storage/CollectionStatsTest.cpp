/*
 * Checks how film fields are turned into collection figures: lists are split, years, times and
 * codecs are read from free text, and the results are added up per genre, country and disc. Add
 * feeds one film at a time into a Figures; ByCount, ByLabel and TopOf then put its tallies in
 * order. The last test runs the same path on a real catalogue through Read, and asks SQLite
 * whether the walk stays inside its index. Labels writes tallies as short "name=count" texts, so
 * one comparison covers both order and numbers.
 */
#include "StorageTestUtil.h"

#include "StatusValues.h"
#include "storage/CollectionStats.h"
#include "storage/ListItems.h"

#include <QProcess>

using namespace CollectionStats;

namespace
{

QStringList Items(const QString &text, bool semicolons)
{
    QStringList items;
    ListItems::ForEach(text, semicolons, [&](QStringView item) { items << item.toString(); });
    return items;
}

QString Labels(const std::vector<Tally> &tallies)
{
    QStringList parts;
    for (const Tally &t : tallies)
        parts << QStringLiteral("%1=%2").arg(t.first).arg(t.second);
    return parts.join(u' ');
}

} // namespace

// Items are trimmed and empty ones dropped, so ",, drama ," yields one item. A comma always splits
// in these cases, a semicolon just when the flag is set: "drama;war" stays whole without it.
TEST(CollectionStats, ListItemsSplitAsTheFilterBoxes)
{
    const struct
    {
        const char *text;
        bool semicolons;
        QStringList items;
    } cases[] = {
        {"", true, {}},
        {"  ", true, {}},
        {"drama", true, {"drama"}},
        {"drama , comedy;war", true, {"drama", "comedy", "war"}},
        {"drama;war", false, {"drama;war"}},
        {",, drama ,", true, {"drama"}},
        {"1, 2", false, {"1", "2"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Items(QString::fromUtf8(c.text), c.semicolons), c.items) << c.text;
}

TEST(CollectionStats, FieldTextsGiveYearsTimesAndCodecs)
{
    // A year is a run of exactly four digits, and the first one counts: "2001-2003" gives 2001 and
    // the decade 2000. Five digits in a row, as in "19755", give nothing rather than their first
    // four.
    const struct
    {
        const char *text;
        const char *year, *decade;
    } years[] = {
        {"1975", "1975", "1970"},
        {" 1980 ", "1980", "1980"},
        {"2001-2003", "2001", "2000"},
        {"c. 1999", "1999", "1990"},
        {"198?", "", ""},
        {"19755", "", ""},
        {"", "", ""},
        {"n/a", "", ""},
    };
    for (const auto &c : years)
    {
        EXPECT_EQ(YearOf(QString::fromUtf8(c.text)), QLatin1String(c.year)) << c.text;
        EXPECT_EQ(DecadeOf(QString::fromUtf8(c.text)), QLatin1String(c.decade)) << c.text;
    }
    // Two to four parts are read from the right as seconds, minutes, hours and days: "45:10" is
    // 45*60+10 = 2710, and "10:00:00:00" is 10*86400 = 864000. A number without a colon, an empty
    // part, a minus sign or a fifth part gives 0.
    const struct
    {
        const char *text;
        qint64 seconds;
    } times[] = {
        {"01:32:05", 5525}, {"00:00:59", 59}, {"10:00:00:00", 864000},
        {"45:10", 2710},    {"90", 0},        {"90 min", 0},
        {"1::00", 0},       {"", 0},          {"-1:00:00", 0},
        {"1:2:3:4:5", 0},
    };
    for (const auto &c : times)
        EXPECT_EQ(SecondsOf(QString::fromUtf8(c.text)), c.seconds) << c.text;
    // The codec ends at the first " - " with its blanks; a bare hyphen belongs to the name, so
    // "MP42-old" stays whole.
    const struct
    {
        const char *text, *codec;
    } codecs[] = {
        {"XVID - XviD open source MPEG-4 (XVID)", "XVID"},
        {"h264 - H.264 / AVC - more", "h264"},
        {" DIVX ", "DIVX"},
        {"MP42-old", "MP42-old"},
        {"", ""},
    };
    for (const auto &c : codecs)
        EXPECT_EQ(CodecOf(QString::fromUtf8(c.text)), QLatin1String(c.codec)) << c.text;
}

TEST(CollectionStats, AFilmCountsOnceInEachOfItsGenresAndDiscs)
{
    Figures f;
    // Both this Film and the global one are visible here, so each use has to say which it means.
    CollectionStats::Film a;
    // The repeated genre differs in letter case and must count once within this film. The label
    // keeps the spelling met first, so the second film's "DRAMA" is added to "Drama".
    a.janr = u"Drama; comedy, drama";
    a.country = u"";
    a.cdn = u"1, 2";
    a.time = u"01:00:01"; // 3601 s over two discs
    a.fileLenKiB = 3;     // 3072 bytes
    a.user = u" ";
    Add(f, a);
    CollectionStats::Film b;
    b.janr = u"DRAMA";
    b.country = u"France";
    b.cdn = u"2";
    b.time = u"00:10:00";
    b.fileLenKiB = -5; // an odd old value counts no bytes
    b.user = u"Anna";
    Add(f, b);

    EXPECT_EQ(f.films, 2);
    // A user field of blanks does not make a film lent, so Anna's is the only loan.
    EXPECT_EQ(f.lent, 1);
    EXPECT_EQ(Labels(ByCount(f.perGenre)), QStringLiteral("Drama=2 comedy=1"));
    EXPECT_EQ(Labels(ByCount(f.perCountry)), QStringLiteral("=1 France=1"));
    const auto discs = ByLabel(f.perDisc);
    ASSERT_EQ(discs.size(), 2u);
    EXPECT_EQ(discs[0].first, QStringLiteral("1"));
    EXPECT_EQ(discs[0].second.films, 1);
    // 3601 seconds over two discs leave one over, which goes to the first: 1801 and 1800. Nothing
    // is lost to rounding. The 3072 bytes split evenly into 1536 each.
    EXPECT_EQ(discs[0].second.seconds, 1801);
    EXPECT_EQ(discs[0].second.bytes, 1536);
    EXPECT_EQ(discs[1].second.films, 2);
    EXPECT_EQ(discs[1].second.seconds, 1800 + 600);
    EXPECT_EQ(discs[1].second.bytes, 1536);
}

TEST(CollectionStats, LabelsSortNumbersByValueAndTheRestIsOther)
{
    Tallies t;
    for (const char *label : {"10", "9", "", "b", "A", "9", "100", "b", "b"})
        ++t.At(QString::fromUtf8(label));
    // The empty label comes first, then numbers by value, so 9 stands before 10 and 100, and then
    // the texts.
    EXPECT_EQ(Labels(ByLabel(t)), QStringLiteral("=1 9=2 10=1 100=1 A=1 b=3"));
    // Equal counts fall back to the label order above, which keeps the result the same from run to
    // run.
    EXPECT_EQ(Labels(ByCount(t)), QStringLiteral("b=3 9=2 =1 10=1 100=1 A=1"));
    const Top top = TopOf(t, 2);
    EXPECT_EQ(Labels(top.top), QStringLiteral("b=3 9=2"));
    // Nine entries were counted and the top two hold 3+2 of them, so 4 remain. With room for 15
    // labels nothing is left over.
    EXPECT_EQ(top.other, 4);
    EXPECT_EQ(TopOf(t, 15).other, 0);
}

TEST(CollectionStats, ReadCountsOnlyTheShownFilmsThroughTheCoveringIndex)
{
    // The blank record is film 0.
    std::vector<::Film> films;
    for (const char *genre : {"war", "war, drama", "comedy"})
    {
        ::Film film;
        film.Janr = QString::fromUtf8(genre);
        film.FileLen = 10;
        film.CDN = QStringLiteral("7");
        films.push_back(film);
    }
    const QString path = BuildCatalog(TestPath(QStringLiteral("shown.mdb")), films);
    auto db = OpenedDatabase(path, true);
    ASSERT_TRUE(db);
    Figures all;
    // Without a filter all rows count, the blank record included: it is the fourth film and the
    // "=1" with an empty genre.
    ASSERT_TRUE(Read(*db, nullptr, all));
    EXPECT_EQ(all.films, 4);
    EXPECT_EQ(Labels(ByCount(all.perGenre)), QStringLiteral("war=2 =1 comedy=1 drama=1"));
    // The flags follow the rows in key order, starting with the blank record. This drops the blank
    // one and "war", and keeps "war, drama" and "comedy".
    const std::vector<bool> shown = {false, false, true, true};
    Figures some;
    ASSERT_TRUE(Read(*db, &shown, some));
    EXPECT_EQ(some.films, 2);
    EXPECT_EQ(Labels(ByCount(some.perGenre)), QStringLiteral("comedy=1 drama=1 war=1"));
    ASSERT_NE(some.perDisc.Find(QStringLiteral("7")), nullptr);
    // Two shown films of 10 KiB each on disc 7: 2*10*1024 = 20480.
    EXPECT_EQ(some.perDisc.Find(QStringLiteral("7"))->bytes, 20480);

    // The walk reads the index, not the rows with their pictures.
    QStringList quoted;
    // The query is put together from Columns(), so a column added there but not to the index makes
    // this check fail.
    for (const QString &c : Columns())
        quoted << u'"' + c + u'"';
    QProcess sqlite;
    sqlite.start(
        QStringLiteral("sqlite3"),
        {path, QStringLiteral("EXPLAIN QUERY PLAN SELECT \"key\", %1 FROM Storage ORDER BY "
                              "\"key\"")
                   .arg(quoted.join(QStringLiteral(", ")))});
    ASSERT_TRUE(sqlite.waitForFinished(30000));
    EXPECT_TRUE(sqlite.readAllStandardOutput().contains("COVERING INDEX ListCover"));
}
