/*
 * Runs the tvk program as a child process and checks how its add, check and duplicates verbs
 * follow a film whose file moves between discs. Each test starts from a fresh template catalogue,
 * arranges files or database rows, runs verbs through Tvk, and compares exit status and printed
 * text or JSON with what the storage code reads back from the same catalogue. The first test is
 * one long story on two loop-mounted volumes, where every step builds on the state the step before
 * it left, so its steps cannot be reordered. The other tests work in plain folders and need no
 * mounts.
 */
#include "LoopVolume.h"
#include "StatusValues.h"
#include "TestSupport.h"

#include "platform/MovieHash.h"
#include "platform/Volumes.h"
#include "storage/CatalogSchema.h"
#include "storage/Database.h"
#include "storage/FilmDiscs.h"
#include "storage/FilmLocation.h"
#include "storage/FilmStore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include <iostream>

namespace
{

// The exit code and both output streams of one run. The text is decoded from UTF-8, so Cyrillic
// paths can be compared directly with a QString.
struct Outcome
{
    int status;
    QString out, err;
};

// Arguments go to the program as a list without a shell, so paths with spaces or Cyrillic letters
// need no quoting.
Outcome Tvk(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(TVK_EXE), args);
    // EXPECT rather than ASSERT, because a fatal gtest assertion cannot be used in a function that
    // returns a value. After a minute's wait the failure is recorded and the caller still gets an
    // Outcome.
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Reads one JSON object per line. A line that does not parse records a failure but still adds an
// empty object, so the list size stays the number of non-empty lines.
QList<QJsonObject> JsonLines(const QString &out)
{
    QList<QJsonObject> objects;
    // Output ending in a newline would otherwise give an empty last piece, which is not valid
    // JSON.
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts))
    {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        EXPECT_TRUE(document.isObject()) << line.toStdString();
        objects.append(document.object());
    }
    return objects;
}

// The target must not exist yet, since QFile::copy does not overwrite. The ASSERT leaves only this
// function; the calling test records the failure and runs on.
void Copy(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    ASSERT_TRUE(QFile::copy(from, to)) << to.toStdString();
}

// Works out the expected fingerprint from the file itself, so no hash is written into the tests.
// Copies with the same bytes give the same text whatever their names, which the relink and
// duplicate checks rely on.
QString Fingerprint(const QString &path)
{
    uint64_t hash = 0;
    EXPECT_TRUE(MovieHash(path, hash).IsOk());
    return MovieHashText(hash);
}

// The catalogue's films with a file (the template's blank record left out).
QList<FilmPlace> Films(const QString &catalog)
{
    // The catalogue is opened anew on each call, so the result shows what the last run of the
    // program left in it.
    auto database = OpenedDatabase(catalog, true);
    QList<FilmPlace> films;
    EXPECT_TRUE(ReadFilmPlaces(*database, films).IsOk());
    films.removeIf([](const FilmPlace &film) { return film.fileName.isEmpty(); });
    return films;
}

// Lists the mounted volumes afresh on each call, so mounting or unmounting a disc between two
// calls can change the answer while the catalogue stays untouched. A key that is not found fails
// the test and gives Unknown.
FileState StateOf(const QString &catalog, int64_t key)
{
    const QList<MountedVolume> volumes = MountedVolumes();
    for (const FilmPlace &film : Films(catalog))
        if (film.key == key)
            return LocateFilm(film, volumes).state;
    ADD_FAILURE() << "no film " << key;
    return FileState::Unknown;
}

// Fixed ids given to the two volumes when they are made. The checks compare them with the recorded
// uuid, which tells the discs apart wherever they are mounted.
const char *const kUuidA = "5e1f0a00-0000-4000-8000-00000000000a";
const char *const kUuidB = "5e1f0a00-0000-4000-8000-00000000000b";

// A film taken in from disc A, A taken out, the same file copied under another
// name to disc B, a file deleted from A, and a second copy taken in on purpose.
TEST(DiscVerbs, ADiscGoesOfflineItsFilmIsRelinkedFromACopyAndTheCopiesAreShown)
{
    LoopVolume a, b;
    QString why;
    // The chain stops at the first step that fails, and the test is then skipped, not failed,
    // because a machine may not allow loop mounts. Disc B is made here but not mounted: it has to
    // stay away until disc A has been taken out.
    if (!a.Make(TestPath(QStringLiteral("a.img")), QLatin1String(kUuidA), QStringLiteral("TVKA"),
                &why) ||
        !b.Make(TestPath(QStringLiteral("b.img")), QLatin1String(kUuidB), QStringLiteral("TVKB"),
                &why) ||
        !a.Mount(TestPath(QStringLiteral("mnt/a")), &why))
    {
        std::cout << "[ NOTE     ] ext4 loop mounts not available here: " << why.toStdString()
                  << std::endl;
        GTEST_SKIP() << why.toStdString();
    }
    // The catalogue lies outside both mount points, so it stays readable while a disc is out.
    const QString catalog = TestPath(QStringLiteral("tvk.mdb"));
    ASSERT_TRUE(WriteTemplate(kCatalogTemplate, catalog).IsOk());
    const QString one = a.Folder() + QStringLiteral("/films/Фильм один.avi");
    const QString other = a.Folder() + QStringLiteral("/films/Other.mkv");
    Copy(QStringLiteral(TVK_AVI_DIR "/mjpeg.avi"), one);
    Copy(QStringLiteral(TVK_CONTAINER_DIR "/h264_aac.mkv"), other);

    Outcome added = Tvk({QStringLiteral("add"), QStringLiteral("--catalog"), catalog, a.Folder()});
    ASSERT_EQ(added.status, 0) << added.err.toStdString();
    QList<FilmPlace> films = Films(catalog);
    ASSERT_EQ(films.size(), 2) << added.out.toStdString();
    // In name order: "Other.mkv" first.
    const int64_t otherKey = films[0].key, oneKey = films[1].key;
    // Puts the film followed through the test at index 0 for the checks below. The keys were taken
    // before the swap and stay right for the rest of the test.
    std::swap(films[0], films[1]);
    // The disc record is optional and must be tested before it is dereferenced; a film from an
    // older catalogue has none.
    ASSERT_TRUE(films[0].where);
    EXPECT_EQ(films[0].where->volume.uuid, QLatin1String(kUuidA));
    EXPECT_EQ(films[0].where->volume.label, QStringLiteral("TVKA"));
    EXPECT_EQ(films[0].where->mountPath, a.Folder());
    // The path is kept relative to the mount point, with its leading slash, so mountPath followed
    // by volumePath gives the full name. This is what lets the film be found when the disc is
    // mounted elsewhere.
    EXPECT_EQ(films[0].where->volumePath, QStringLiteral("/films/Фильм один.avi"));
    EXPECT_EQ(films[0].where->fingerprint, Fingerprint(one));
    EXPECT_EQ(StateOf(catalog, oneKey), FileState::Present);

    // Disc A out: its films are offline, not missing.
    ASSERT_TRUE(a.Unmount(&why)) << why.toStdString();
    // The recorded volume is not mounted, so nothing can be said about the file itself. The same
    // absent file counts as missing only once its disc is back.
    EXPECT_EQ(StateOf(catalog, oneKey), FileState::Offline);
    EXPECT_EQ(StateOf(catalog, otherKey), FileState::Offline);

    // The same file under another name on disc B: moved, then relinked.
    ASSERT_TRUE(b.Mount(TestPath(QStringLiteral("mnt/b")), &why)) << why.toStdString();
    const QString copy = b.Folder() + QStringLiteral("/renamed/copy.avi");
    // Name, folder and disc all differ from the stored film; only the bytes are the same, so the
    // match has to come from the content.
    Copy(QStringLiteral(TVK_AVI_DIR "/mjpeg.avi"), copy);
    Outcome checked = Tvk({QStringLiteral("check"), QStringLiteral("--catalog"), catalog,
                           QStringLiteral("--json"), b.Folder()});
    EXPECT_EQ(checked.status, 0) << checked.err.toStdString();
    QList<QJsonObject> lines = JsonLines(checked.out);
    // Only the moved film gives a line. The other film, recorded on the absent disc A, is not
    // reported when disc B is checked.
    ASSERT_EQ(lines.size(), 1) << checked.out.toStdString();
    EXPECT_EQ(lines[0].value("state").toString(), QStringLiteral("moved"));
    EXPECT_EQ(lines[0].value("film").toInteger(), oneKey);
    EXPECT_EQ(lines[0].value("path").toString(), copy);
    // `one` was built from the folder where disc A was first mounted, so it still equals the
    // recorded path although nothing is there now.
    EXPECT_EQ(lines[0].value("old").toString(), one);

    // The check only reported the move. The old path printed by this run shows that the catalogue
    // still held it, and that add is the verb that rewrites the record.
    added = Tvk({QStringLiteral("add"), QStringLiteral("--catalog"), catalog, b.Folder()});
    ASSERT_EQ(added.status, 0) << added.err.toStdString();
    EXPECT_TRUE(added.out.contains(QStringLiteral("relinked: %1 -> %2\n").arg(one, copy)))
        << added.out.toStdString();
    EXPECT_TRUE(added.out.contains(QStringLiteral("0 films added, 1 relinked,")));
    films = Films(catalog);
    ASSERT_EQ(films.size(), 2) << "relinked, not taken in twice";
    // Relinking changes the file name and disc of the existing record and keeps its key, so
    // whatever refers to the film by key still holds.
    EXPECT_EQ(films[1].key, oneKey);
    EXPECT_EQ(films[1].fileName, copy);
    EXPECT_EQ(films[1].where->volume.uuid, QLatin1String(kUuidB));
    EXPECT_EQ(films[1].where->volumePath, QStringLiteral("/renamed/copy.avi"));
    EXPECT_EQ(StateOf(catalog, oneKey), FileState::Present);

    // Disc A back at another place, a file deleted from it: missing.
    ASSERT_TRUE(a.Mount(TestPath(QStringLiteral("mnt/elsewhere")), &why)) << why.toStdString();
    const QString otherNow = a.Folder() + QStringLiteral("/films/Other.mkv");
    // The catalogue still names the first mount folder, but the disc is now at mnt/elsewhere. The
    // film is found through the volume's uuid and the path within the volume.
    EXPECT_EQ(StateOf(catalog, otherKey), FileState::Present) << "found without a search";
    ASSERT_TRUE(QFile::remove(otherNow));
    // With the disc mounted, the absent file now counts as missing and no longer as offline.
    EXPECT_EQ(StateOf(catalog, otherKey), FileState::Missing);
    checked = Tvk({QStringLiteral("check"), QStringLiteral("--catalog"), catalog, a.Folder()});
    EXPECT_EQ(checked.status, 0) << checked.err.toStdString();
    const QString oneOnA = a.Folder() + QStringLiteral("/films/Фильм один.avi");
    // The first film now belongs to its copy on disc B, so its original file on disc A matches no
    // record there and is listed as new. The deleted file is the one missing, which gives the
    // counts 0, 0, 1 and 1.
    EXPECT_EQ(checked.out,
              QStringLiteral("new: %1\nmissing: %2\n0 present, 0 moved, 1 new, 1 missing\n")
                  .arg(oneOnA, otherNow));

    // Nothing was stored by the check before, so the same two results come again in the same
    // order, this time as JSON.
    checked = Tvk({QStringLiteral("check"), QStringLiteral("--catalog"), catalog,
                   QStringLiteral("--json"), a.Folder()});
    lines = JsonLines(checked.out);
    ASSERT_EQ(lines.size(), 2) << checked.out.toStdString();
    EXPECT_EQ(lines[0].value("state").toString(), QStringLiteral("new"));
    // A new file belongs to no stored film, so its key is null. The old path is null for both
    // lines here, as neither file has moved.
    EXPECT_TRUE(lines[0].value("film").isNull());
    EXPECT_TRUE(lines[0].value("old").isNull());
    EXPECT_EQ(lines[1].value("state").toString(), QStringLiteral("missing"));
    EXPECT_EQ(lines[1].value("film").toInteger(), otherKey);
    // The path given for a missing file is built on the present mount folder, not on the one
    // recorded when the film was added.
    EXPECT_EQ(lines[1].value("path").toString(), otherNow);
    EXPECT_TRUE(lines[1].value("old").isNull());

    // A second copy taken in on purpose, its first one present: a duplicate.
    const QString again = b.Folder() + QStringLiteral("/again.avi");
    Copy(QStringLiteral(TVK_AVI_DIR "/mjpeg.avi"), again);
    // The file itself is named here instead of its folder. The stored film's own file is still
    // present, so there is nothing to relink and the equal bytes become a second film.
    added = Tvk({QStringLiteral("add"), QStringLiteral("--catalog"), catalog, again});
    ASSERT_EQ(added.status, 0) << added.err.toStdString();
    EXPECT_TRUE(added.out.contains(QStringLiteral("1 films added,"))) << added.out.toStdString();
    const Outcome duplicates = Tvk({QStringLiteral("duplicates"), QStringLiteral("--catalog"),
                                    catalog, QStringLiteral("--json")});
    EXPECT_EQ(duplicates.status, 0) << duplicates.err.toStdString();
    lines = JsonLines(duplicates.out);
    ASSERT_EQ(lines.size(), 1) << duplicates.out.toStdString();
    EXPECT_EQ(lines[0].value("kind").toString(), QStringLiteral("same-file"));
    const QJsonArray group = lines[0].value("films").toArray();
    ASSERT_EQ(group.size(), 2);
    EXPECT_EQ(group[0].toObject().value("key").toInteger(), oneKey);
    EXPECT_EQ(group[0].toObject().value("disc").toString(), QStringLiteral("TVKB"));
    EXPECT_EQ(group[0].toObject().value("path").toString(), copy);
    EXPECT_EQ(group[1].toObject().value("path").toString(), again);
    // The title comes from the file name, again.avi. The first film keeps the title it got from
    // its first file, though its file is now called copy.avi.
    EXPECT_EQ(group[1].toObject().value("title").toString(), QStringLiteral("again"));
    const Outcome text = Tvk({QStringLiteral("duplicates"), QStringLiteral("--catalog"), catalog});
    // Paths and integer keys are mixed, so the arguments are chained one at a time, each filling
    // the lowest numbered marker still left.
    EXPECT_EQ(text.out, QStringLiteral("same file: %1\n  %2\t\"Фильм один\"\tdisc TVKB\t%3\n"
                                       "  %4\t\"again\"\tdisc TVKB\t%5\n"
                                       "1 groups of the same file, 0 of the same title\n")
                            .arg(Fingerprint(copy))
                            .arg(oneKey)
                            .arg(copy)
                            .arg(group[1].toObject().value("key").toInteger())
                            .arg(again));
}

// A catalogue of the version before: `tvk add` upgrades it, and a film stored
// then gets its fingerprint and volume when its file is met again.
TEST(DiscVerbs, AnOldFilmGetsItsDiscWhenItsFileIsMetAgain)
{
    const QString catalog = TestPath(QStringLiteral("old.mdb"));
    ASSERT_TRUE(WriteTemplate(kCatalogTemplate, catalog).IsOk());
    const QString file = TestPath(QStringLiteral("films/old film.avi"));
    Copy(QStringLiteral(TVK_AVI_DIR "/mjpeg.avi"), file);
    // Adds the film with the current program first; the block below then turns the catalogue back
    // into one of the earlier schema.
    Outcome added = Tvk({QStringLiteral("add"), QStringLiteral("--catalog"), catalog, file});
    ASSERT_EQ(added.status, 0) << added.err.toStdString();
    {
        // The inner scope closes this connection before the program opens the same file.
        auto connection = OpenedConnection(catalog, false);
        ASSERT_TRUE(connection->Execute("DROP TABLE FilmDisc"));
        ASSERT_TRUE(connection->Execute("DROP TABLE Loans"));
        ASSERT_TRUE(connection->Execute("DROP TABLE Borrowers"));
        // The stored version has to go back together with the dropped tables, so that add finds a
        // catalogue to upgrade.
        ASSERT_TRUE(
            connection->Execute("UPDATE TvkMeta SET value = '2' WHERE name = 'SchemaVersion'"));
    }
    ASSERT_EQ(Films(catalog).size(), 1);
    // A catalogue without the disc table can still be read: its film is listed, only without a
    // disc record.
    EXPECT_FALSE(Films(catalog)[0].where);

    added = Tvk({QStringLiteral("add"), QStringLiteral("--catalog"), catalog,
                 QFileInfo(file).absolutePath()});
    ASSERT_EQ(added.status, 0) << added.err.toStdString();
    // The film counts as skipped because it is already stored, yet the same run fills in its disc
    // record, as the checks below show.
    EXPECT_TRUE(added.out.contains(QStringLiteral("0 films added, 1 skipped")))
        << added.out.toStdString();
    const QList<FilmPlace> films = Films(catalog);
    ASSERT_EQ(films.size(), 1);
    ASSERT_TRUE(films[0].where) << "recorded when met again";
    EXPECT_EQ(films[0].where->fingerprint, Fingerprint(file));
    EXPECT_EQ(RecordedPath(films[0]), file);
    auto connection = OpenedConnection(catalog, true);
    // Compared with the constant as text, the way the table holds it, so the check stays right
    // when the schema version grows.
    EXPECT_EQ(QueriedValue(*connection, "SELECT value FROM TvkMeta WHERE name = 'SchemaVersion'"),
              QVariant(QString::number(kSchemaVersion)));
}

// Two copies of a moved film in one run: the first relinks it, the second is
// then a film of its own, read whole with its screenshots.
TEST(DiscVerbs, ASecondCopyInTheSameRunIsTakenInWhole)
{
    const QString catalog = TestPath(QStringLiteral("copies.mdb"));
    ASSERT_TRUE(WriteTemplate(kCatalogTemplate, catalog).IsOk());
    const QString folder = TestPath(QStringLiteral("copies"));
    Copy(QStringLiteral(TVK_AVI_DIR "/mjpeg.avi"), folder + QStringLiteral("/a.avi"));
    Copy(QStringLiteral(TVK_AVI_DIR "/mjpeg.avi"), folder + QStringLiteral("/b.avi"));
    {
        // The scope ends before the program runs, so the handle is closed by then.
        auto database = OpenedDatabase(catalog, false);
        Film film;
        film.MovieName = QStringLiteral("Stored");
        film.FileName = QStringLiteral("/media/out/stored.avi");
        FilmDisc disc;
        // Taking the fingerprint from a.avi makes the stored film match both copies, while its
        // recorded path and volume lead elsewhere.
        disc.fingerprint = Fingerprint(folder + QStringLiteral("/a.avi"));
        disc.volume.uuid = QStringLiteral("0d15c000-0000-4000-8000-0000000000dd");
        disc.mountPath = QStringLiteral("/media/out");
        disc.volumePath = QStringLiteral("/stored.avi");
        // Only the title and file name are stored. Running time or screenshots found on a film
        // later must therefore come from reading a file.
        ASSERT_TRUE(StoreFilmWithDisc(*database, film,
                                      FilmColumns({FilmColumn::MovieName, FilmColumn::FileName}),
                                      {}, disc)
                        .IsOk());
    }
    const Outcome added =
        Tvk({QStringLiteral("add"), QStringLiteral("--catalog"), catalog, folder});
    ASSERT_EQ(added.status, 0) << added.err.toStdString();
    // a.avi is met first and takes over the stored film. From then on that film has its file, so
    // b.avi cannot relink it again.
    EXPECT_TRUE(added.out.contains(
        QStringLiteral("relinked: /media/out/stored.avi -> %1/a.avi\n").arg(folder)))
        << added.out.toStdString();
    EXPECT_TRUE(added.out.contains(QStringLiteral("added: %1/b.avi: \"b\"\n").arg(folder)));
    EXPECT_TRUE(added.out.contains(QStringLiteral("1 films added, 1 relinked,")));
    auto database = OpenedDatabase(catalog, true);
    QList<FilmPlace> films;
    // Read without the filter of Films, so the blank record counts too and the copy stands at
    // index 2.
    ASSERT_TRUE(ReadFilmPlaces(*database, films).IsOk());
    ASSERT_EQ(films.size(), 3); // the blank record, the relinked film, the copy
    Film copy;
    ASSERT_TRUE(ReadFilm(*database, films[2].key, copy).IsOk());
    EXPECT_EQ(copy.FileName, folder + QStringLiteral("/b.avi"));
    EXPECT_FALSE(copy.shots[0].isEmpty()) << "read whole, screenshots and all";
    EXPECT_FALSE(copy.Time.isEmpty());
}

TEST(DiscVerbs, FailuresAndBadUsage)
{
    const QString catalog = TestPath(QStringLiteral("tvk.mdb"));
    ASSERT_TRUE(WriteTemplate(kCatalogTemplate, catalog).IsOk());
    // One command line with the exit status and a piece of the error text expected from it. Status
    // 2 means the arguments are wrong; status 1 means they are well formed but the work cannot be
    // done.
    struct Case
    {
        const char *name;
        QStringList args;
        int status;
        const char *err;
    };
    // Nothing is created under this name, so it serves both as an absent folder and as an absent
    // catalogue.
    const QString none = TestPath(QStringLiteral("none"));
    const Case cases[] = {
        {"check without a path",
         {QStringLiteral("check"), QStringLiteral("--catalog"), catalog},
         2,
         "name at least one disc or folder"},
        {"check with an unknown option",
         {QStringLiteral("check"), QStringLiteral("--catalog"), catalog, QStringLiteral("--x"),
          TestHome()},
         2,
         "unexpected argument \"--x\""},
        {"check of a path that is not there",
         {QStringLiteral("check"), QStringLiteral("--catalog"), catalog, none},
         1,
         "no such file or folder"},
        {"check of a catalogue that is not there",
         {QStringLiteral("check"), QStringLiteral("--catalog"), none, TestHome()},
         1,
         "no such catalogue file"},
        {"duplicates with a path",
         {QStringLiteral("duplicates"), TestHome()},
         2,
         "unexpected argument"},
        {"duplicates of a catalogue that is not there",
         {QStringLiteral("duplicates"), QStringLiteral("--catalog"), none},
         1,
         "no such catalogue file"},
    };
    for (const Case &c : cases)
    {
        // Adds the case name to a failure message, since the cases share the same assertions.
        SCOPED_TRACE(c.name);
        const Outcome outcome = Tvk(c.args);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_TRUE(outcome.err.contains(QLatin1String(c.err))) << outcome.err.toStdString();
    }
    // An empty catalogue has no duplicates, and says so.
    const Outcome empty = Tvk({QStringLiteral("duplicates"), QStringLiteral("--catalog"), catalog});
    // Finding nothing is a success, so the status is 0.
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, QStringLiteral("0 groups of the same file, 0 of the same title\n"));
}

} // namespace
