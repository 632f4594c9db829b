#include "../storage/ChildProcess.h"
#include "FullDisk.h"
#include "CatalogTestUtil.h"

#include "app/CatalogCommands.h"
#include "storage/CatalogFiles.h"
#include "storage/FileChecks.h"
#include "StatusValues.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

QByteArray Picture(int n)
{
    return QByteArray("\xFF\xD8", 2) + QByteArray(20000 + n, char('a' + n % 26)) + "\xFF\xD9";
}

// A catalogue of `count` films after the blank record, with free pages left by
// deleted films, so that compaction has work to do.
QString FilmCatalogue(const QString &path, int count)
{
    std::vector<Film> films(size_t(count) * 2);
    for (size_t i = 0; i < films.size(); ++i)
    {
        films[i].MovieName = QStringLiteral("film %1").arg(i);
        films[i].shots[0] = Picture(int(i));
    }
    BuildCatalog(path, films);
    auto db = OpenedDatabase(path, false);
    auto rs = OpenedRecordset(*db, QStringLiteral("Storage"));
    rs->MoveFirst();
    rs->MoveNext();
    for (int i = 0; i < count; ++i)
    {
        EXPECT_TRUE(rs->Delete());
        rs->MoveNext();
        rs->MoveNext();
    }
    return path;
}

// The catalogue opens, sound, with every film it held; "" when it does.
QString CatalogueProblem(const QString &path, int count)
{
    TestAppState state;
    RecordingHost host;
    TestDialogs().clear();
    state.g_sCatalogPath = path;
    if (!OpenCatalog(state, host) || !state.m_rsCatalog)
        return QStringLiteral("does not open: ") + TestDialogs().messages().join(", ");
    if (!TestDialogs().messages().isEmpty())
        return QStringLiteral("messages: ") + TestDialogs().messages().join(", ");
    if (!state.m_dbCatalog->IntegrityCheck())
        return QStringLiteral("damaged");
    RecordCursor &rs = *state.m_rsCatalog;
    if (rs.RecordCount() != count + 1)
        return QStringLiteral("%1 rows").arg(rs.RecordCount());
    int n = 1;
    for (rs.MoveFirst(), rs.MoveNext(); !rs.IsEOF(); rs.MoveNext(), n += 2)
        if (rs.Field(0).toString() != QStringLiteral("film %1").arg(n) ||
            rs.Field(19).toByteArray() != Picture(n))
            return QStringLiteral("film %1 differs").arg(n);
    return QString();
}

// Kills a child compacting `path` over and over at random moments; the
// catalogue (or the copy it can be recovered from) must always open whole.
void KillDuringCompaction(const QString &path, int rounds, quint32 seed)
{
    const int films = 12;
    FilmCatalogue(path, films);
    QRandomGenerator random(seed);
    int lost = 0, compactions = 0;
    for (int round = 0; round < rounds; ++round)
    {
        QProcess child;
        QElapsedTimer clock;
        clock.start();
        StartChild(child, QStringLiteral("compact"), path);
        // One compaction took at most this long; kill within the next two.
        const qint64 one = std::max<qint64>(clock.elapsed() / 2, 5);
        QThread::usleep(ulong(random.bounded(int(one * 2000))));
        KillChild(child);
        compactions += int(child.readAllStandardOutput().count('\n'));
        const QString problem = CatalogueProblem(path, films);
        if (!problem.isEmpty())
        {
            ++lost;
            ADD_FAILURE() << "round " << round << ": " << problem.toStdString();
            // Start the next round from a sound catalogue again.
            QFile::remove(path);
            FilmCatalogue(path, films);
        }
    }
    testing::Test::RecordProperty("compactions", compactions);
    EXPECT_EQ(lost, 0) << "of " << rounds << " kills";
}

TEST(CompactionKill, OnTheProgramFoldersFileSystem)
{
    KillDuringCompaction(TestPath(QStringLiteral("tvk.mdb")), 60, 20261224);
}

// A catalogue on a USB disk or a share: another file system than the program folder.
TEST(CompactionKill, OnAnotherFileSystem)
{
    FullTmpfs tmpfs;
    QString why, folder;
    if (tmpfs.Mount(TestPath(QStringLiteral("usb")), &why, "64m"))
        folder = tmpfs.Folder();
    else
    {
        folder = QStringLiteral("/dev/shm/tvk-") + QString::number(::getpid());
        QDir().mkpath(folder);
    }
    struct stat home = {}, other = {};
    ASSERT_EQ(::stat(QFile::encodeName(TestHome()).constData(), &home), 0);
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &other), 0);
    if (home.st_dev == other.st_dev)
        GTEST_SKIP() << "no second file system here (" << why.toStdString() << ")";
    KillDuringCompaction(folder + QStringLiteral("/tvk.mdb"), 60, 20261225);
    QStringList left = QDir(TestHome()).entryList(QDir::Files);
    EXPECT_FALSE(left.contains(QStringLiteral("tvkmdb.tmp")));
    if (tmpfs.Folder().isEmpty())
        QDir(folder).removeRecursively();
}

class CompactionCopyTest : public testing::Test
{
protected:
    TestAppState state;
    RecordingHost host;
};

// A compacted copy left where the catalogue is missing is the catalogue.
TEST_F(CompactionCopyTest, ACopyWithoutItsCatalogueIsRecovered)
{
    const QString folder = TestPath(QStringLiteral("films"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/tvk.mdb");
    FilmCatalogue(folder + QStringLiteral("/tvkmdb.tmp"), 5);
    EXPECT_EQ(CatalogueProblem(path, 5), QString());
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/tvkmdb.tmp")));

    // The people register too.
    ASSERT_TRUE(WriteTemplate(kPeopleTemplate, TestPath(QStringLiteral("pmdb.tmp"))));
    int rows = 0;
    {
        auto db = OpenedDatabase(TestPath(QStringLiteral("pmdb.tmp")), false);
        auto rs = OpenedRecordset(*db, QStringLiteral("Acter"));
        ASSERT_TRUE(rs->AddNew());
        rs->SetField(0, QStringLiteral("Тарковский"));
        ASSERT_TRUE(rs->Update());
        rows = rs->RecordCount();
    }
    ASSERT_TRUE(OpenPeopleRegister(state));
    EXPECT_TRUE(TestDialogs().messages().isEmpty()); // not "created anew"
    RecordCursor &people = *state.m_rsPeople;
    EXPECT_EQ(people.RecordCount(), rows);
    people.MoveLast();
    EXPECT_EQ(people.Field(0).toString(), QStringLiteral("Тарковский"));
    EXPECT_FALSE(QFileInfo::exists(TestPath(QStringLiteral("pmdb.tmp"))));
}

// A copy that is not a sound database is never taken for the catalogue, and
// never deleted while the catalogue is missing.
TEST_F(CompactionCopyTest, ADamagedCopyWithoutItsCatalogueIsKept)
{
    const QString path = TestPath(QStringLiteral("tvk.mdb"));
    FilmCatalogue(TestPath(QStringLiteral("tvkmdb.tmp")), 5);
    QFile copy(TestPath(QStringLiteral("tvkmdb.tmp")));
    ASSERT_TRUE(copy.resize(copy.size() / 2));
    const QByteArray half = FileBytes(copy.fileName());
    state.g_sCatalogPath = path;
    ASSERT_TRUE(OpenCatalog(state, host));
    EXPECT_EQ(TestDialogs().messages(), QStringList{Msg(5)});
    EXPECT_EQ(FileBytes(copy.fileName()), half);
}

// A leftover beside an existing catalogue: a copy of it (whole or cut off by a
// kill) is replaced; any other sound database is put aside, not deleted.
TEST_F(CompactionCopyTest, LeftoversBesideTheCatalogue)
{
    const QString path = FilmCatalogue(TestPath(QStringLiteral("tvk.mdb")), 5);
    const QString leftover = TestPath(QStringLiteral("tvkmdb.tmp"));
    state.g_sCatalogPath = path;
    ASSERT_TRUE(OpenCatalog(state, host));
    ASSERT_TRUE(WriteBytes(leftover, FileBytes(path).left(5000)));
    TestDialogs().clear();
    ASSERT_TRUE(ComCompact(state, host)) << TestDialogs().messages().join(", ").toStdString();
    EXPECT_FALSE(QFileInfo::exists(leftover));

    const QByteArray other = FileBytes(MakeCatalog(QStringLiteral("other.mdb"), {"X", "Y"}));
    ASSERT_TRUE(WriteBytes(leftover, other));
    ASSERT_TRUE(ComCompact(state, host)) << TestDialogs().messages().join(", ").toStdString();
    EXPECT_FALSE(QFileInfo::exists(leftover));
    const QStringList kept = QDir(TestHome()).entryList({QStringLiteral("tvkmdb.tmp.*")});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(FileBytes(TestPath(kept[0])), other);
    EXPECT_EQ(state.m_rsCatalog->RecordCount(), 6);
}

// A private catalogue stays private, and keeps its owner.
TEST_F(CompactionCopyTest, TheCompactedFileKeepsModeAndOwner)
{
    const QString path = FilmCatalogue(TestPath(QStringLiteral("tvk.mdb")), 5);
    const QByteArray native = QFile::encodeName(path);
    ASSERT_EQ(::chmod(native.constData(), 0600), 0);
    const bool root = ::geteuid() == 0;
    if (root)
    {
        ASSERT_EQ(::chown(native.constData(), 65534, 65534), 0);
    }
    state.g_sCatalogPath = path;
    ASSERT_TRUE(OpenCatalog(state, host));
    ASSERT_TRUE(ComCompact(state, host));
    struct stat after = {};
    ASSERT_EQ(::stat(native.constData(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    if (root)
    {
        EXPECT_EQ(after.st_uid, 65534u);
        EXPECT_EQ(after.st_gid, 65534u);
    }
}

} // namespace

// Leftovers of other content piled up by kills during compaction: only the
// newest stays (a verified backup precedes every compaction), and the user is
// told where it is.
TEST_F(CompactionCopyTest, OnlyTheNewestLeftoverOfOtherContentIsKept)
{
    const QString path = FilmCatalogue(TestPath(QStringLiteral("tvk.mdb")), 3);
    const QString leftover = TestPath(QStringLiteral("tvkmdb.tmp"));
    const QByteArray other = FileBytes(MakeCatalog(QStringLiteral("other.mdb"), {"X", "Y"}));
    for (int n : {1, 2, 5})
        ASSERT_TRUE(WriteBytes(leftover + QLatin1Char('.') + QString::number(n), other));
    ASSERT_TRUE(WriteBytes(TestPath(QStringLiteral("tvkmdb.tmp.notes")), "mine"));
    state.g_sCatalogPath = path;
    ASSERT_TRUE(OpenCatalog(state, host));
    const QByteArray newest = FileBytes(MakeCatalog(QStringLiteral("newest.mdb"), {"Z"}));
    ASSERT_TRUE(WriteBytes(leftover, newest));
    TestDialogs().clear();
    ASSERT_TRUE(ComCompact(state, host)) << TestDialogs().messages().join(", ").toStdString();
    const QStringList kept =
        QDir(TestHome()).entryList({QStringLiteral("tvkmdb.tmp*")}, QDir::Files, QDir::Name);
    EXPECT_EQ(kept, QStringList({"tvkmdb.tmp.1", "tvkmdb.tmp.notes"}));
    EXPECT_EQ(FileBytes(TestPath(QStringLiteral("tvkmdb.tmp.1"))), newest);
    ASSERT_EQ(TestDialogs().messages().size(), 1);
    EXPECT_TRUE(TestDialogs().messages().first().contains(
        QDir::toNativeSeparators(TestPath(QStringLiteral("tvkmdb.tmp.1")))))
        << TestDialogs().messages().first().toStdString();
    EXPECT_EQ(state.m_rsCatalog->RecordCount(), 4);
}
