/*
 * Checks how films are taken from folders into a catalogue: titles and years from file names,
 * several files grouped as one film, screenshots, cancelling, over-long paths, and the record of
 * the disc a film lies on. The tests that store films copy small videos into a test folder, run
 * FolderIntake on an empty catalogue, and then look at the tables with the separate sqlite3
 * program rather than through the code under test. That program also prepares states the intake
 * would not leave behind, such as a film without its disc or a trigger that refuses disc writes.
 * DiscCheck is tested on the same kind of catalogue, first finding the films and then recording
 * their discs.
 */
#include "CatalogBuilder.h"
#include "StatusValues.h"
#include "TestSupport.h"
#include "VideoOracle.h"

#include "intake/DiscCheck.h"
#include "intake/FolderIntake.h"
#include "storage/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

namespace
{

// Rows of a query run by the sqlite3 program, "|" between the values.
QStringList Sqlite(const QString &catalog, const QString &sql)
{
    // The statement runs in a process of its own, on the file as it is on disk. A failure is
    // reported but does not stop the calling test, which goes on with whatever was printed.
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {catalog, sql});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    // The output ends in a newline, so splitting leaves an empty last piece; skipping empty parts
    // removes it. A statement that prints nothing gives an empty list.
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

void Copy(const QString &from, const QString &to)
{
    // QFile::copy neither makes missing folders nor overwrites a file, so the path is made first
    // and the target must be new. The ASSERT leaves this helper only; the calling test carries on.
    QDir().mkpath(QFileInfo(to).absolutePath());
    ASSERT_TRUE(QFile::copy(from, to)) << qPrintable(to);
}

QString Fixture(const char *dir, const char *name)
{
    return QString::fromUtf8(dir) + u'/' + QString::fromUtf8(name);
}

QString EmptyCatalog(const QString &name)
{
    return BuildCatalog(TestPath(name), std::vector<Film>{});
}

} // namespace

TEST(FolderIntake, TitleFromTheFileName)
{
    // The folder and the extension go, dots and underscores turn into blanks, and a bracketed year
    // at the end is split off: "/x/Film.Name_One (1999).avi" gives "Film Name One" and "1999". A
    // year stays in the title when it has no brackets, when more text follows it, or when nothing
    // else would be left as a title.
    const struct
    {
        const char *file, *title, *year;
    } cases[] = {
        {"/x/Film.Name_One (1999).avi", "Film Name One", "1999"},
        {"The_Big.Sleep.[1946].mkv", "The Big Sleep", "1946"},
        {"2001 A Space Odyssey.mp4", "2001 A Space Odyssey", ""},
        {"Blade Runner (1982) cut.avi", "Blade Runner (1982) cut", ""},
        {"(1999).avi", "(1999)", ""},
        {"noending", "noending", ""},
        {"Фильм_первый (2004).avi", "Фильм первый", "2004"},
    };
    for (const auto &c : cases)
    {
        // Declared inside the loop so that a year from the case before cannot pass for this one's.
        QString year;
        EXPECT_EQ(FolderIntake::TitleOf(QString::fromUtf8(c.file), &year),
                  QString::fromUtf8(c.title))
            << c.file;
        EXPECT_EQ(year, QString::fromUtf8(c.year)) << c.file;
    }
}

// The screenshots of a film taken in from a folder follow the page's rules:
// three different frames that decode, wherever the numbers drawn fall.
TEST(FolderIntake, ShotsAreThreeDifferentFrames)
{
    const VideoOracle::DamagedFilm damaged = VideoOracle::DamageFilm(
        Fixture(TVK_AVI_DIR, "mpeg4_mp3.avi"), TestPath(QStringLiteral("damaged.avi")), 11);
    // The damage has to be where the test needs it; otherwise the loop below would prove nothing
    // about avoiding it.
    ASSERT_EQ(damaged.reported, (std::vector<int64_t>{30, 50}));
    FolderIntake::Options options;
    options.saveBigPix = true;
    // The seed steers which frames are drawn. With a single seed the draw might happen to miss the
    // damaged places, so a dozen are tried.
    for (uint32_t seed = 1; seed <= 12; ++seed)
    {
        const FolderIntake::Film film = FolderIntake::ReadFilm({damaged.path}, options, seed);
        ASSERT_TRUE(film.ok) << film.why.toStdString();
        for (size_t n = 0; n < 3; ++n)
            EXPECT_FALSE(film.shots[n].isEmpty()) << "seed " << seed << ", shot " << n;
        EXPECT_NE(film.shots[0], film.shots[1]) << "seed " << seed;
        EXPECT_NE(film.shots[1], film.shots[2]) << "seed " << seed;
        // The first and the last shot need their own comparison: both could differ from the middle
        // one and still be the same frame.
        EXPECT_NE(film.shots[0], film.shots[2]) << "seed " << seed;
    }
}

TEST(FolderIntake, PartsDifferOnlyInTheirMarker)
{
    // Beside true parts there are near misses: different titles with matching numbers, letters
    // that merely look like a marker, the same title with another extension, and the same title in
    // another folder.
    const QStringList files = {
        "/d/Alien CD1.avi",  "/d/alien.cd2.avi",  "/d/Heat part1.mkv", "/d/Heat_Part_2.mkv",
        "/d/Ran Disc 2.mp4", "/d/Ran disk-1.mp4", "/d/Solo CD1.avi",   "/d/Other CD2.avi",
        "/d/abcd1.avi",      "/d/Pair CD1.avi",   "/d/Pair CD1.mkv",   "/e/Alien CD3.avi",
    };
    const QList<QStringList> films = FolderIntake::GroupFilms(files, true);
    // Letter case and the separator before the marker do not matter, so "Alien CD1" and
    // "alien.cd2" belong together. Within a film the files go by part number: "Ran disk-1" comes
    // before "Ran Disc 2" although it was listed after it. The films themselves stand in the order
    // in which their first file was met.
    const QList<QStringList> expected = {
        {"/d/Alien CD1.avi", "/d/alien.cd2.avi"},
        {"/d/Heat part1.mkv", "/d/Heat_Part_2.mkv"},
        {"/d/Ran disk-1.mp4", "/d/Ran Disc 2.mp4"},
        {"/d/Solo CD1.avi"},
        {"/d/Other CD2.avi"},
        {"/d/abcd1.avi"},
        {"/d/Pair CD1.avi"},
        {"/d/Pair CD1.mkv"},
        {"/e/Alien CD3.avi"},
    };
    EXPECT_EQ(films, expected);
    // With grouping off, each file is a film by itself.
    EXPECT_EQ(FolderIntake::GroupFilms(files, false).size(), files.size());
    // Part 0 means that no marker was found: the "cd1" in "abcd1" is the tail of a word.
    EXPECT_EQ(FolderIntake::PartOf("/d/abcd1.avi").part, 0);
    EXPECT_EQ(FolderIntake::PartOf("/d/Heat_Part_2.mkv").part, 2);
}

TEST(FolderIntake, CancelKeepsWhatWasStoredAndNothingHalfDone)
{
    const QString folder = TestPath(QStringLiteral("many"));
    // More films than are stored before the stop, so that there is work left to cancel.
    for (int n = 0; n < 6; ++n)
        Copy(Fixture(TVK_AVI_DIR, "mjpeg.avi"), folder + QStringLiteral("/film%1.avi").arg(n));
    const QString catalog = EmptyCatalog(QStringLiteral("cancel.mdb"));
    auto database = OpenedDatabase(catalog, false);
    ASSERT_TRUE(database);
    FolderIntake::Options options;
    // Several threads, so that other films may already be in progress when the stop comes; none of
    // them may reach the catalogue.
    options.threads = 3;
    FolderIntake::Summary summary;
    int ticks = 0;
    const Status status = FolderIntake::Run(
        *database, {folder}, options, summary,
        [&ticks](int done, int total, const FolderIntake::Report *report) {
            ++ticks;
            EXPECT_EQ(total, 6);
            // Returning false asks the run to stop, here once the second film has been added. The
            // report pointer may be null, so it is tested before use.
            return !(report && report->outcome == FolderIntake::Report::Added && done == 2);
        });
    // Cancelling is not an error: the status stays good and the summary tells that the run was cut
    // short.
    ASSERT_TRUE(status) << qPrintable(status.error);
    EXPECT_TRUE(summary.cancelled);
    EXPECT_EQ(summary.added, 2);
    EXPECT_GE(ticks, 2);
    // Lets go of the catalogue before the sqlite3 program reads it.
    database.reset();
    // A film stored without its first or third picture would drop out of this list. The names also
    // show that films are stored in file order, whichever thread finishes first.
    EXPECT_EQ(
        Sqlite(catalog, QStringLiteral("SELECT MovieName FROM Storage WHERE FileName IS NOT "
                                       "NULL AND length(SnapShot1) > 0 AND length(SnapShot3) > 0 "
                                       "ORDER BY key")),
        QStringList({QStringLiteral("film0"), QStringLiteral("film1")}));
}

// A path longer than the FileName column keeps its end, counted in characters
// as the engine counts them, and a second run knows the film by that end.
TEST(FolderIntake, AnOverLongPathKeepsItsEndAndIsKnownWhenAddedAgain)
{
    // 254 characters: two folders and the file, all in one code unit each.
    const QString tail =
        u'/' + QString(120, u'a') + u'/' + QString(123, u'b') + QStringLiteral("/film.avi");
    // 1 + 120 + 1 + 123 + 9 = 254, so exactly one more character fits into the 255 that are kept.
    ASSERT_EQ(tail.size(), 254);
    const struct
    {
        const char *what;
        QString cutAt; // the last characters of the folder the cut falls in
    } cases[] = {
        {"cut inside a folder name", QStringLiteral("dc")},
        // One character of two code units right at the cut: kept whole.
        {"cut at a character outside the basic plane", QString::fromUtf8("d\xF0\x9F\x98\x80")},
    };
    int n = 0;
    for (const auto &c : cases)
    {
        const QString root = TestPath(QStringLiteral("long%1").arg(++n));
        const QString file = root + u'/' + c.cutAt + tail;
        Copy(Fixture(TVK_AVI_DIR, "mjpeg.avi"), file);
        // The last character of cutAt is the first one kept. For "dc" that is "c", one code unit;
        // the other case ends in a surrogate pair, so two units are taken for one character.
        const QString kept = c.cutAt.right(c.cutAt.back().isLowSurrogate() ? 2 : 1) + tail;
        // Counted in code points: the second case has 256 code units but still 255 characters.
        ASSERT_EQ(kept.toUcs4().size(), 255) << c.what;
        const QString catalog = EmptyCatalog(QStringLiteral("long%1.mdb").arg(n));
        // Both runs use the same catalogue, opened anew. The second has the full path from the
        // folder but only the shortened one in the table, and must still recognise the film and
        // skip it.
        for (int run = 0; run < 2; ++run)
        {
            auto database = OpenedDatabase(catalog, false);
            ASSERT_TRUE(database);
            FolderIntake::Options options;
            options.threads = 1;
            FolderIntake::Summary summary;
            const Status status = FolderIntake::Run(*database, {root}, options, summary, {});
            ASSERT_TRUE(status) << qPrintable(status.error);
            EXPECT_EQ(summary.added, run == 0 ? 1 : 0) << c.what << " run " << run;
            EXPECT_EQ(summary.skipped, run == 0 ? 0 : 1) << c.what << " run " << run;
        }
        // Checked after both runs, so a second row for the same film would show up here as well.
        EXPECT_EQ(Sqlite(catalog, QStringLiteral("SELECT FileName FROM Storage WHERE FileName IS "
                                                 "NOT NULL")),
                  QStringList{kept})
            << c.what;
    }
}

TEST(FolderIntake, AnOldFilmWhoseDiscCannotBeWrittenIsToldAndStaysSkipped)
{
    const QString root = TestPath(QStringLiteral("olddisc"));
    Copy(Fixture(TVK_AVI_DIR, "mjpeg.avi"), root + QStringLiteral("/old.avi"));
    const QString catalog = EmptyCatalog(QStringLiteral("olddisc.mdb"));
    FolderIntake::Options options;
    options.threads = 1;
    {
        // The inner block closes the catalogue before the sqlite3 program takes the film's disc
        // away.
        auto database = OpenedDatabase(catalog, false);
        ASSERT_TRUE(database);
        FolderIntake::Summary summary;
        ASSERT_TRUE(FolderIntake::Run(*database, {root}, options, summary, {}));
        ASSERT_EQ(summary.added, 1);
    }
    // As a film stored before discs were kept; then every disc write fails.
    Sqlite(catalog, QStringLiteral("DELETE FROM FilmDisc"));
    auto database = OpenedDatabase(catalog, false);
    ASSERT_TRUE(database);
    // RAISE(ABORT) undoes the insert and hands its text back as the error message, which is the
    // text looked for in the report below.
    Sqlite(catalog, QStringLiteral("CREATE TRIGGER NoDisc BEFORE INSERT ON FilmDisc BEGIN "
                                   "SELECT RAISE(ABORT, 'no room for the disc'); END"));
    FolderIntake::Summary summary;
    const Status status = FolderIntake::Run(*database, {root}, options, summary, {});
    ASSERT_TRUE(status) << qPrintable(status.error);
    // The film counts as skipped, not failed, and the run succeeds; the trouble with the disc is
    // told in the film's own report.
    EXPECT_EQ(summary.skipped, 1);
    EXPECT_EQ(summary.failed, 0) << "the film itself is fine";
    ASSERT_EQ(summary.reports.size(), 1);
    EXPECT_TRUE(summary.reports[0].discNotRecorded.contains(QStringLiteral("no room for the disc")))
        << qPrintable(summary.reports[0].discNotRecorded);
    EXPECT_EQ(Sqlite(catalog, QStringLiteral("SELECT count(*) FROM FilmDisc")), QStringList{"0"});
}

TEST(DiscCheck, AnOldFilmFoundInPlaceGetsItsDiscOrTellsWhyNot)
{
    // The same steps run twice, once with disc writes allowed and once with them refused by a
    // trigger.
    const struct
    {
        const char *what;
        bool writesFail;
    } cases[] = {{"written", false}, {"refused", true}};
    int n = 0;
    for (const auto &c : cases)
    {
        // The number in the names gives each case its own folder and catalogue, so nothing is
        // carried over from the first to the second.
        const QString root = TestPath(QStringLiteral("checked%1").arg(++n));
        const QString file = root + QStringLiteral("/old.avi");
        Copy(Fixture(TVK_AVI_DIR, "mjpeg.avi"), file);
        const QString catalog = EmptyCatalog(QStringLiteral("checked%1.mdb").arg(n));
        {
            auto database = OpenedDatabase(catalog, false);
            FolderIntake::Options options;
            options.threads = 1;
            FolderIntake::Summary summary;
            ASSERT_TRUE(FolderIntake::Run(*database, {root}, options, summary, {}));
            ASSERT_EQ(summary.added, 1) << c.what;
        }
        Sqlite(catalog, QStringLiteral("DELETE FROM FilmDisc"));
        auto database = OpenedDatabase(catalog, false);
        if (c.writesFail)
            Sqlite(catalog, QStringLiteral("CREATE TRIGGER NoDisc BEFORE INSERT ON FilmDisc BEGIN "
                                           "SELECT RAISE(ABORT, 'no room for the disc'); END"));
        DiscCheck::Result result;
        // This step looks for the catalogue's films in the folder and marks those without a disc.
        // The writing is left to RecordFoundDiscs, which works from this result.
        ASSERT_TRUE(DiscCheck::Run(*database, {root}, result)) << c.what;
        ASSERT_EQ(result.present, 1) << c.what;
        EXPECT_TRUE(result.entries[0].withoutDisc) << c.what;
        // The outcome is split in two: keys of the films whose disc was written, and pairs of file
        // path and reason for those where it was not.
        QList<int64_t> recorded;
        QList<QPair<QString, QString>> failed;
        DiscCheck::RecordFoundDiscs(*database, result, recorded, failed);
        EXPECT_EQ(Sqlite(catalog, QStringLiteral("SELECT count(*) FROM FilmDisc")),
                  QStringList{c.writesFail ? "0" : "1"})
            << c.what;
        if (c.writesFail)
        {
            EXPECT_TRUE(recorded.isEmpty());
            ASSERT_EQ(failed.size(), 1);
            EXPECT_EQ(failed[0].first, file);
            EXPECT_TRUE(failed[0].second.contains(QStringLiteral("no room for the disc")));
        }
        else
        {
            EXPECT_EQ(recorded, QList<int64_t>{result.entries[0].key});
            EXPECT_TRUE(failed.isEmpty());
            // Met again, the film now has its disc: nothing more to write.
            ASSERT_TRUE(DiscCheck::Run(*database, {root}, result));
            // The result object is used a second time and must still count one film, so a run
            // starts its count afresh instead of adding to the last one.
            ASSERT_EQ(result.present, 1);
            EXPECT_FALSE(result.entries[0].withoutDisc);
        }
    }
}
