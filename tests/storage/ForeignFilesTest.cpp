#include "StorageTestUtil.h"

#include "HostileFiles.h"
#include "storage/Backups.h"
#include "storage/CatalogFiles.h"
#include "storage/FileChecks.h"
#include "storage/SchemaCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

namespace
{

qint64 Films(const QString &path)
{
    return Backups::FilmCount(path);
}

QStringList FolderNames(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The schema page overwritten after the file header: the engine still takes
// it for a database, and calls it malformed.
void Damage(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_GT(file.size(), 3 * 4096);
    file.seek(100);
    file.write(QByteArray(4096 - 100, '\x5a'));
}

// A process id nobody has: a child that has ended and was reaped.
qint64 DeadPid()
{
    QProcess child;
    child.start(QStringLiteral("true"), {});
    EXPECT_TRUE(child.waitForStarted());
    const qint64 pid = child.processId();
    EXPECT_TRUE(child.waitForFinished());
    EXPECT_GT(pid, 0);
    return pid;
}

} // namespace

// Each hostile file put where a copy should be is refused, named, and the
// catalogue with its copies stays as it was.
TEST(ForeignFiles, RestoreRefusesWhatIsNotACatalogue)
{
    const QString catalog = MakeCatalog(QStringLiteral("films.mdb"), {"A", "B"});
    const QString sound = MakeCatalog(QStringLiteral("sound.mdb"), {});
    const QString folder = Backups::FolderFor(catalog);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray before = FileBytes(catalog);
    for (const HostileCatalogue &hostile : HostileCatalogues())
    {
        SCOPED_TRACE(hostile.name);
        const QString copy = folder + QStringLiteral("/tvk-2026-12-20-100000.mdb");
        ASSERT_TRUE(MakeHostileCatalogue(hostile, sound, copy));
        const QStringList files = FolderNames(folder);
        const Status restored = Backups::Restore(catalog, copy, QDateTime::currentDateTime());
        EXPECT_FALSE(restored);
        EXPECT_EQ(restored.message, hostile.newer ? 27 : 20) << restored.error.toStdString();
        if (hostile.newer)
            EXPECT_TRUE(restored.error.contains(QFileInfo(copy).absoluteFilePath()));
        else
            EXPECT_TRUE(restored.error.contains(QLatin1String(hostile.mustName)))
                << restored.error.toStdString();
        EXPECT_EQ(FileBytes(catalog), before);
        EXPECT_EQ(FolderNames(folder), files) << "no copy of the catalogue is made for nothing";
    }
    EXPECT_FALSE(QFileInfo::exists(LockFilePath(catalog)));
}

// The same files are refused when opened as the catalogue; nothing in them
// runs, and a trigger found in the people register is refused too.
TEST(ForeignFiles, OpeningRefusesFilesWithObjectsThisProgramDoesNotMake)
{
    const QString sound = MakeCatalog(QStringLiteral("sound.mdb"), {"A"});
    for (const HostileCatalogue &hostile : HostileCatalogues())
    {
        SCOPED_TRACE(hostile.name);
        const QString path = TestPath(QStringLiteral("hostile.mdb"));
        ASSERT_TRUE(MakeHostileCatalogue(hostile, sound, path));
        const QByteArray bytes = FileBytes(path);
        TestCatalogState state;
        const Status opened = OpenCatalogFile(state, path, false);
        EXPECT_FALSE(opened);
        EXPECT_EQ(opened.message, hostile.newer ? 27 : 20);
        EXPECT_FALSE(state.m_rsCatalog);
        if (!hostile.empty && !hostile.newer)
        {
            EXPECT_TRUE(opened.error.contains(QLatin1String(hostile.mustName)))
                << opened.error.toStdString();
        }
        EXPECT_EQ(FileBytes(path), bytes) << "a refused file is not written";
    }
    const QString people = TestPath(QStringLiteral("people.mdb"));
    ASSERT_TRUE(WriteTemplate(kPeopleTemplate, people));
    ASSERT_TRUE(RunSql(people, "CREATE TRIGGER forget AFTER UPDATE ON Acter BEGIN DELETE FROM "
                               "Acter; END;"));
    TestCatalogState state;
    const Status opened = OpenPeopleFile(state, people, false);
    EXPECT_FALSE(opened);
    EXPECT_EQ(opened.source, QLatin1String(kForeignObjectsSource));
    EXPECT_TRUE(opened.error.contains(QLatin1String("forget")));
    EXPECT_FALSE(state.m_rsPeople);
}

// Every opening for writing refuses a file whose objects would run on a
// write, whatever table is used next; reading it stays possible, and the
// engine itself never reads a view of a file.
TEST(ForeignFiles, NoWriterOpensAFileWithATrigger)
{
    const QString path = MakeCatalog(QStringLiteral("trap.mdb"), {"A", "B", "C"});
    ASSERT_TRUE(RunSql(path, "CREATE TRIGGER wipe AFTER INSERT ON Storage BEGIN DELETE FROM "
                             "Storage WHERE \"key\" <> NEW.\"key\"; END;"
                             "CREATE VIEW titles AS SELECT MovieName FROM Storage;"));
    std::unique_ptr<Database> database;
    const Status writing = Database::OpenDatabase(path, false, database);
    EXPECT_FALSE(writing);
    EXPECT_EQ(writing.source, QLatin1String(kForeignObjectsSource));
    EXPECT_EQ(ForeignObjectNames(writing), QStringLiteral("trigger \"wipe\", view \"titles\""));
    EXPECT_FALSE(QFileInfo::exists(LockFilePath(path)));
    ASSERT_TRUE(Database::OpenDatabase(path, true, database));
    EXPECT_FALSE(database->Connection()->Execute("SELECT * FROM titles"));
    database.reset();
    EXPECT_EQ(Films(path), 4);
}

// A damaged catalogue is put back from its own copy: its bytes are kept as
// they are beside the copies, under a name of their own, and the restored
// file opens.
TEST(ForeignFiles, ADamagedCatalogueIsRestoredFromItsCopy)
{
    std::vector<Film> films = {TitledFilm("A"), TitledFilm("B"), TitledFilm("C")};
    for (int n = 0; n < 40; ++n)
    {
        Film film;
        film.shots[0] = QByteArray(3000, char('a' + n % 20));
        films.push_back(film);
    }
    const QString catalog = BuildCatalog(TestPath(QStringLiteral("tvk.mdb")), films);
    const QString folder = Backups::FolderFor(catalog);
    QString copy;
    const QDateTime at = QDateTime::fromString(QStringLiteral("2026-12-20 10:00:00"),
                                               QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ASSERT_TRUE(Backups::Make(catalog, folder, QStringLiteral("tvk"), at, &copy));
    Damage(catalog);
    const QByteArray damaged = FileBytes(catalog);
    TestCatalogState broken;
    ASSERT_FALSE(OpenCatalogFile(broken, catalog, false)) << "the file must really be damaged";
    QString saved;
    const Status restored = Backups::Restore(catalog, copy, at.addDays(1), &saved);
    ASSERT_TRUE(restored) << restored.error.toStdString();
    EXPECT_EQ(QFileInfo(saved).fileName(), QStringLiteral("tvk-2026-12-21-100000-damaged.mdb"));
    EXPECT_EQ(FileBytes(saved), damaged);
    EXPECT_EQ(Backups::List(folder).size(), 1) << "the damaged bytes are no copy to restore";
    TestCatalogState state;
    EXPECT_TRUE(OpenCatalogFile(state, catalog, false));
    EXPECT_EQ(Films(catalog), 44);
}

// Leftovers of killed runs: the copy temporaries and their journals of dead
// processes go, those of a live process stay, and a restore clears its own.
TEST(ForeignFiles, LeftoversOfDeadProcessesAreRemoved)
{
    const QString catalog = MakeCatalog(QStringLiteral("tvk.mdb"), {"A"});
    const QString folder = Backups::FolderFor(catalog);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString dead = QString::number(DeadPid());
    const QString live = QString::number(::getppid());
    const QStringList gone = {".tvk-backup-" + dead + ".tmp",
                              ".tvk-backup-" + dead + ".tmp-journal"};
    const QStringList kept = {".tvk-backup-" + live + ".tmp-journal", ".tvk-backup-x.tmp-journal",
                              "tvk-notes.tmp-journal"};
    for (const QString &name : gone + kept)
        ASSERT_TRUE(WriteBytes(folder + QLatin1Char('/') + name, "partial"));
    const QString restoreJournal = catalog + QStringLiteral(".restore.tmp-journal");
    ASSERT_TRUE(WriteBytes(restoreJournal, "partial"));
    QString copy;
    ASSERT_TRUE(
        Backups::Make(catalog, folder, QStringLiteral("tvk"), QDateTime::currentDateTime(), &copy));
    for (const QString &name : gone)
        EXPECT_FALSE(QFileInfo::exists(folder + QLatin1Char('/') + name)) << name.toStdString();
    for (const QString &name : kept)
        EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + name)) << name.toStdString();
    ASSERT_TRUE(Backups::Restore(catalog, copy, QDateTime::currentDateTime().addSecs(5)));
    EXPECT_FALSE(QFileInfo::exists(restoreJournal));
    EXPECT_FALSE(QFileInfo::exists(catalog + QStringLiteral(".restore.tmp")));
}

// A film saved while the copy is being made does not spoil it: the rows are
// counted in the read the copy is taken from.
TEST(ForeignFiles, AFilmSavedDuringABackupLeavesTheCopyWhole)
{
    const QString catalog = MakeCatalog(QStringLiteral("busy.mdb"), {"A", "B"});
    Database::SetCompactCopyHook([&](const QString &) {
        auto db = OpenedDatabase(catalog, false);
        auto rs = OpenedRecordset(*db, QStringLiteral("Storage"));
        ASSERT_TRUE(rs);
        ASSERT_TRUE(rs->AddNew());
        rs->SetField(0, QStringLiteral("Saved meanwhile"));
        ASSERT_TRUE(rs->Update());
    });
    QString made;
    const Status status = Backups::Make(catalog, Backups::FolderFor(catalog), QStringLiteral("tvk"),
                                        QDateTime::currentDateTime(), &made);
    Database::SetCompactCopyHook({});
    ASSERT_TRUE(status) << status.error.toStdString();
    EXPECT_EQ(Films(made), 3);
    EXPECT_EQ(Films(catalog), 4);
}
