#include "../storage/ChildProcess.h"
#include "FullDisk.h"
#include "CatalogTestUtil.h"

#include "app/CatalogCommands.h"
#include "storage/CatalogFiles.h"
#include "storage/FileChecks.h"
#include "StatusValues.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSysInfo>

namespace
{

class LockFileTest : public testing::Test
{
protected:
    TestAppState state;
    RecordingHost host;

    void ExpectWritable(const QString &path)
    {
        TestDialogs().clear();
        state.g_sCatalogPath = path;
        ASSERT_TRUE(OpenCatalog(state, host));
        EXPECT_TRUE(TestDialogs().messages().isEmpty());
        EXPECT_FALSE(state.g_bCatalogLocked);
        ASSERT_TRUE(state.m_dbCatalog);
        EXPECT_FALSE(state.m_dbCatalog->IsReadOnly());
        // The lock file tells who holds it, for the user's eyes only.
        EXPECT_EQ(FileBytes(LockFilePath(path)),
                  QSysInfo::machineHostName().toUtf8() + '\n' +
                      QByteArray::number(QCoreApplication::applicationPid()) + '\n');
        state.CloseCatalog();
    }
};

// Only a process really holding the lock keeps the catalogue read-only; what
// the lock file says is no proof.
TEST_F(LockFileTest, WhatTheFileSaysDoesNotLockTheCatalogue)
{
    QProcess foreign; // a live process that is not this program
    foreign.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(foreign.waitForStarted());
    QProcess dead;
    dead.start(QStringLiteral("true"), {});
    dead.waitForFinished();
    const QString host = QSysInfo::machineHostName();
    const struct
    {
        const char *name;
        QByteArray content;
    } cases[] = {
        {"an empty file", ""},
        {"a live process that is not this program",
         host.toUtf8() + '\n' + QByteArray::number(foreign.processId()) + '\n'},
        {"a process that has ended",
         host.toUtf8() + '\n' + QByteArray::number(dead.processId()) + '\n'},
        {"another host", "another-host\n1\n"},
        {"no text at all", QByteArray(100, '\0')},
    };
    int n = 0;
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        state.CloseCatalog();
        const QString path = MakeCatalog(QStringLiteral("tvk%1.mdb").arg(++n), {"A"});
        ASSERT_TRUE(WriteBytes(LockFilePath(path), c.content));
        EXPECT_FALSE(LockFileInUse(path));
        ExpectWritable(path);
        EXPECT_FALSE(QFileInfo::exists(LockFilePath(path)));
    }
    foreign.kill();
    foreign.waitForFinished();
}

// A second program holding the catalogue keeps it "in use" until that program
// ends, however it ends.
TEST_F(LockFileTest, ARealSecondHolderLocksUntilItDies)
{
    const QString path = MakeCatalog(QStringLiteral("tvk.mdb"), {"A"});
    QProcess holder;
    StartChild(holder, QStringLiteral("hold"), path);
    EXPECT_TRUE(LockFileInUse(path));
    state.g_sCatalogPath = path;
    ASSERT_TRUE(OpenCatalog(state, host));
    EXPECT_EQ(TestDialogs().messages(), QStringList{Msg(22)});
    EXPECT_TRUE(state.g_bCatalogLocked);
    EXPECT_TRUE(state.m_dbCatalog->IsReadOnly());
    QString error;
    EXPECT_FALSE(OpenedDatabase(path, false, error));
    EXPECT_TRUE(error.contains(QLatin1String("in use"))) << error.toStdString();
    // Emptying the file changes nothing while the holder lives.
    ASSERT_TRUE(WriteBytes(LockFilePath(path), ""));
    EXPECT_TRUE(LockFileInUse(path));
    state.CloseCatalog();

    KillChild(holder);
    EXPECT_FALSE(LockFileInUse(path));
    ExpectWritable(path);
}

// Holders in this process share the lock; the file goes with the last one.
TEST_F(LockFileTest, HoldersOfThisProcessShareTheLock)
{
    const QString path = MakeCatalog(QStringLiteral("tvk.mdb"), {"A"});
    auto first = OpenedDatabase(path, false);
    auto second = OpenedDatabase(path, false);
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(LockFileInUse(path));
    first.reset();
    EXPECT_TRUE(QFileInfo::exists(LockFilePath(path)));
    QProcess other;
    other.start(QStringLiteral(TVK_STORAGE_CHILD), {QStringLiteral("hold"), path});
    ASSERT_TRUE(other.waitForFinished(20000));
    EXPECT_EQ(other.exitCode(), 1); // refused: this process still holds it
    second.reset();
    EXPECT_FALSE(QFileInfo::exists(LockFilePath(path)));
}

class LockOnFullDisk : public testing::TestWithParam<FullKind>
{
};

// A lock file that cannot be written is told as it is, not as a damaged
// catalogue; the catalogue is still shown, read-only.
TEST_P(LockOnFullDisk, TellsTheRealCauseAndOpensReadOnly)
{
    FullDiskCase c;
    c.prepare = [](const QString &folder) {
        ASSERT_TRUE(QFile::copy(MakeCatalog(QStringLiteral("tvk.mdb"), {"A", "B"}),
                                folder + QStringLiteral("/tvk.mdb")));
    };
    c.writeAndCheck = [](const QString &folder, const QString &reason) {
        TestAppState state;
        RecordingHost host;
        state.g_sCatalogPath = folder + QStringLiteral("/tvk.mdb");
        TestDialogs().clear();
        EXPECT_TRUE(OpenCatalog(state, host));
        ASSERT_EQ(TestDialogs().asked.size(), 1);
        EXPECT_TRUE(TestDialogs().asked[0].text.contains(reason))
            << TestDialogs().asked[0].text.toStdString();
        EXPECT_NE(TestDialogs().asked[0].text, Msg(20));
        EXPECT_EQ(TestDialogs().asked[0].flags, Dialogs::vbCritical);
        ASSERT_TRUE(state.m_rsCatalog);
        EXPECT_EQ(state.m_rsCatalog->RecordCount(), 3);
        EXPECT_TRUE(state.g_bCatalogReadOnly);
        state.CloseCatalog();
        EXPECT_FALSE(QFileInfo::exists(LockFilePath(folder + QStringLiteral("/tvk.mdb"))));
    };
    c.limit = 2; // shorter than any host name, line end and process id
    QString why;
    if (!RunOnFullDisk(GetParam(), c, &why))
        GTEST_SKIP() << why.toStdString();
}

// The empty catalogue written on a full disk fails whole.
TEST_P(LockOnFullDisk, TemplateWriteFailsWhole)
{
    FullDiskCase c;
    c.prepare = [](const QString &folder) {
        ASSERT_TRUE(WriteBytes(folder + QStringLiteral("/new.mdb"), "old"));
    };
    c.writeAndCheck = [](const QString &folder, const QString &reason) {
        QString error;
        EXPECT_FALSE(
            KeepError(error, WriteTemplate(kCatalogTemplate, folder + QStringLiteral("/new.mdb"))));
        EXPECT_TRUE(error.contains(reason)) << error.toStdString();
        EXPECT_EQ(FileBytes(folder + QStringLiteral("/new.mdb")), QByteArray("old"));
    };
    QString why;
    if (!RunOnFullDisk(GetParam(), c, &why))
        GTEST_SKIP() << why.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Disks, LockOnFullDisk, AllFullKinds(), FullKindName);

} // namespace
