/*
 * Checks the counts of the stats verb against the same counts worked out by the sqlite3 program
 * straight from the catalogue file. Catalog() writes the films of kFilms to a fresh catalogue,
 * Tvk() runs the verb on it, and Sql() runs queries that split, trim and group the fields on their
 * own. Both sides end up as maps from label to number, which Counts() and lower() bring to the
 * same letter case before they are compared. A few fixed numbers are checked as well, so that a
 * mistake made alike on both sides is still noticed. The sqlite3 program must be on the path.
 */
#include "CatalogBuilder.h"
#include "StatusValues.h"
#include "TestSupport.h"

#include "storage/Database.h"
#include "storage/RecordCursor.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace
{

struct VerbRun
{
    int status = -1;
    QByteArray out, err;
};

// Uses EXPECT and not ASSERT, since ASSERT returns without a value and so cannot stand in a
// function that has a result. After a timeout the caller still gets whatever was read.
VerbRun Tvk(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(TVK_EXE), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// Rows of `sql` run by the sqlite3 program on `path`: label -> number.
QMap<QString, qint64> Sql(const QString &path, const QString &sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"),
            {QStringLiteral("-separator"), QStringLiteral("\t"), path, sql});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    QMap<QString, qint64> rows;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
    {
        // Only the piece after the last line end is empty. A row with an empty label still has its
        // tab, so "\t4" is kept and gives 4 under "".
        if (line.isEmpty())
            continue;
        const qsizetype tab = line.lastIndexOf(u'\t');
        // Adds rather than assigns, so rows with the same label are summed and not lost.
        rows[line.left(tab)] += line.mid(tab + 1).toLongLong();
    }
    return rows;
}

// The verb's counts with the labels lower-cased (sqlite3's lower() knows
// only ASCII, so the fixture's Cyrillic texts are all in one case).
QMap<QString, qint64> Counts(const QJsonObject &o)
{
    QMap<QString, qint64> counts;
    for (auto it = o.begin(); it != o.end(); ++it)
    {
        QString key = it.key();
        // Folds ASCII letters only, to match lower() in SQLite. Labels that become equal are added
        // up, so "USA" and "usa" would count as one.
        for (QChar &c : key)
            if (c.unicode() < 0x80)
                c = c.toLower();
        counts[key] += it.value().toInteger();
    }
    return counts;
}

// A null pointer leaves the field of the film unset, while "" stores an empty text, so both kinds
// of blank are covered. fileLen is in units of 1024 bytes; the -7 has to count as zero.
struct FilmFields
{
    const char *janr, *year, *country, *time, *resolution, *video, *cdn, *user;
    qint64 fileLen;
};

// Multi-genre and multi-disc films, letter cases, blanks, NULLs and odd texts.
const FilmFields kFilms[] = {
    {"драма; комедия", "1975", "СССР", "01:32:05", "640 x 272", "XVID - XviD open source MPEG-4",
     "1", "", 700000},
    {"Drama, war , drama", "1979", "USA, France", "00:45:00", "720 x 576", "xvid - XviD", "2, 3",
     "Anna", 1400000},
    {"war;;", "1980", "usa", "1:00:00:00", "640 x 272", "DIVX - DivX 5", "3", " ", 10},
    {"", "", "", "", "", "", "", "", -7},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {"комедия", "198?", "Франция", "90 min", "1920 x 1080", "h264", "12", "Борис", 5},
    {" WAR ", "2001-2003", "СССР ; СССР", "00:00:01", " 640 x 272 ", "MP42-old", "12,", nullptr, 1},
};

QString Catalog()
{
    // Runs in step with values[] below: entry i of one names the column for entry i of the other,
    // so a new field has to be added to both and to the loop limit.
    const int columns[] = {FilmColumn::Janr, FilmColumn::Year,       FilmColumn::Country,
                           FilmColumn::Time, FilmColumn::Resolution, FilmColumn::Video,
                           FilmColumn::CDN,  FilmColumn::User};
    std::vector<Film> films;
    for (const FilmFields &fields : kFilms)
    {
        Film film;
        const char *values[] = {fields.janr,       fields.year,  fields.country, fields.time,
                                fields.resolution, fields.video, fields.cdn,     fields.user};
        for (int i = 0; i < 8; ++i)
            if (values[i])
                *film.Text(columns[i]) = QString::fromUtf8(values[i]);
        if (fields.janr)
            film.FileLen = fields.fileLen;
        // The expected sizes are taken from FileLen alone, so these 300 bytes must not turn up in
        // any total.
        film.shots[0] = QByteArray(300, 'p');
        films.push_back(film);
    }
    return BuildCatalog(TestPath(QStringLiteral("stats.mdb")), films);
}

// The items of a list column, one row (film key, position, item) each, by a
// recursive split of its own.
QString SplitSql(const QString &column, bool semicolons)
{
    // Genres and countries may be separated by semicolons as well as commas, so those are turned
    // into commas first. Discs are split at commas only.
    const QString text = semicolons
                             ? QStringLiteral("replace(coalesce(%1, ''), ';', ',')").arg(column)
                             : QStringLiteral("coalesce(%1, '')").arg(column);
    // Each step cuts the text up to the next comma. The comma added at the end is what ends the
    // recursion: without it instr would give 0 for the last item and the rest would never get
    // shorter. "Drama, war , drama" gives Drama, war and drama, and after lower() and DISTINCT the
    // film counts once for drama and once for war. The first row has a NULL item, which the test
    // for a non-empty item drops too.
    return QStringLiteral(
               "WITH RECURSIVE s(k, item, rest) AS ("
               " SELECT \"key\", NULL, %1 || ',' FROM Storage"
               " UNION ALL SELECT k, trim(substr(rest, 1, instr(rest, ',') - 1)),"
               " substr(rest, instr(rest, ',') + 1) FROM s WHERE rest <> ''),"
               " items AS (SELECT DISTINCT k, lower(item) AS item FROM s WHERE item <> '')")
        .arg(text);
}

QString TallySql(const QString &column, bool semicolons)
{
    // A film with several items counts once under each, so the numbers can add up to more than the
    // films. Films without any item are counted under the empty label.
    return SplitSql(column, semicolons) +
           QStringLiteral(" SELECT item, count(*) FROM items GROUP BY item"
                          " UNION ALL SELECT '', count(*) FROM Storage"
                          " WHERE \"key\" NOT IN (SELECT k FROM items)");
}

} // namespace

TEST(StatsVerb, CountsAgreeWithTheCatalogueReadBySql)
{
    const QString path = Catalog();
    const VerbRun run =
        Tvk({QStringLiteral("stats"), QStringLiteral("--json"), QStringLiteral("--catalog"), path});
    ASSERT_EQ(run.status, 0) << run.err.constData();
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(run.out, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out.constData();

    EXPECT_EQ(
        o[QStringLiteral("films")].toInteger(),
        Sql(path, QStringLiteral("SELECT 'n', count(*) FROM Storage")).value(QStringLiteral("n")));
    // The seven films of kFilms and one more.
    EXPECT_EQ(o[QStringLiteral("films")].toInteger(), 8); // with the blank record
    EXPECT_EQ(
        o[QStringLiteral("lent")].toInteger(),
        Sql(path, QStringLiteral(
                      "SELECT 'n', count(*) FROM Storage WHERE trim(coalesce(User, '')) <> ''"))
            .value(QStringLiteral("n")));
    // Anna and Борис; a user that is empty, missing or just a space does not count as a loan.
    EXPECT_EQ(o[QStringLiteral("lent")].toInteger(), 2);

    // A year counts when it begins with exactly four digits, so "2001-2003" falls under 2000 and
    // "198?" under the empty label. That label gets 4: the odd year, the empty text, the NULL and
    // the blank record.
    const QString decade = QStringLiteral(
        "SELECT CASE WHEN trim(Year) GLOB '[0-9][0-9][0-9][0-9]*' AND NOT trim(Year) GLOB "
        "'[0-9][0-9][0-9][0-9][0-9]*' THEN substr(trim(Year), 1, 3) || '0' ELSE '' END AS d, "
        "count(*) FROM Storage GROUP BY d");
    EXPECT_EQ(Counts(o[QStringLiteral("perDecade")].toObject()), Sql(path, decade));
    EXPECT_EQ(Counts(o[QStringLiteral("perDecade")].toObject()).value(QString()), 4);

    const QMap<QString, qint64> genres = Sql(path, TallySql(QStringLiteral("Janr"), true));
    EXPECT_EQ(Counts(o[QStringLiteral("perGenre")].toObject()), genres);
    // The films with "Drama, war , drama", "war;;" and " WAR ".
    EXPECT_EQ(genres.value(QStringLiteral("war")), 3);
    EXPECT_EQ(genres.value(QStringLiteral("drama")), 1);
    EXPECT_EQ(Counts(o[QStringLiteral("perCountry")].toObject()),
              Sql(path, TallySql(QStringLiteral("Country"), true)));

    // The codec is the text before " - ", or the whole text if there is none: "XVID - XviD open
    // source MPEG-4" and "xvid - XviD" both give xvid, while "MP42-old" stays whole because its
    // hyphen has no spaces.
    EXPECT_EQ(Counts(o[QStringLiteral("perCodec")].toObject()),
              Sql(path, QStringLiteral("SELECT lower(CASE WHEN instr(Video, ' - ') > 0 THEN "
                                       "trim(substr(Video, 1, instr(Video, ' - ') - 1)) ELSE "
                                       "trim(coalesce(Video, '')) END) AS c, count(*) FROM "
                                       "Storage GROUP BY c")));
    EXPECT_EQ(Counts(o[QStringLiteral("perResolution")].toObject()),
              Sql(path, QStringLiteral("SELECT trim(coalesce(Resolution, '')) AS r, count(*) "
                                       "FROM Storage GROUP BY r")));

    // Discs: films, and time and size shared out over a film's discs.
    const QString seconds = QStringLiteral(
        "CASE WHEN Time GLOB '[0-9][0-9]:[0-9][0-9]:[0-9][0-9]' THEN substr(Time, 1, 2) * 3600 + "
        "substr(Time, 4, 2) * 60 + substr(Time, 7, 2) WHEN Time GLOB "
        "'[0-9]:[0-9][0-9]:[0-9][0-9]:[0-9][0-9]' THEN substr(Time, 1, 1) * 86400 + substr(Time, "
        "3, 2) "
        "* 3600 + substr(Time, 6, 2) * 60 + substr(Time, 9, 2) ELSE 0 END");
    const QString perFilm =
        SplitSql(QStringLiteral("CDN"), false) +
        QStringLiteral(", n AS (SELECT k, count(*) AS discs, min(item) AS first "
                       "FROM items GROUP BY k), v AS (SELECT \"key\" AS k, %1 "
                       "AS s, max(coalesce(FileLen, 0), 0) * 1024 AS b FROM "
                       "Storage) SELECT items.item, %2 FROM items JOIN n USING "
                       "(k) JOIN v USING (k)");
    // Each disc of a film gets the whole-number share, and the disc that comes first as text also
    // takes the remainder, so the shares add up to the film's total: 7 over two discs would be 4
    // and 3. The modulo sign is followed by a space and so is not taken for a placeholder by
    // arg(). The last row expects 0 for films without a disc.
    const auto share = [&](const QString &what) {
        return Sql(
            path,
            perFilm.arg(seconds, QStringLiteral("%1 / discs + CASE WHEN items.item = first THEN %1 "
                                                "% discs ELSE 0 END")
                                     .arg(what)) +
                QStringLiteral(" UNION ALL SELECT '', 0"));
    };
    const QMap<QString, qint64> discSeconds = share(QStringLiteral("s"));
    const QMap<QString, qint64> discBytes = share(QStringLiteral("b"));
    const QMap<QString, qint64> discFilms = Sql(path, TallySql(QStringLiteral("CDN"), false));
    const QJsonObject discs = o[QStringLiteral("perDisc")].toObject();
    // Both key lists are sorted as text, so they can be compared directly; that is why "12" comes
    // before "2".
    EXPECT_EQ(discs.keys(), QStringList(discFilms.keys())); // "", "1", "12", "2", "3"
    for (const QString &disc : discs.keys())
    {
        const QJsonObject d = discs[disc].toObject();
        EXPECT_EQ(d[QStringLiteral("films")].toInteger(), discFilms.value(disc))
            << disc.toStdString();
        EXPECT_EQ(d[QStringLiteral("seconds")].toInteger(), discSeconds.value(disc))
            << disc.toStdString();
        EXPECT_EQ(d[QStringLiteral("bytes")].toInteger(), discBytes.value(disc))
            << disc.toStdString();
    }
    // Disc 3 holds half of the 45 minute film, 2700 / 2 = 1350 seconds, and the whole of the one
    // that lasts a day.
    EXPECT_EQ(discs[QStringLiteral("3")].toObject()[QStringLiteral("seconds")].toInteger(),
              1350 + 86400);
}

TEST(StatsVerb, WritesTextAndRefusesWhatItCannotRead)
{
    const QString path = Catalog();
    const VerbRun text = Tvk({QStringLiteral("stats"), QStringLiteral("--catalog"), path});
    ASSERT_EQ(text.status, 0) << text.err.constData();
    const QString out = QString::fromUtf8(text.out);
    EXPECT_TRUE(out.startsWith(QStringLiteral("films: 8\nlent: 2\n"))) << text.out.constData();
    // Genres come by falling count and are shown with their capitals kept, unlike in the maps
    // above, where both sides are folded.
    EXPECT_TRUE(out.contains(
        QStringLiteral("\nper genre:\n  (none): 3\n  war: 3\n  комедия: 2\n  Drama: 1\n")))
        << text.out.constData();
    // The time is 1350 + 86400 = 87750 seconds. The size is half of 1400000 * 1024, which is
    // 716800000, plus 10 * 1024 = 10240.
    EXPECT_TRUE(out.contains(QStringLiteral("  3: 2 films, 24:22:30, 716810240 bytes\n")))
        << text.out.constData();

    // Wrong arguments give status 2 and a missing catalogue gives 1. An option given twice is
    // refused like an unknown one, and standard output must stay empty in each case.
    const struct
    {
        QStringList args;
        int status;
        const char *err;
    } refused[] = {
        {{QStringLiteral("--catalog")}, 2, "usage: tvk stats"},
        {{QStringLiteral("--csv")}, 2, "unexpected argument"},
        {{QStringLiteral("--json"), QStringLiteral("--json")}, 2, "unexpected argument"},
        {{QStringLiteral("--catalog"), TestPath(QStringLiteral("none.mdb"))},
         1,
         "no such catalogue"},
    };
    for (const auto &r : refused)
    {
        const VerbRun run = Tvk(QStringList{QStringLiteral("stats")} + r.args);
        EXPECT_EQ(run.status, r.status) << r.args.join(u' ').toStdString();
        EXPECT_TRUE(run.err.contains(r.err)) << run.err.constData();
        EXPECT_TRUE(run.out.isEmpty());
    }
    // Not a database: the engine's complaint, status 1.
    const QString junk = TestPath(QStringLiteral("junk.mdb"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file needs some content, because SQLite accepts an empty file as an empty database.
    file.write(QByteArray(4096, 'x'));
    file.close();
    const VerbRun bad = Tvk({QStringLiteral("stats"), QStringLiteral("--catalog"), junk});
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(bad.err.contains("cannot read the catalogue")) << bad.err.constData();
}
