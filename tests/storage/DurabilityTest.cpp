/*
 * Kills a saving process again and again and checks that the catalogue keeps what the process had
 * reported. The child writes a line to its output for each save, the test collects the numbers
 * from those lines, and after the kill it opens the file, runs the integrity check and compares
 * the films. All rounds share one file, so it passes through twenty kills.
 */
#include "StorageTestUtil.h"
#include "StatusValues.h"

#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

namespace
{

struct Film
{
    QString label;
    qint64 fileLen = 0;
    int pictureSize = 0;
};

// Rows are keyed by their first field, the title. Just the size of the picture is taken, as its
// bytes are not compared.
QHash<QString, Film> ReadFilms(RecordCursor &rs)
{
    QHash<QString, Film> films;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
        films.insert(rs.Field(0).toString(),
                     {rs.Field(1).toString(), rs.Field(12).toLongLong(), int(rs.FieldSize(19))});
    return films;
}

// A child saving films is killed with SIGKILL at random moments. Every save it
// reported (after Update returned) must be in the file, and the file sound.
TEST(Durability, SavesSurviveAKilledProcess)
{
    const QString path = MakeCatalog(QStringLiteral("durable.mdb"), {});
    QRandomGenerator random(20261222);
    QList<long> saved, labelled;
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE(round);
        QProcess child;
        // Each round passes its own start number, 0, 100000, 200000 and so on, to keep the films
        // of different rounds apart.
        child.start(QStringLiteral(TVK_STORAGE_SAVER), {path, QString::number(round * 100000L)});
        ASSERT_TRUE(child.waitForStarted());
        // Wait for the first save, then a random moment of the loop.
        QElapsedTimer clock;
        clock.start();
        while (!child.canReadLine() && clock.elapsed() < 10000)
            child.waitForReadyRead(50);
        ASSERT_TRUE(child.canReadLine()) << child.readAllStandardError().toStdString();
        QThread::usleep(random.bounded(2000, 60000));
        child.kill();
        ASSERT_TRUE(child.waitForFinished());
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        for (const QByteArray &line : child.readAllStandardOutput().split('\n'))
        {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() == 2 && words[0] == "N")
                saved.append(words[1].toLong());
            if (words.size() == 2 && words[0] == "L")
                labelled.append(words[1].toLong());
        }

        QString error;
        auto db = OpenedDatabase(path, false, error); // also clears the stale lock
        ASSERT_TRUE(db) << error.toStdString();
        QString report;
        EXPECT_TRUE(db->IntegrityCheck(&report)) << report.toStdString();
        auto rs = OpenedRecordset(*db, QStringLiteral("Storage"), error);
        ASSERT_TRUE(rs) << error.toStdString();
        const QHash<QString, Film> films = ReadFilms(*rs);
        // The list grows over the rounds, so a film saved in the first round is looked for again
        // after each later kill.
        for (long n : saved)
        {
            const auto found = films.find(QStringLiteral("film %1").arg(n));
            ASSERT_NE(found, films.end()) << "film " << n;
            EXPECT_EQ(found->fileLen, n);
            // The picture size follows from the number, between 3000 and 27000 bytes: film 5 has
            // 3000+5*4000 = 23000.
            EXPECT_EQ(found->pictureSize, int(3000 + n % 7 * 4000));
        }
        // A film that is missing gives an empty label here, which fails the comparison too.
        for (long n : labelled)
            EXPECT_EQ(films.value(QStringLiteral("film %1").arg(n)).label,
                      QStringLiteral("L %1").arg(n));
    }
    EXPECT_GE(saved.size(), 20);
    RecordProperty("saved", int(saved.size()));
    RecordProperty("edited", int(labelled.size()));
}

} // namespace
