/*
 * Checks that a save of the settings leaves whole files behind even when it is cut short. On a
 * full disk the save has to fail, and both ini files and the folder listing are compared with what
 * was there before. In the kill test a child process saves in a loop, is killed after a random
 * delay, and both files are compared with two reference saves made beforehand. The program folder
 * comes from TVK_HOME, set in this process by a scoped guard and handed to the child in its
 * environment.
 */
#include "FullDisk.h"
#include "TestSupport.h"
#include "platform/ProgramFolder.h"
#include "saver/SaverStates.h"
#include "settings/Settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>

namespace
{

// The marker keeps a file that cannot be opened apart from an empty one, so a lost file shows up
// in a comparison.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Points the program folder at `folder` while it lives.
class ProgramFolderAt
{
public:
    // The initializer reads the old value before the body overwrites it, and the destructor hands
    // it back.
    explicit ProgramFolderAt(const QString &folder) : m_old(qgetenv("TVK_HOME"))
    {
        qputenv("TVK_HOME", QFile::encodeName(folder));
    }
    ~ProgramFolderAt() { qputenv("TVK_HOME", m_old); }

private:
    QByteArray m_old;
};

// The two files as one save of `state` leaves them over the default files.
QPair<QByteArray, QByteArray> SavedFiles(const SettingsState &state, const QString &folder)
{
    ProgramFolderAt at(folder);
    EXPECT_TRUE(SaveSettings(state));
    return {ReadAll(folder + "/global.ini"), ReadAll(folder + "/films.mdb.ini")};
}

class SettingsOnFullDisk : public testing::TestWithParam<FullKind>
{
};

// A save on a full disk says why, and both files stay as they were.
TEST_P(SettingsOnFullDisk, FailsWithTheReasonAndKeepsBothFiles)
{
    // Filled by prepare and compared in writeAndCheck, so they live outside both lambdas and are
    // captured by reference.
    QByteArray global, own;
    FullDiskCase c;
    c.prepare = [&](const QString &folder) {
        ProgramFolderAt at(folder);
        ASSERT_TRUE(WriteDefaultSettings(QStringLiteral("global.ini")));
        ASSERT_TRUE(WriteDefaultSettings(QStringLiteral("films.mdb.ini")));
        global = ReadAll(folder + "/global.ini");
        own = ReadAll(folder + "/films.mdb.ini");
    };
    c.writeAndCheck = [&](const QString &folder, const QString &reason) {
        ProgramFolderAt at(folder);
        const Status status = SaveSettings(SaverState(true));
        EXPECT_FALSE(status.IsOk());
        EXPECT_TRUE(status.error.contains(reason)) << status.error.toStdString();
        EXPECT_EQ(ReadAll(folder + "/global.ini"), global);
        EXPECT_EQ(ReadAll(folder + "/films.mdb.ini"), own);
        // The defaults of a missing file fail alike.
        EXPECT_FALSE(WriteDefaultSettings(QStringLiteral("new.ini")));
        EXPECT_FALSE(QFile::exists(folder + "/new.ini"));
        // The listing shows whether the failed writes left another file beside the two.
        QStringList left = QDir(folder).entryList(QDir::Files);
        left.removeAll(QStringLiteral("filler"));
        EXPECT_EQ(left, (QStringList{"films.mdb.ini", "global.ini"}));
    };
    QString why;
    if (!RunOnFullDisk(GetParam(), c, &why))
        GTEST_SKIP() << why.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Disks, SettingsOnFullDisk, AllFullKinds(), FullKindName);

// A child saving the settings is killed at random moments: each file is always
// one save whole, never half of one and half of the other.
TEST(SettingsDurability, AKillDuringASaveLeavesEachFileWholeOldOrWholeNew)
{
    const QString expected = TestPath(QStringLiteral("expected"));
    ASSERT_TRUE(QDir().mkpath(expected));
    const auto first = SavedFiles(SaverState(true), expected);
    const auto second = SavedFiles(SaverState(false), expected);
    // If the two saves were equal in either file, a mixture could not be told from a whole save.
    ASSERT_NE(first.first, second.first);
    ASSERT_NE(first.second, second.second);

    const QString folder = TestPath(QStringLiteral("live"));
    ASSERT_TRUE(QDir().mkpath(folder));
    SavedFiles(SaverState(true), folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TVK_HOME"), folder);
    // The fixed seed repeats the same delays in each run, though where a kill lands still depends
    // on timing.
    QRandomGenerator random(20261224);
    int mixed = 0, saves = 0;
    for (int round = 0; round < 40; ++round)
    {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral(TVK_SETTINGS_SAVER), {});
        ASSERT_TRUE(child.waitForStarted());
        QElapsedTimer clock;
        clock.start();
        // A line on stdout means that one save has returned, so the child is past its start and
        // inside the loop. The ten seconds bound the wait for a child that never gets there.
        while (!child.canReadLine() && clock.elapsed() < 10000)
            child.waitForReadyRead(20);
        ASSERT_TRUE(child.canReadLine()) << child.readAllStandardError().toStdString();
        QThread::usleep(random.bounded(0, 40000));
        child.kill();
        // The files are read only after the child is gone, so nothing writes to them during the
        // comparison.
        ASSERT_TRUE(child.waitForFinished());
        saves += int(child.readAllStandardOutput().count('\n'));
        const QByteArray global = ReadAll(folder + "/global.ini");
        const QByteArray own = ReadAll(folder + "/films.mdb.ini");
        // Each file is judged alone. A kill between the two writes may leave one file from the
        // first state and the other from the second, and that passes.
        const bool whole = (global == first.first || global == second.first) &&
                           (own == first.second || own == second.second);
        mixed += whole ? 0 : 1;
        EXPECT_TRUE(whole) << "round " << round;
    }
    RecordProperty("saves", saves);
    EXPECT_EQ(mixed, 0);
}

} // namespace
