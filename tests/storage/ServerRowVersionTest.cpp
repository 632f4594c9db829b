/*
 * Checks that several programs can share one PostgreSQL catalogue without losing saves or missing
 * each other's changes. The fixture starts a server, creates the catalogue and opens two engines
 * on it, mine and theirs, which play two programs. The conflict tests read a row's version with
 * one engine, move it on with the other, and expect the outdated save to be refused. Others cover
 * snapshots, change notices and a server restart. Two tests start real saver processes and compare
 * the saves they print with the counter in Annotation and with the row version.
 */
#include "PgTestServer.h"
#include "StorageTestUtil.h"

#include "platform/Postgres.h"
#include "storage/FilmEngine.h"
#include "storage/ServerSchema.h"

#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QThread>

namespace
{

class ServerRowVersions : public ::testing::Test
{
protected:
    // The order matters: server, database, tables, then the two engines that need all of them. A
    // failed ASSERT here makes the framework skip the test body. Open reports failure without
    // stopping, so the tests check the engines themselves before using them.
    void SetUp() override
    {
        ASSERT_TRUE(server.Start())
            << "the test PostgreSQL server did not start: " << server.Why().toStdString();
        uri = server.CreateDatabase(QStringLiteral("shared"));
        ASSERT_FALSE(uri.isEmpty()) << server.Why().toStdString();
        std::unique_ptr<PgConnection> connection;
        ASSERT_TRUE(PgConnection::Open(uri, connection));
        ASSERT_TRUE(CreateServerCatalog(*connection));
        mine = Open();
        theirs = Open();
    }

    // Returns a value, so it can't use ASSERT, which needs a void function. After a failed open
    // the caller may therefore hold a null engine. The restart test also calls it to get a fresh
    // connection.
    std::unique_ptr<FilmEngine> Open()
    {
        std::unique_ptr<FilmEngine> engine;
        const Status status = OpenFilmEngine(uri, false, engine);
        EXPECT_TRUE(status) << status.error.toStdString();
        return engine;
    }

    // Annotation starts at "0" because the multi-process tests read it as a counter of saves.
    // Store puts the new row's key into film.key. The row begins at version 1, the base of every
    // version sum below.
    int64_t NewFilm(const QString &name)
    {
        Film film;
        film.MovieName = name;
        film.Annotation = QStringLiteral("0");
        EXPECT_TRUE(
            mine->Store(film, FilmColumns({FilmColumn::MovieName, FilmColumn::Annotation})));
        return film.key;
    }

    // Members are destroyed in reverse order, so both engines are gone before the server object
    // is.
    PgTestServer server;
    QString uri;
    std::unique_ptr<FilmEngine> mine;
    std::unique_ptr<FilmEngine> theirs;
};

// The source is compared as well as the code, so another failure that happens to carry the same
// number doesn't pass for a conflict.
bool IsConflict(const Status &status, int code)
{
    return !status && status.source == QLatin1String(kRowConflictSource) && status.code == code;
}

} // namespace

TEST_F(ServerRowVersions, SaveOfAFilmChangedOrRemovedElsewhereIsRefusedAndWritesNothing)
{
    ASSERT_TRUE(mine && theirs);
    const int64_t key = NewFilm(QStringLiteral("Solaris"));
    int64_t myVersion = 0;
    int64_t theirVersion = 0;
    ASSERT_TRUE(mine->ReadVersion(key, myVersion));
    ASSERT_TRUE(theirs->ReadVersion(key, theirVersion));
    EXPECT_EQ(myVersion, 1);

    Film film;
    film.key = key;
    film.MovieName = QStringLiteral("Their title");
    // A successful UpdateIf moves the caller's version on to that of the saved row, here from 1 to
    // 2, so the same caller can save again without reading it anew.
    ASSERT_TRUE(theirs->UpdateIf(film, FilmColumns({FilmColumn::MovieName}), theirVersion));
    EXPECT_EQ(theirVersion, 2);

    film.MovieName = QStringLiteral("My title");
    // Passed as a copy because UpdateIf writes to its argument on success. A refusal must leave it
    // at 1, and myVersion stays outdated for the removal tried next.
    int64_t stale = myVersion;
    EXPECT_TRUE(IsConflict(mine->UpdateIf(film, FilmColumns({FilmColumn::MovieName}), stale),
                           kFilmChangedElsewhere));
    EXPECT_EQ(stale, myVersion);
    EXPECT_TRUE(IsConflict(mine->RemoveIf(key, myVersion), kFilmChangedElsewhere));
    Film read;
    ASSERT_TRUE(mine->Read(key, read));
    EXPECT_EQ(read.MovieName, QStringLiteral("Their title"));

    // Overwriting is a save at the version now there.
    ASSERT_TRUE(mine->ReadVersion(key, myVersion));
    // The film still holds "My title" from the refused attempt. With the version read again as 2,
    // the same save goes through and yields 3.
    ASSERT_TRUE(mine->UpdateIf(film, FilmColumns({FilmColumn::MovieName}), myVersion));
    EXPECT_EQ(myVersion, 3);

    // Version 3 is current, so the removal succeeds. The save after it presents that same version
    // but finds no row, which must be told apart from a row that was changed.
    ASSERT_TRUE(theirs->RemoveIf(key, myVersion));
    EXPECT_TRUE(IsConflict(mine->UpdateIf(film, FilmColumns({FilmColumn::MovieName}), myVersion),
                           kFilmRemovedElsewhere));
    EXPECT_FALSE(mine->Read(key, read));
}

TEST_F(ServerRowVersions, TextsWithNulAreRefusedNamingTheColumn)
{
    ASSERT_TRUE(mine);
    const int64_t key = NewFilm(QStringLiteral("clean"));
    Film film;
    film.key = key;
    // PostgreSQL text values can't hold a NUL character. The text has three characters with the
    // NUL in the middle, so cutting it short at the NUL would store "a" without any error.
    film.Janr = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    const FilmColumnSet janr = FilmColumns({FilmColumn::Janr});
    int64_t version = 1;
    // All three ways of writing run while the list is built, before the first status is looked at.
    // The count of 1 and version 1 checked afterwards show that neither an insert nor an update
    // got through.
    for (const Status &status :
         {mine->Store(film, janr), mine->Update(film, janr), mine->UpdateIf(film, janr, version)})
    {
        EXPECT_FALSE(status);
        EXPECT_TRUE(status.error.contains(QLatin1String("Janr"))) << status.error.toStdString();
    }
    int64_t films = 0;
    ASSERT_TRUE(mine->Count(films));
    EXPECT_EQ(films, 1);
    ASSERT_TRUE(mine->ReadVersion(key, version));
    EXPECT_EQ(version, 1);
}

TEST_F(ServerRowVersions, PeopleFollowTheSameRule)
{
    ASSERT_TRUE(mine && theirs);
    int64_t key = 0;
    ASSERT_TRUE(mine->AddPerson(QStringLiteral("Тарковский"), key));
    int64_t myVersion = 0;
    int64_t theirVersion = 0;
    ASSERT_TRUE(mine->ReadPersonVersion(key, myVersion));
    ASSERT_TRUE(theirs->ReadPersonVersion(key, theirVersion));
    // The length is given explicitly because the first byte is zero and would otherwise end the
    // literal. Comparing whole Person values later checks that both bytes came back.
    Person theirEdit{key, QStringLiteral("Tarkovsky"), QStringLiteral("bio"),
                     QByteArray("\x00\x01", 2)};
    ASSERT_TRUE(theirs->UpdatePersonIf(theirEdit, theirVersion));
    EXPECT_EQ(theirVersion, myVersion + 1);
    Person myEdit{key, QStringLiteral("mine"), QString(), QByteArray()};
    int64_t stale = myVersion;
    EXPECT_TRUE(IsConflict(mine->UpdatePersonIf(myEdit, stale), kFilmChangedElsewhere));
    std::vector<Person> people;
    ASSERT_TRUE(mine->WalkPeople([&](const Person &p) { people.push_back(p); }, true));
    ASSERT_EQ(people.size(), 1u);
    EXPECT_EQ(people[0], theirEdit);
    Person missing = myEdit;
    // Only one person was added, so this key matches no row and gives the removed conflict,
    // whatever version is presented.
    missing.key = key + 10;
    EXPECT_TRUE(IsConflict(mine->UpdatePersonIf(missing, theirVersion), kFilmRemovedElsewhere));
}

TEST_F(ServerRowVersions, ASnapshotSeesOneMomentWhileOthersWrite)
{
    ASSERT_TRUE(mine && theirs);
    const int64_t first = NewFilm(QStringLiteral("first"));
    ASSERT_TRUE(mine->BeginSnapshot());
    // Both writes of the other engine finish after the snapshot began and before its first walk.
    // The walk must still show the removed film and not the added one.
    ASSERT_TRUE(theirs->Remove(first));
    Film added;
    added.MovieName = QStringLiteral("added");
    ASSERT_TRUE(theirs->Store(added, FilmColumns({FilmColumn::MovieName})));
    QStringList seen;
    ASSERT_TRUE(mine->Walk(FilmColumns({FilmColumn::MovieName}),
                           [&](const Film &film) { seen.append(film.MovieName); }));
    EXPECT_EQ(seen, QStringList{QStringLiteral("first")});
    // Nothing is written through a snapshot.
    EXPECT_FALSE(mine->Store(added, FilmColumns({FilmColumn::MovieName})));
    // The snapshot has to end before this engine sees the present state. The list is cleared as
    // well, since the walk appends to it.
    mine->EndSnapshot();
    seen.clear();
    ASSERT_TRUE(mine->Walk(FilmColumns({FilmColumn::MovieName}),
                           [&](const Film &film) { seen.append(film.MovieName); }));
    EXPECT_EQ(seen, QStringList{QStringLiteral("added")});
}

// 4 programs x 500 saves: each its own film and two films all of them share.
// Every acknowledged save is in the counter, every refused one was reported,
// and each row's version is one more than the saves it took.
TEST_F(ServerRowVersions, FourProgramsSavingAtOnceLoseNoUpdate)
{
    ASSERT_TRUE(mine);
    constexpr int kPrograms = 4;
    constexpr int kSaves = 500;
    const int64_t sharedA = NewFilm(QStringLiteral("shared A"));
    const int64_t sharedB = NewFilm(QStringLiteral("shared B"));
    std::vector<int64_t> own;
    QProcess programs[kPrograms];
    for (int p = 0; p < kPrograms; ++p)
    {
        own.push_back(NewFilm(QStringLiteral("own %1").arg(p)));
        // Each program gets its own film first and then the two shared ones, so conflicts can
        // arise only on the shared rows.
        const QString keys = QStringLiteral("%1,%2,%3").arg(own.back()).arg(sharedA).arg(sharedB);
        programs[p].start(QStringLiteral(TVK_SERVER_SAVER), {uri, keys, QString::number(kSaves)});
    }
    QMap<int64_t, int64_t> acknowledged;
    int64_t conflicts = 0;
    for (QProcess &program : programs)
    {
        ASSERT_TRUE(program.waitForFinished(240000));
        ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        int64_t saved = 0;
        int64_t refused = 0;
        int64_t attempts = 0;
        for (const QByteArray &line : program.readAllStandardOutput().split('\n'))
        {
            // A result line reads "saved", a key and a number of saves. The empty piece after the
            // last newline matches no branch and is skipped.
            const QList<QByteArray> words = line.split(' ');
            if (words.value(0) == "saved" && words.size() == 3)
            {
                // Summed over all programs, since a shared film is reported by more than one of
                // them.
                acknowledged[words[1].toLongLong()] += words[2].toLongLong();
                saved += words[2].toLongLong();
            }
            else if (words.value(0) == "conflicts")
                refused = words.value(1).toLongLong();
            else if (words.value(0) == "attempts")
                attempts = words.value(1).toLongLong();
        }
        EXPECT_EQ(saved, kSaves);
        // An attempt that was neither acknowledged nor refused would show up here as a difference.
        EXPECT_EQ(attempts, saved + refused);
        conflicts += refused;
    }
    int64_t total = 0;
    for (auto it = acknowledged.cbegin(); it != acknowledged.cend(); ++it)
    {
        SCOPED_TRACE(it.key());
        Film film;
        int64_t version = 0;
        ASSERT_TRUE(mine->Read(it.key(), film, FilmColumns({FilmColumn::Annotation})));
        ASSERT_TRUE(mine->ReadVersion(it.key(), version));
        EXPECT_EQ(film.Annotation.toLongLong(), it.value());
        // The insert gave version 1 and each save adds one, so a film with 700 acknowledged saves
        // must stand at 701 with its counter at 700.
        EXPECT_EQ(version, 1 + it.value());
        total += it.value();
    }
    EXPECT_EQ(total, kPrograms * kSaves);
    // Four own films and two shared ones make six, so each film must have been saved at least
    // once.
    EXPECT_EQ(acknowledged.size(), kPrograms + 2);
    // Recorded but not asserted, because how often the programs collide depends on timing.
    RecordProperty("conflicts", int(conflicts));
}

TEST_F(ServerRowVersions, AnotherProgramsChangesArriveWithinASecondAndOwnOnesDoNot)
{
    ASSERT_TRUE(mine && theirs);
    // Watching starts before the other engine writes, so all three of its changes fall within the
    // watch.
    ASSERT_TRUE(mine->WatchFilms());
    EXPECT_GE(mine->ChangeSocket(), 0);
    Film film;
    film.MovieName = QStringLiteral("theirs");
    ASSERT_TRUE(theirs->Store(film, FilmColumns({FilmColumn::MovieName})));
    film.MovieName = QStringLiteral("theirs, renamed");
    ASSERT_TRUE(theirs->Update(film, FilmColumns({FilmColumn::MovieName})));
    ASSERT_TRUE(theirs->Remove(film.key));
    // One of mine, which this program knows of already.
    Film own;
    own.MovieName = QStringLiteral("mine");
    ASSERT_TRUE(mine->Store(own, FilmColumns({FilmColumn::MovieName})));

    QList<FilmChange> all;
    QElapsedTimer clock;
    clock.start();
    while (all.size() < 3 && clock.elapsed() < 1000)
    {
        QList<FilmChange> changes;
        ASSERT_TRUE(mine->TakeFilmChanges(100, changes));
        all += changes;
    }
    EXPECT_LT(clock.elapsed(), 1000);
    // The order counts too: the three changes to one film must arrive separately and in the order
    // they were made.
    const QList<FilmChange> expected = {{FilmChange::Added, film.key},
                                        {FilmChange::Changed, film.key},
                                        {FilmChange::Removed, film.key}};
    EXPECT_EQ(all, expected);
    QList<FilmChange> more;
    // My own store came after their three changes, so a notice of it could arrive after the loop
    // had stopped at three. This further look would catch it.
    ASSERT_TRUE(mine->TakeFilmChanges(200, more));
    EXPECT_TRUE(more.isEmpty());
}

TEST_F(ServerRowVersions, ChangesStillArriveAfterTheServerWasRestarted)
{
    ASSERT_TRUE(mine && theirs);
    ASSERT_TRUE(mine->WatchFilms());
    ASSERT_TRUE(server.Stop(QStringLiteral("immediate"))) << server.Why().toStdString();
    ASSERT_TRUE(server.Start()) << server.Why().toStdString();
    // Watching goes on as a list would: a look that finds the connection gone
    // says so, a later one connects again and tells that changes may have
    // been missed meanwhile.
    QList<FilmChange> changes;
    int failures = 0;
    bool missed = false;
    for (int look = 0; look < 40 && !missed; ++look)
    {
        if (!mine->TakeFilmChanges(50, changes))
            ++failures;
        else
            missed = changes.contains(FilmChange{FilmChange::Missed, 0});
    }
    // Losing the connection must be reported at least once. Seeing only the missed notice would
    // mean the break had been passed over silently.
    EXPECT_GE(failures, 1);
    ASSERT_TRUE(missed);
    Film film;
    film.MovieName = QStringLiteral("after");
    Status stored = theirs->Store(film, FilmColumns({FilmColumn::MovieName}));
    if (!stored) // their connection was cut too: their next action reconnects
        stored = theirs->Store(film, FilmColumns({FilmColumn::MovieName}));
    ASSERT_TRUE(stored) << stored.error.toStdString();
    QList<FilmChange> all;
    QElapsedTimer clock;
    clock.start();
    while (all.isEmpty() && clock.elapsed() < 1000)
    {
        ASSERT_TRUE(mine->TakeFilmChanges(100, changes));
        all += changes;
    }
    // Exactly one notice is expected, so a first Store that failed on the cut connection must not
    // have left a film behind.
    EXPECT_EQ(all, (QList<FilmChange>{{FilmChange::Added, film.key}}));
}

// The server stopped at once while programs save, then started again: every
// save a program was told was done is there, and the programs go on.
TEST_F(ServerRowVersions, NoAcknowledgedSaveIsLostWhenTheServerStopsDuringSaves)
{
    ASSERT_TRUE(mine);
    constexpr int kPrograms = 2;
    constexpr int kSaves = 5000;
    std::vector<int64_t> own;
    QProcess programs[kPrograms];
    for (int p = 0; p < kPrograms; ++p)
    {
        own.push_back(NewFilm(QStringLiteral("own %1").arg(p)));
        programs[p].start(QStringLiteral(TVK_SERVER_SAVER),
                          {uri, QString::number(own.back()), QString::number(kSaves),
                           QStringLiteral("--reconnect")});
    }
    // Once both are saving, pull the server away under them.
    for (QProcess &program : programs)
    {
        QElapsedTimer clock;
        clock.start();
        // Stops waiting when a line is there, the program has ended or 30 seconds have passed. The
        // readLine that follows then tells success from the other two.
        while (!program.canReadLine() && clock.elapsed() < 30000 &&
               program.state() != QProcess::NotRunning)
            program.waitForReadyRead(50);
        ASSERT_EQ(program.readLine().trimmed(), QByteArray("ready"))
            << program.readAllStandardError().toStdString();
    }
    // An immediate stop ends PostgreSQL without a final checkpoint, so the next start has to
    // recover committed saves from its write-ahead log.
    ASSERT_TRUE(server.Stop(QStringLiteral("immediate"))) << server.Why().toStdString();
    QThread::msleep(300);
    ASSERT_TRUE(server.Start()) << server.Why().toStdString();
    mine.reset();
    for (int p = 0; p < kPrograms; ++p)
    {
        QProcess &program = programs[p];
        ASSERT_TRUE(program.waitForFinished(240000));
        ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        int64_t saved = 0;
        int64_t unsure = 0;
        for (const QByteArray &line : program.readAllStandardOutput().split('\n'))
        {
            const QList<QByteArray> words = line.split(' ');
            if (words.value(0) == "saved" && words.size() == 3)
                saved += words[2].toLongLong();
            else if (words.value(0) == "failed")
                unsure = words.value(1).toLongLong();
        }
        EXPECT_EQ(saved, kSaves);
        // Without a single failed save the stop fell outside the saving, and the checks below
        // would prove nothing about it.
        EXPECT_GT(unsure, 0) << "the server stop did not reach program " << p;
        std::unique_ptr<FilmEngine> reader = Open();
        ASSERT_TRUE(reader);
        Film film;
        int64_t version = 0;
        ASSERT_TRUE(reader->Read(own[size_t(p)], film, FilmColumns({FilmColumn::Annotation})));
        ASSERT_TRUE(reader->ReadVersion(own[size_t(p)], version));
        // A save cut off mid-way may or may not have been committed; none told done is missing.
        EXPECT_GE(film.Annotation.toLongLong(), saved);
        // With 5000 saves acknowledged and 2 failed, the counter may stand at 5000, 5001 or 5002.
        EXPECT_LE(film.Annotation.toLongLong(), saved + unsure);
        // Holds for the unsure saves too: the counter and the version must change together or not
        // at all.
        EXPECT_EQ(version, 1 + film.Annotation.toLongLong());
    }
}
