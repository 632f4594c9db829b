#include "CatalogBuilder.h"
#include "HostileFiles.h"
#include "StatusValues.h"
#include "TestSupport.h"

#include "storage/Backups.h"
#include "storage/Database.h"
#include "storage/FileChecks.h"
#include "storage/RecordCursor.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace
{

struct VerbRun
{
    int status = -1;
    QByteArray out, err;
};

VerbRun Tvk(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(TVK_EXE), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

QString Catalog(const QString &name, int films, int pictureBytes)
{
    std::vector<Film> list(static_cast<size_t>(films));
    for (int n = 0; n < films; ++n)
    {
        list[size_t(n)].MovieName = QStringLiteral("Film %1").arg(n);
        list[size_t(n)].shots[0] = QByteArray(pictureBytes, char(n));
    }
    // Even without films the columns are written, as the cursor wrote them.
    return BuildCatalog(TestPath(name), list, BlankRecord::Kept,
                        FilmColumns({FilmColumn::MovieName, FilmColumn::SnapShot1}));
}

QByteArray FileBytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(BackupVerb, BacksUpAndRestoresFromTheCommandLine)
{
    const QString catalog = Catalog(QStringLiteral("films.mdb"), 3, 100);
    const VerbRun usage = Tvk({QStringLiteral("backup"), QStringLiteral("--catalog")});
    EXPECT_EQ(usage.status, 2);
    EXPECT_TRUE(usage.err.contains("usage: tvk backup"));
    EXPECT_EQ(Tvk({QStringLiteral("restore"), QStringLiteral("--catalog"), catalog}).status, 2);
    EXPECT_EQ(Tvk({QStringLiteral("backup"), QStringLiteral("--catalog"), TestPath("none.mdb")}).status, 1);

    const VerbRun backup = Tvk({QStringLiteral("backup"), QStringLiteral("--catalog"), catalog});
    ASSERT_EQ(backup.status, 0) << backup.err.constData();
    const QString copy = QString::fromLocal8Bit(backup.out).split(u'\n').first();
    EXPECT_EQ(Backups::FilmCount(copy), 4);
    EXPECT_TRUE(QFileInfo(copy).fileName().startsWith(QStringLiteral("tvk-")));

    ASSERT_TRUE(WriteTemplate(kCatalogTemplate, catalog)); // the films lost
    const VerbRun restore = Tvk({QStringLiteral("restore"), copy, QStringLiteral("--catalog"), catalog});
    ASSERT_EQ(restore.status, 0) << restore.err.constData();
    EXPECT_EQ(Backups::FilmCount(catalog), 4);
    EXPECT_EQ(Backups::List(Backups::FolderFor(catalog)).size(), 2); // with the replaced one
    EXPECT_TRUE(restore.out.contains("kept as"));
}

TEST(BackupVerb, ACatalogueOpenInAnotherProgramIsNotReplaced)
{
    const QString catalog = Catalog(QStringLiteral("open.mdb"), 2, 100);
    const VerbRun backup = Tvk({QStringLiteral("backup"), QStringLiteral("--catalog"), catalog});
    ASSERT_EQ(backup.status, 0);
    const QString copy = QString::fromLocal8Bit(backup.out).split(u'\n').first();
    // Another program holds the catalogue's lock (as the window program does).
    QProcess holder;
    holder.start(QStringLiteral("flock"),
                 {QStringLiteral("-x"), LockFilePath(catalog), QStringLiteral("sleep"), QStringLiteral("30")});
    ASSERT_TRUE(holder.waitForStarted());
    for (int i = 0; i < 200 && !LockFileInUse(catalog); ++i)
        QThread::msleep(10);
    ASSERT_TRUE(LockFileInUse(catalog));
    const VerbRun restore = Tvk({QStringLiteral("restore"), copy, QStringLiteral("--catalog"), catalog});
    EXPECT_EQ(restore.status, 1);
    EXPECT_FALSE(restore.err.isEmpty());
    holder.kill();
    holder.waitForFinished();
}

// Killed at any moment, a backup leaves either no new copy or a whole one.
TEST(BackupVerb, KilledDuringABackupLeavesNoPartialCopy)
{
    const QString catalog = Catalog(QStringLiteral("big.mdb"), 60, 400 * 1024);
    const qint64 films = Backups::FilmCount(catalog);
    const QString folder = Backups::FolderFor(catalog);
    QRandomGenerator random(7);
    for (int round = 0; round < 12; ++round)
    {
        QProcess p;
        p.start(QStringLiteral(TVK_EXE), {QStringLiteral("backup"), QStringLiteral("--catalog"), catalog});
        ASSERT_TRUE(p.waitForStarted());
        QThread::msleep(random.bounded(5, 120));
        ::kill(pid_t(p.processId()), SIGKILL);
        p.waitForFinished();
        for (const Backups::Copy &copy : Backups::List(folder))
        {
            auto db = OpenedDatabase(copy.path, true);
            ASSERT_TRUE(db) << copy.path.toStdString();
            EXPECT_TRUE(db->IntegrityCheck()) << copy.path.toStdString();
            EXPECT_EQ(Backups::FilmCount(copy.path), films) << copy.path.toStdString();
        }
        // A kill after a copy is in place but before the rotation leaves more
        // than one of the day; the next whole run rotates them.
    }
    // The next backup clears what a killed one left and succeeds; copies of
    // one second share a name with a number, and rotation keeps one a day.
    EXPECT_EQ(Tvk({QStringLiteral("backup"), QStringLiteral("--catalog"), catalog}).status, 0);
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden).size(), 0);
    EXPECT_EQ(Backups::List(folder).size(), 1u);
}

// A file that is not a catalogue this program can open is refused with its
// name and what is wrong; the catalogue and its copies stay as they were.
TEST(BackupVerb, RestoreRefusesAFileThatIsNoCatalogue)
{
    const QString catalog = Catalog(QStringLiteral("kept.mdb"), 2, 100);
    const QString sound = Catalog(QStringLiteral("sound.mdb"), 0, 0);
    const QByteArray before = FileBytesOf(catalog);
    const QString hostilePath = TestPath(QStringLiteral("other.mdb"));
    for (const HostileCatalogue &hostile : HostileCatalogues())
    {
        SCOPED_TRACE(hostile.name);
        ASSERT_TRUE(MakeHostileCatalogue(hostile, sound, hostilePath));
        const VerbRun restore =
            Tvk({QStringLiteral("restore"), hostilePath, QStringLiteral("--catalog"), catalog});
        EXPECT_EQ(restore.status, 1);
        const QString err = QString::fromLocal8Bit(restore.err);
        EXPECT_TRUE(err.contains(hostilePath)) << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("nothing was replaced"))) << err.toStdString();
        if (*hostile.mustName)
        {
            EXPECT_TRUE(err.contains(QLatin1String(hostile.mustName))) << err.toStdString();
        }
        EXPECT_EQ(FileBytesOf(catalog), before);
        EXPECT_TRUE(Backups::List(Backups::FolderFor(catalog)).isEmpty());
    }
}

// A damaged catalogue is put back from its own copy from the command line.
TEST(BackupVerb, ADamagedCatalogueIsRestoredFromItsCopy)
{
    const QString catalog = Catalog(QStringLiteral("tvk.mdb"), 6, 3000);
    const VerbRun backup = Tvk({QStringLiteral("backup"), QStringLiteral("--catalog"), catalog});
    ASSERT_EQ(backup.status, 0) << backup.err.toStdString();
    const QString copy = QString::fromLocal8Bit(backup.out).split(u'\n').first();
    {
        QFile file(catalog);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.seek(100));
        file.write(QByteArray(4096 - 100, '\x5a'));
    }
    ASSERT_EQ(Tvk({QStringLiteral("backup"), QStringLiteral("--catalog"), catalog}).status, 1)
        << "the catalogue must really be damaged";
    const VerbRun restore =
        Tvk({QStringLiteral("restore"), copy, QStringLiteral("--catalog"), catalog});
    ASSERT_EQ(restore.status, 0) << restore.err.toStdString();
    EXPECT_TRUE(restore.out.contains("-damaged.mdb")) << restore.out.toStdString();
    EXPECT_EQ(Backups::FilmCount(catalog), 7);
    const VerbRun after = Tvk({QStringLiteral("backup"), QStringLiteral("--catalog"), catalog});
    EXPECT_EQ(after.status, 0) << after.err.toStdString();
}

// A backup taken while another process keeps saving films is whole, or says
// the catalogue is busy; it is never refused for rows saved meanwhile.
TEST(BackupVerb, ABackupWhileFilmsAreSavedIsWhole)
{
    const QString catalog = Catalog(QStringLiteral("busy.mdb"), 20, 20000);
    QProcess saver;
    saver.start(QStringLiteral(TVK_STORAGE_SAVER), {catalog, QStringLiteral("1")});
    ASSERT_TRUE(saver.waitForStarted());
    ASSERT_TRUE(saver.waitForReadyRead(10000)) << saver.readAllStandardError().toStdString();
    int whole = 0;
    for (int round = 0; round < 8; ++round)
    {
        const VerbRun backup =
            Tvk({QStringLiteral("backup"), QStringLiteral("--catalog"), catalog});
        if (backup.status == 0)
        {
            ++whole;
            const QString copy = QString::fromLocal8Bit(backup.out).split(u'\n').first();
            QString error;
            auto db = OpenedDatabase(copy, true, error);
            ASSERT_TRUE(db) << copy.toStdString() << ": " << error.toStdString();
            EXPECT_TRUE(db->IntegrityCheck());
        }
        else
        {
            EXPECT_TRUE(backup.err.contains("busy")) << backup.err.toStdString();
        }
    }
    saver.kill();
    saver.waitForFinished();
    EXPECT_GT(whole, 0);
    std::printf("%d of 8 backups whole while saving\n", whole);
}

// A verb that writes refuses a catalogue carrying a trigger: the films stay.
TEST(BackupVerb, AVerbThatWritesRefusesACatalogueWithATrigger)
{
    const QString catalog = Catalog(QStringLiteral("trap.mdb"), 10, 100);
    ASSERT_TRUE(RunSql(catalog, "CREATE TRIGGER wipe AFTER INSERT ON Storage BEGIN DELETE FROM "
                                "Storage WHERE \"key\" <> NEW.\"key\"; END;"));
    const QString csv = TestPath(QStringLiteral("one.csv"));
    {
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Title,Year\nNew film,2001\n");
    }
    const VerbRun import = Tvk({QStringLiteral("import"), QStringLiteral("--csv"), csv,
                                QStringLiteral("--catalog"), catalog});
    EXPECT_EQ(import.status, 1) << import.out.toStdString();
    EXPECT_TRUE(import.err.contains("wipe")) << import.err.toStdString();
    EXPECT_EQ(Backups::FilmCount(catalog), 11);
}
