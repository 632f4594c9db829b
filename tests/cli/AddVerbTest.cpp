/*
 * Runs the tvk program's add verb as a separate process on folders and files of small sample
 * films, then checks its exit status, its output and the rows it stored. The rows and pictures are
 * read with the sqlite3 program, so the checks do not rest on the storage code under test. Status
 * 0 means nothing failed, 1 that a file or the whole run failed, and 2 wrong arguments. One case
 * calls FolderIntake::Run directly, on a catalogue opened read-only.
 */
#include "CatalogBuilder.h"
#include "StatusValues.h"
#include "TestSupport.h"

#include "intake/FolderIntake.h"
#include "platform/Jpeg.h"
#include "platform/PreviewGeometry.h"
#include "storage/Database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace
{

struct Outcome
{
    int status;
    QString out, err;
};

// Returns after the process has ended, so the catalogue can be queried straight away. A run of
// over 60 seconds fails the test.
Outcome Tvk(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(TVK_EXE), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

QString EmptyCatalog(const QString &name)
{
    return BuildCatalog(TestPath(name), std::vector<Film>{});
}

// Rows of a query run by the sqlite3 program, "|" between the values.
QStringList Sqlite(const QString &catalog, const QString &sql)
{
    // EXPECT is used because ASSERT cannot return from a function that gives a value. Dropping
    // empty parts removes the piece after the last newline, so no rows give an empty list.
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {catalog, sql});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

void Copy(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    // QFile::copy() does not overwrite, so the target must be new. A failed ASSERT leaves just
    // this function; the calling test goes on.
    ASSERT_TRUE(QFile::copy(from, to)) << qPrintable(to);
}

QString Fixture(const char *dir, const char *name)
{
    return QString::fromUtf8(dir) + u'/' + QString::fromUtf8(name);
}

// A disc as people have them: films in folders, a film on two discs, notes,
// a file that only looks like a film, a link leading nowhere and a link back
// to the folder above.
QString MakeDisc()
{
    const QString root = TestPath(QStringLiteral("disc"));
    Copy(Fixture(TVK_AVI_DIR, "mjpeg.avi"), root + QStringLiteral("/Film.Name_One (1999).avi"));
    Copy(Fixture(TVK_CONTAINER_DIR, "h264_aac.mkv"), root + QStringLiteral("/b/Series CD1.mkv"));
    Copy(Fixture(TVK_CONTAINER_DIR, "h264_aac.mkv"), root + QStringLiteral("/b/series.cd2.mkv"));
    Copy(Fixture(TVK_CONTAINER_DIR, "h264_aac.mp4"), root + QStringLiteral("/b/other_film.mp4"));
    QFile notes(root + QStringLiteral("/notes.txt"));
    EXPECT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a film\n");
    QFile zeros(root + QStringLiteral("/zeros.avi"));
    EXPECT_TRUE(zeros.open(QIODevice::WriteOnly));
    zeros.write(QByteArray(65536, '\0'));
    // The link names itself as its target, so opening it fails although its name ends like a
    // film's. The relative ".." below leads from b back to the disc's root.
    EXPECT_TRUE(QFile::link(QStringLiteral("loop.avi"), root + QStringLiteral("/loop.avi")));
    EXPECT_TRUE(QFile::link(QStringLiteral(".."), root + QStringLiteral("/b/up")));
    return root;
}

QImage Shot(const QString &catalog, const QString &film, int n)
{
    const QString out = TestPath(QStringLiteral("shot%1.jpg").arg(n));
    // Without this a picture from an earlier call could be read when the query matches no row. In
    // that case the image stays null and its size, 0 x 0, fails the caller's check.
    QFile::remove(out);
    Sqlite(catalog, QStringLiteral("SELECT writefile('%1', SnapShot%2) FROM Storage WHERE MovieName = '%3'")
                        .arg(out)
                        .arg(n)
                        .arg(film));
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    QImage image;
    EXPECT_TRUE(DecodeJpegBuffer(image, file.readAll()));
    return image;
}

} // namespace

TEST(AddVerb, TakesADiscInAndSkipsWhatIsStored)
{
    const QString disc = MakeDisc();
    const QString catalog = EmptyCatalog(QStringLiteral("films.mdb"));
    const Outcome first = Tvk({QStringLiteral("add"), QStringLiteral("--catalog"), catalog,
                               QStringLiteral("--parts"), disc});
    // The status is 1 although films were added, because zeros.avi and loop.avi failed.
    EXPECT_EQ(first.status, 1) << qPrintable(first.err);
    const QStringList lines = first.out.split(u'\n', Qt::SkipEmptyParts);
    // Three added, two failed and the closing summary; notes.txt is counted there but gets no line
    // of its own.
    EXPECT_EQ(lines.size(), 6) << qPrintable(first.out);
    EXPECT_TRUE(first.out.contains(QStringLiteral("added: %1/b/Series CD1.mkv + %1/b/series.cd2.mkv: \"Series\"").arg(disc)))
        << qPrintable(first.out);
    EXPECT_TRUE(first.out.contains(QStringLiteral("failed: %1/zeros.avi: ").arg(disc)));
    EXPECT_TRUE(first.out.contains(QStringLiteral("failed: %1/loop.avi: ").arg(disc)));
    EXPECT_FALSE(first.out.contains(QStringLiteral("notes.txt")));
    EXPECT_FALSE(first.out.contains(QStringLiteral("/up/"))) << "the link to the folder above was followed";
    EXPECT_EQ(lines.last(), QStringLiteral("3 films added, 0 skipped (already in the catalogue), "
                                           "2 failed, 1 other files left out"));

    // SQL counts characters from 1, so the path inside the disc starts at the root's length plus
    // 2: for "/t/disc", 7 characters, the slash is the 8th and the name starts at the 9th.
    const QStringList rows = Sqlite(
        catalog, QStringLiteral("SELECT MovieName, ifnull(Year, '-'), CDN, FileLen, TimeMS, Time, "
                                "Resolution, substr(FileName, %1), length(SnapShot1) > 0, "
                                "length(SnapShot2) > 0, length(SnapShot3) > 0 FROM Storage "
                                "WHERE FileName IS NOT NULL ORDER BY key")
                     .arg(disc.size() + 2));
    // Sizes are whole KiB, rounded down for each part before they are added: two parts of 1600
    // bytes would give 1 + 1 = 2, not the 3 of their sum.
    const qint64 mkv = QFileInfo(disc + QStringLiteral("/b/Series CD1.mkv")).size() / 1024;
    const qint64 mp4 = QFileInfo(disc + QStringLiteral("/b/other_film.mp4")).size() / 1024;
    const qint64 avi = QFileInfo(disc + QStringLiteral("/Film.Name_One (1999).avi")).size() / 1024;
    // Two parts make one row with CDN 2 and twice the 4 seconds of one file. Dots and underscores
    // in a name become spaces, and a year in brackets moves to its own column.
    const QStringList expected = {
        QStringLiteral("other film|-|1|%1|4|00:00:04|320 x 240|b/other_film.mp4|1|1|1").arg(mp4),
        QStringLiteral("Series|-|2|%1|8|00:00:08|320 x 240|b/Series CD1.mkv|1|1|1").arg(2 * mkv),
        QStringLiteral("Film Name One|1999|1|%1|2|00:00:02|320 x 240|Film.Name_One (1999).avi|1|1|1").arg(avi),
    };
    EXPECT_EQ(rows, expected);
    // The screenshots have the preview's size, as the editor stores them.
    const QImage shot = Shot(catalog, QStringLiteral("Series"), 2);
    EXPECT_EQ(shot.size(), QSize(kPreviewWidth, PreviewHeight(PreviewAspect(320, 240))));

    const Outcome second = Tvk({QStringLiteral("add"), QStringLiteral("--catalog"), catalog,
                                QStringLiteral("--parts"), disc});
    EXPECT_EQ(second.status, 1);
    // The colon keeps the summary out of the count, since there the same words follow a bracket.
    EXPECT_EQ(second.out.count(QStringLiteral(": already in the catalogue")), 3) << qPrintable(second.out);
    EXPECT_TRUE(second.out.endsWith(QStringLiteral("0 films added, 3 skipped (already in the catalogue), "
                                                   "2 failed, 1 other files left out\n")));
    EXPECT_EQ(Sqlite(catalog, QStringLiteral("SELECT count(*) FROM Storage WHERE FileName IS NOT NULL")),
              QStringList{QStringLiteral("3")});

    // Without --parts every file is a film; the parts are no longer the stored film.
    const Outcome single = Tvk({QStringLiteral("add"), QStringLiteral("--catalog"), catalog,
                                disc + QStringLiteral("/b")});
    EXPECT_EQ(single.status, 0) << qPrintable(single.out);
    // Only other_film.mp4 is known as a film by itself, so the two Series files are added singly.
    // The folder holds no other files, and the summary then ends without that count.
    EXPECT_TRUE(single.out.endsWith(QStringLiteral("2 films added, 1 skipped (already in the catalogue), 0 failed\n")))
        << qPrintable(single.out);
}

TEST(AddVerb, RealSizeScreenshotsWhenTheSettingSaysSo)
{
    QFile ini(TestPath(QStringLiteral("global.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[GLOBAL]\r\nSaveBigPix=1\r\nQJPG=50\r\n");
    // Closed before tvk starts, as the text may otherwise still sit in this process's buffer.
    ini.close();
    const QString film = TestPath(QStringLiteral("in/Wide.mkv"));
    Copy(Fixture(TVK_CONTAINER_DIR, "h264_aac.mkv"), film);
    const QString catalog = EmptyCatalog(QStringLiteral("big.mdb"));
    const Outcome r = Tvk({QStringLiteral("add"), QStringLiteral("--catalog"), catalog, film});
    EXPECT_EQ(r.status, 0) << qPrintable(r.out + r.err);
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(Shot(catalog, QStringLiteral("Wide"), n).size(), QSize(320, 240)) << n;
}

TEST(AddVerb, LockedOrReadOnlyCatalogueChangesNothing)
{
    const QString film = TestPath(QStringLiteral("in/One.avi"));
    Copy(Fixture(TVK_AVI_DIR, "mjpeg.avi"), film);
    const QString catalog = EmptyCatalog(QStringLiteral("locked.mdb"));
    {
        // The open database must outlive the run below to keep the catalogue locked; the end of
        // the block lets it go before the next opening.
        auto holder = OpenedDatabase(catalog, false);
        ASSERT_TRUE(holder);
        const Outcome r = Tvk({QStringLiteral("add"), QStringLiteral("--catalog"), catalog, film});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("nothing added"))) << qPrintable(r.err);
        EXPECT_TRUE(r.out.isEmpty());
    }
    auto readOnly = OpenedDatabase(catalog, true);
    ASSERT_TRUE(readOnly);
    FolderIntake::Summary summary;
    const Status status = FolderIntake::Run(*readOnly, {film}, {}, summary);
    EXPECT_EQ(status.message, 24);
    EXPECT_EQ(summary.added, 0);
    // The catalogue is let go before sqlite3 opens the same file.
    readOnly.reset();
    EXPECT_EQ(Sqlite(catalog, QStringLiteral("SELECT count(*) FROM Storage WHERE FileName IS NOT NULL")),
              QStringList{QStringLiteral("0")});
    // A catalogue with nothing to add is a usage error, told apart from a failed run by its
    // status.
    const Outcome usage = Tvk({QStringLiteral("add"), QStringLiteral("--catalog"), catalog});
    EXPECT_EQ(usage.status, 2);
}
