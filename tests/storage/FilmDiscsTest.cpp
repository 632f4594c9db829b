/*
 * Checks the record of which disc a film's file lies on: its table in the schema, storing and
 * relinking it, finding films by fingerprint, telling where a file is now, and grouping
 * duplicates. FilmPlace carries the data between these parts: the catalogue queries fill it, and
 * PlaceFilm, LocateFilm and FindDuplicates work on it without a database. Films without a disc
 * entry take part throughout, since older catalogues have no such table. The location tests use
 * real folders and a mount table of their own, so nothing has to be mounted.
 */
#include "StorageTestUtil.h"

#include "platform/Sqlite.h"
#include "storage/CatalogFiles.h"
#include "storage/CatalogSchema.h"
#include "storage/Duplicates.h"
#include "storage/FilmDiscs.h"
#include "storage/FilmLocation.h"
#include "storage/SchemaCheck.h"

#include <QDir>
#include <gtest/gtest.h>

namespace
{

// A catalogue as version 2 wrote it: no FilmDisc table nor the later loans; films "A" and "B".
QString MakeVersion2Catalog(const QString &name)
{
    // The file is made as today and then cut back. SQLite drops the indexes of a table together
    // with it, so the upgrade has to create those again as well.
    const QString path = MakeCatalog(name, {QStringLiteral("A"), QStringLiteral("B")});
    auto connection = OpenedConnection(path, false);
    EXPECT_TRUE(connection->Execute("DROP TABLE FilmDisc"));
    EXPECT_TRUE(connection->Execute("DROP TABLE Loans"));
    EXPECT_TRUE(connection->Execute("DROP TABLE Borrowers"));
    EXPECT_TRUE(connection->Execute("UPDATE TvkMeta SET value = '2' WHERE name = 'SchemaVersion'"));
    return path;
}

// Also reads numbers that are stored as text, such as the schema version, because the value is
// converted here.
qint64 Count(const QString &path, const QByteArray &sql)
{
    auto connection = OpenedConnection(path, true);
    return QueriedValue(*connection, sql).toLongLong();
}

TEST(FilmDiscSchema, AVersion2CatalogueGetsTheTableInPlaceAndReadOnlyOneIsReadAsItIs)
{
    // The disc table is missing from version 2, so an upgrade that adds it needs at least version
    // 3.
    ASSERT_GE(kSchemaVersion, 3);
    const QString path = MakeVersion2Catalog(QStringLiteral("v2.mdb"));
    const QByteArray before = FileBytes(path);
    {
        // The read-only pass must come first, as an open for writing would upgrade the file. The
        // block closes the catalogue before its bytes are compared.
        TestCatalogState state;
        ASSERT_TRUE(OpenCatalogFile(state, path, true).IsOk());
        QList<FilmPlace> films;
        ASSERT_TRUE(ReadFilmPlaces(*state.m_dbCatalog, films).IsOk());
        ASSERT_EQ(films.size(), 3); // the blank record and A, B
        EXPECT_EQ(films[1].title, QStringLiteral("A"));
        // Without the table a film still has its title and simply no disc.
        EXPECT_FALSE(films[1].where);
        QList<FilmPlace> none;
        // A search by fingerprint in such a file succeeds with an empty list; the missing table
        // must not surface as an error.
        EXPECT_TRUE(
            FilmsWithFingerprint(*state.m_dbCatalog, QStringLiteral("0123456789abcdef"), none)
                .IsOk());
        EXPECT_TRUE(none.isEmpty());
    }
    EXPECT_EQ(FileBytes(path), before) << "read-only: left as it is";

    {
        TestCatalogState state;
        ASSERT_TRUE(OpenCatalogFile(state, path, false).IsOk());
        EXPECT_EQ(state.m_rsCatalog->RecordCount(), 3);
    }
    EXPECT_EQ(Count(path, "SELECT value FROM TvkMeta WHERE name = 'SchemaVersion'"), kSchemaVersion);
    EXPECT_EQ(Count(path, "SELECT count(*) FROM sqlite_master WHERE name = 'FilmDisc'"), 1);
    EXPECT_EQ(Count(path, "SELECT count(*) FROM sqlite_master WHERE name = 'FilmDiscPrint'"), 1);
    EXPECT_EQ(Count(path, "SELECT count(*) FROM Storage"), 3);
    EXPECT_TRUE(CheckCatalogCopy(path).IsOk()) << "an upgraded file is a catalogue as any other";

    // The verbs open without a cursor and upgrade the same way.
    const QString second = MakeVersion2Catalog(QStringLiteral("v2b.mdb"));
    auto database = OpenedDatabase(second, false);
    ASSERT_TRUE(UpgradeCatalogFile(*database).IsOk());
    // The database is closed here, so the counts below read the finished file through a connection
    // of their own.
    database.reset();
    EXPECT_EQ(Count(second, "SELECT value FROM TvkMeta WHERE name = 'SchemaVersion'"),
              kSchemaVersion);
    EXPECT_EQ(Count(second, "SELECT count(*) FROM sqlite_master WHERE name = 'FilmDisc'"), 1);
}

TEST(FilmDiscSchema, ATriggerOrAnotherTableBesideItIsStillRefused)
{
    struct Case
    {
        const char *name;
        const char *sql;
    };
    // Accepting the new table must not loosen the schema check. The trigger would empty Storage on
    // the first disc row, the index runs an expression, and FilmDisk differs from the known name
    // by a single letter.
    const Case cases[] = {
        {"a trigger on FilmDisc",
         "CREATE TRIGGER t AFTER INSERT ON FilmDisc BEGIN DELETE FROM Storage; END"},
        {"an index on an expression of FilmDisc",
         "CREATE INDEX e ON FilmDisc (lower(VolumeLabel))"},
        {"a table of some other program", "CREATE TABLE FilmDisk (x)"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString path = MakeCatalog(QStringLiteral("foreign.mdb"), {});
        {
            auto connection = OpenedConnection(path, false);
            ASSERT_TRUE(connection->Execute(c.sql));
        }
        TestCatalogState state;
        // Opening a catalogue and checking a copy must agree on what they refuse.
        EXPECT_FALSE(OpenCatalogFile(state, path, false).IsOk());
        EXPECT_FALSE(CheckCatalogCopy(path).IsOk());
        // The next case makes a file of the same name and must start without the foreign object of
        // this one.
        QFile::remove(path);
    }
}

// The label and the mount folder are derived from the uuid, "u1" giving "LABEL-u1" and
// "/media/u1". The key stays unset; it comes from StoreFilmWithDisc or from the test.
FilmDisc DiscOn(const QString &uuid, const QString &inVolume, const QString &fingerprint)
{
    FilmDisc disc;
    disc.fingerprint = fingerprint;
    disc.fileSize = 1000;
    disc.volume.uuid = uuid;
    disc.volume.label = QStringLiteral("LABEL-") + uuid;
    disc.mountPath = QStringLiteral("/media/") + uuid;
    disc.volumePath = inVolume;
    return disc;
}

TEST(FilmDiscs, StoredRelinkedAndFoundByFingerprint)
{
    const QString path = MakeCatalog(QStringLiteral("discs.mdb"), {});
    auto database = OpenedDatabase(path, false);
    Film film;
    film.MovieName = QStringLiteral("Solaris");
    film.FileName = QStringLiteral("/media/u1/films/solaris.avi");
    FilmDisc disc = DiscOn(QStringLiteral("u1"), QStringLiteral("/films/solaris.avi"),
                           QStringLiteral("00000000000000aa"));
    ASSERT_TRUE(StoreFilmWithDisc(*database, film,
                                  FilmColumns({FilmColumn::MovieName, FilmColumn::FileName}), {},
                                  disc)
                    .IsOk());
    // The film gets its key while it is stored, and the same key is put into the disc, which ties
    // the two rows together.
    EXPECT_EQ(disc.key, film.key);
    EXPECT_GT(film.key, 0);

    QList<FilmPlace> same;
    ASSERT_TRUE(FilmsWithFingerprint(*database, disc.fingerprint, same).IsOk());
    ASSERT_EQ(same.size(), 1);
    EXPECT_EQ(same[0].key, film.key);
    EXPECT_EQ(same[0].title, QStringLiteral("Solaris"));
    ASSERT_TRUE(same[0].where);
    // The whole disc is compared, so a field that is not written or not read back shows up here.
    EXPECT_EQ(*same[0].where, disc);

    // Relinked: both the path and the disc change, in one go.
    FilmDisc moved = DiscOn(QStringLiteral("u2"), QStringLiteral("/other.avi"), disc.fingerprint);
    // RelinkFilm is given no film, so the key in the disc decides which one is changed.
    moved.key = film.key;
    // This makes 10+300+4 = 314 characters, more than the 255 the column takes. Cutting off the
    // end would lose "x.avi", so the cut has to fall further forward.
    const QString longName = QStringLiteral("/media/u2/") + QString(300, u'x') + ".avi";
    ASSERT_TRUE(RelinkFilm(*database, longName, moved).IsOk());
    Film read;
    ASSERT_TRUE(ReadFilm(*database, film.key, read).IsOk());
    EXPECT_EQ(read.FileName.size(), 255) << "cut as the column takes it";
    EXPECT_TRUE(read.FileName.endsWith(QStringLiteral("x.avi"))) << "keeping the file's name";
    ASSERT_TRUE(FilmsWithFingerprint(*database, disc.fingerprint, same).IsOk());
    // The fingerprint is unchanged, so a relink that added a row instead of replacing the old one
    // would give two matches.
    ASSERT_EQ(same.size(), 1);
    EXPECT_EQ(*same[0].where, moved);

    // A relink of a film that is not there changes nothing.
    FilmDisc ghost = moved;
    // No film has this key. The relink must fail as a whole, so the count below makes sure no disc
    // row was left behind for it.
    ghost.key = 999;
    EXPECT_FALSE(RelinkFilm(*database, QStringLiteral("/x.avi"), ghost).IsOk());
    EXPECT_EQ(Count(path, "SELECT count(*) FROM FilmDisc WHERE key = 999"), 0);
    database.reset();

    // Read-only: refused, nothing written.
    const QByteArray before = FileBytes(path);
    auto readOnly = OpenedDatabase(path, true);
    EXPECT_FALSE(WriteFilmDisc(*readOnly, moved).IsOk());
    EXPECT_FALSE(RelinkFilm(*readOnly, QStringLiteral("/y.avi"), moved).IsOk());
    readOnly.reset();
    EXPECT_EQ(FileBytes(path), before);
}

TEST(FilmDiscs, ADeletedFilmTakesItsDiscRowAndAnOrphanRowIsNeverMatched)
{
    const QString path = MakeCatalog(QStringLiteral("gone.mdb"), {});
    const QString print = QStringLiteral("00000000000000bb");
    int64_t key = 0;
    {
        auto database = OpenedDatabase(path, false);
        Film film;
        film.MovieName = QStringLiteral("Stalker");
        FilmDisc disc = DiscOn(QStringLiteral("u1"), QStringLiteral("/stalker.avi"), print);
        ASSERT_TRUE(
            StoreFilmWithDisc(*database, film, FilmColumns({FilmColumn::MovieName}), {}, disc)
                .IsOk());
        // Kept beyond this block, because the film is looked up again by its key after the file
        // has been reopened.
        key = film.key;
        // An older catalogue's leftover: a row whose film is long gone.
        FilmDisc orphan = disc;
        orphan.key = key + 100;
        // WriteFilmDisc accepts a key that has no film, so the search itself has to leave such
        // rows out.
        ASSERT_TRUE(WriteFilmDisc(*database, orphan).IsOk());
        QList<FilmPlace> same;
        ASSERT_TRUE(FilmsWithFingerprint(*database, print, same).IsOk());
        // Two rows now carry this fingerprint, and one of them belongs to a film.
        ASSERT_EQ(same.size(), 1) << "the orphan row is not a film";
        EXPECT_EQ(same[0].key, key);
    }
    {
        TestCatalogState state;
        ASSERT_TRUE(OpenCatalogFile(state, path, false).IsOk());
        RecordCursor &films = *state.m_rsCatalog;
        // The cursor is walked to the film's key, as Delete works on the current record. The check
        // after the loop stops the test if the end was reached, before a wrong record is deleted.
        films.MoveFirst();
        while (!films.IsEOF() && films.Key() != key)
            films.MoveNext();
        ASSERT_EQ(films.Key(), key);
        // Nothing here touches the disc row: deleting the film through the cursor has to be enough
        // to remove it.
        ASSERT_TRUE(films.Delete().IsOk());
        QList<FilmPlace> same;
        ASSERT_TRUE(FilmsWithFingerprint(*state.m_dbCatalog, print, same).IsOk());
        EXPECT_TRUE(same.isEmpty());
    }
    // Both tables are counted directly, since the search above would hide a leftover disc row just
    // as it hides the orphan.
    EXPECT_EQ(Count(path, "SELECT count(*) FROM FilmDisc WHERE key = " + QByteArray::number(key)),
              0);
    EXPECT_EQ(Count(path, "SELECT count(*) FROM Storage WHERE key = " + QByteArray::number(key)),
              0);
}

// Real folders stand for the volumes; the mount table is given.
class FilmStateTest : public testing::Test
{
protected:
    // The files are created empty, because the tests ask whether they exist and not what they
    // hold. No folder is made for u2, and "plain" is left out of the mount table for the old films
    // that have a bare path.
    void SetUp() override
    {
        for (const char *folder : {"u1/films", "u3", "share/films", "plain"})
            QDir().mkpath(TestPath(QStringLiteral("vol/") + QLatin1String(folder)));
        for (const char *file : {"u1/films/here.avi", "share/films/here.avi", "plain/old.avi"})
        {
            QFile f(TestPath(QStringLiteral("vol/") + QLatin1String(file)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // u1 mounted at its own place, u3 somewhere else than recorded, u2 not at all.
        volumes = {
            {TestPath(QStringLiteral("vol/u1")),
             QStringLiteral("/dev/loop1"),
             "ext4",
             {QStringLiteral("u1"), QStringLiteral("LABEL-u1"), QString()}},
            // The same file system mounted again below (a btrfs subvolume, a bind mount).
            {TestPath(QStringLiteral("vol/u1/films")), QStringLiteral("/dev/loop1"), "btrfs",
             {QStringLiteral("u1"), QStringLiteral("LABEL-u1"), QString()}},
            {TestPath(QStringLiteral("vol/u3")),
             QStringLiteral("/dev/loop3"),
             "ext4",
             {QStringLiteral("u3"), QString(), QString()}},
            {TestPath(QStringLiteral("vol/share")), QString(), "cifs", {}},
        };
    }
    // Makes a film with a disc entry. Without a mount argument the recorded place is the test
    // folder named after the uuid. An empty uuid clears the volume's identity, as for a network
    // share, and then the mount path is all that identifies it, so it has to be given.
    FilmPlace Film(const char *uuid, const char *inVolume, const QString &mount = QString())
    {
        FilmPlace film;
        film.where = DiscOn(QLatin1String(uuid), QLatin1String(inVolume), QString());
        if (!QByteArray(uuid).isEmpty())
            film.where->mountPath = mount.isEmpty()
                                        ? TestPath(QStringLiteral("vol/") + QLatin1String(uuid))
                                        : mount;
        else
        {
            film.where->volume = {};
            film.where->mountPath = mount;
        }
        return film;
    }
    // The mount table handed to PlaceFilm and LocateFilm in place of the system's own.
    QList<MountedVolume> volumes;
};

TEST_F(FilmStateTest, PresentOfflineOrMissingFromTheMountTableAndOneStat)
{
    struct Case
    {
        const char *name;
        FilmPlace film;
        FileState placed; // from the mount table alone
        FileState state;
        QString path;
    };
    // The old films have a file name and no disc entry, as in a catalogue from before the disc
    // table.
    FilmPlace oldHere;
    oldHere.fileName = TestPath(QStringLiteral("vol/plain/old.avi"));
    FilmPlace oldGone;
    oldGone.fileName = TestPath(QStringLiteral("vol/plain/gone.avi"));
    FilmPlace oldDiscOut;
    // Its folder does not exist here, so the film is Offline, whereas gone.avi is Missing because
    // its folder is there. The path comes back with forward slashes.
    oldDiscOut.fileName = QStringLiteral("D:\\Films\\old.avi");
    FilmPlace none;
    // Unknown in the first state column means that the mount table does not settle the matter and
    // the file has to be looked for. Offline is already final there, as a volume that is not
    // mounted needs no look at the disc.
    const Case cases[] = {
        {"volume mounted, file there", Film("u1", "/films/here.avi"), FileState::Unknown,
         FileState::Present, TestPath(QStringLiteral("vol/u1/films/here.avi"))},
        {"volume mounted, file gone", Film("u1", "/films/gone.avi"), FileState::Unknown,
         FileState::Missing, TestPath(QStringLiteral("vol/u1/films/gone.avi"))},
        {"volume not mounted", Film("u2", "/films/here.avi"), FileState::Offline,
         FileState::Offline, TestPath(QStringLiteral("vol/u2/films/here.avi"))},
        {"volume mounted elsewhere: looked for there", Film("u3", "/a.avi"), FileState::Unknown,
         FileState::Missing, TestPath(QStringLiteral("vol/u3/a.avi"))},
        {"a share without an identity, at its place",
         Film("", "/films/here.avi", TestPath(QStringLiteral("vol/share"))), FileState::Unknown,
         FileState::Present, TestPath(QStringLiteral("vol/share/films/here.avi"))},
        {"a share without an identity, not mounted", Film("", "/films/here.avi", "/mnt/nas"),
         FileState::Offline, FileState::Offline, QStringLiteral("/mnt/nas/films/here.avi")},
        {"an old film whose file is there", oldHere, FileState::Unknown, FileState::Present,
         oldHere.fileName},
        {"an old film gone from a folder that is there", oldGone, FileState::Unknown,
         FileState::Missing, oldGone.fileName},
        {"an old film of a Windows disc", oldDiscOut, FileState::Unknown, FileState::Offline,
         QStringLiteral("D:/Films/old.avi")},
        {"no file recorded", none, FileState::Unknown, FileState::Unknown, QString()},
        {"one file system at two places: the one it was taken from",
         Film("u1", "/here.avi", TestPath(QStringLiteral("vol/u1/films"))), FileState::Unknown,
         FileState::Present, TestPath(QStringLiteral("vol/u1/films/here.avi"))},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        // PlaceFilm answers from the table, LocateFilm goes on to the file system. For the last
        // case the recorded mount path must choose between the two mounts of u1: taking the first
        // would look for vol/u1/here.avi, which does not exist.
        const FileLocation placed = PlaceFilm(c.film, volumes);
        EXPECT_EQ(placed.state, c.placed);
        const FileLocation located = LocateFilm(c.film, volumes);
        EXPECT_EQ(located.state, c.state);
        EXPECT_EQ(located.path, c.path);
    }
}

TEST(Duplicates, SameFileAndSameTitleGroups)
{
    // An empty print leaves the film without a disc entry, so it can be matched by title and path
    // alone.
    const auto film = [](int64_t key, const char *title, const char *year, const char *print,
                         const char *path) {
        FilmPlace f;
        f.key = key;
        f.title = QString::fromUtf8(title);
        f.year = QLatin1String(year);
        f.fileName = QLatin1String(path);
        if (*print)
            f.where = DiscOn(QStringLiteral("u1"), QLatin1String(path), QLatin1String(print));
        return f;
    };
    const QList<FilmPlace> films = {
        film(1, "Solaris", "1972", "00000000000000a1", "/a.avi"),
        film(2, "Solaris", "2002", "00000000000000a2", "/b.avi"), // a remake
        film(3, "solaris ", "1972", "00000000000000a3", "/c.avi"),
        film(4, "Stalker", "1979", "00000000000000b1", "/d.avi"),
        film(5, "Сталкер", "1979", "00000000000000b1", "/e.avi"), // the same file
        film(6, "Nostalghia", "1983", "", "/f.avi"),
        film(7, "Nostalghia", "1983", "", "/f.avi"), // an old film entered twice, one file
        film(8, "Mirror", "1975", "", "/g.avi"),
        film(9, "Mirror", "1975", "", "/h.avi"),
        film(10, "", "", "", "/i.avi"),
        film(11, "", "", "", "/j.avi"),
    };
    // Groups with the same file come first, then those with the same title. Films 10 and 11 form
    // none, because an empty title and year say nothing about being the same film.
    const QList<DuplicateGroup> groups = FindDuplicates(films);
    const auto keys = [](const DuplicateGroup &g) {
        QList<int64_t> k;
        for (const FilmPlace &f : g.films)
            k.append(f.key);
        return k;
    };
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].kind, DuplicateGroup::SameFile);
    // The fingerprint outweighs the title: "Stalker" and "Сталкер" are one file under two names.
    EXPECT_EQ(keys(groups[0]), (QList<int64_t>{4, 5}));
    EXPECT_EQ(groups[1].kind, DuplicateGroup::SameTitle);
    // Film 2 has the same title but another year, so it stays out as a different film.
    EXPECT_EQ(keys(groups[1]), (QList<int64_t>{1, 3})) << "letter case and blanks aside";
    EXPECT_EQ(groups[2].kind, DuplicateGroup::SameTitle);
    // Films 8 and 9 have no fingerprint but two different paths, so they count as two copies.
    // Films 6 and 7 share one path, which makes them a single file entered twice and no group.
    EXPECT_EQ(keys(groups[2]), (QList<int64_t>{8, 9}));
    // The volume's label names the disc; a film without a disc entry has an empty name.
    EXPECT_EQ(DiscName(films[0]), QStringLiteral("LABEL-u1"));
    EXPECT_EQ(DiscName(films[5]), QString());
}

} // namespace
