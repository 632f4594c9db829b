#include "TestSupport.h"
#include "StatusValues.h"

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
    const QString path = TestPath(name);
    EXPECT_TRUE(WriteTemplate(kCatalogTemplate, path));
    auto db = OpenedDatabase(path, false);
    auto rs = OpenedRecordset(*db, QStringLiteral("Storage"));
    for (int n = 0; n < films; ++n)
    {
        EXPECT_TRUE(rs->AddNew());
        rs->SetField(0, QStringLiteral("Film %1").arg(n));
        rs->SetField(QStringLiteral("SnapShot1"), QByteArray(pictureBytes, char(n)));
        EXPECT_TRUE(rs->Update());
    }
    return path;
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
