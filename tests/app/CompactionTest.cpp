/*
 * Checks that compaction shrinks a database file without losing data, and that a refused or failed
 * one leaves the file as it was. SetUp deletes half the films of a catalogue and opens it in
 * state, so ComCompact starts with an open file that has free pages. The commands work through a
 * temporary copy, tvkmdb.tmp or pmdb.tmp, which must be gone afterwards. ExpectData reads through
 * the state's cursor, so it also proves that the catalogue is open again.
 */
#include "CatalogTestUtil.h"

#include "app/CatalogCommands.h"
#include "platform/Sqlite.h"
#include "storage/CatalogFiles.h"
#include "storage/FileChecks.h"
#include "StatusValues.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace
{

// Letter and length both depend on n, so mixed-up pictures are noticed: films 0 and 26 share a
// letter but differ by 26 bytes.
QByteArray Picture(int n)
{
    return QByteArray("\xFF\xD8", 2) + QByteArray(30000 + n, char('a' + n % 26)) + "\xFF\xD9";
}

class CompactionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::vector<Film> films(40);
        for (int i = 0; i < 40; ++i)
        {
            films[size_t(i)].MovieName = QStringLiteral("film %1").arg(i);
            films[size_t(i)].shots[0] = Picture(i);
        }
        path = BuildCatalog(TestPath(QStringLiteral("tvk.mdb")), films);
        auto db = OpenedDatabase(path, false);
        auto rs = OpenedRecordset(*db, QStringLiteral("Storage"));
        // Deleted rows leave free pages for the compaction to drop.
        rs->MoveFirst();
        // Passes the blank record, so film 0 is deleted first. After a delete, one MoveNext
        // reaches the next film and a second skips it: 0, 2, up to 38 go, and 1, 3, up to 39 stay.
        rs->Move(1);
        for (int i = 0; i < 20; ++i)
        {
            ASSERT_TRUE(rs->Delete());
            rs->MoveNext();
            rs->MoveNext();
        }
        // The cursor goes before the database it reads from, and both before OpenCatalog, which
        // then has the file to itself.
        rs.reset();
        db.reset();
        state.g_sCatalogPath = path;
        ASSERT_TRUE(OpenCatalog(state, host));
        TestDialogs().clear();
    }

    void ExpectData() const
    {
        RecordCursor &rs = *state.m_rsCatalog;
        // The blank record and the 20 films with odd numbers. Below, n runs 0, 2, 4, so n + 1
        // names films 1, 3, 5 up to 39.
        ASSERT_EQ(rs.RecordCount(), 21);
        int n = 0;
        for (rs.MoveFirst(), rs.MoveNext(); !rs.IsEOF(); rs.MoveNext(), n += 2)
        {
            ASSERT_EQ(rs.Field(0).toString(), QStringLiteral("film %1").arg(n + 1));
            ASSERT_EQ(rs.Field(19).toByteArray(), Picture(n + 1));
        }
    }

    TestAppState state;
    RecordingHost host{&state};
    QString path;
};

TEST_F(CompactionTest, KeepsTheDataAndShowsTheNewSize)
{
    const qint64 before = QFileInfo(path).size();
    // A value other than 0, to show that compaction resets the list position.
    state.g_lListIndex = 7;
    ASSERT_TRUE(ComCompact(state, host));
    const qint64 after = QFileInfo(path).size();
    EXPECT_LT(after, before);
    EXPECT_TRUE(TestDialogs().messages().isEmpty());
    EXPECT_EQ(host.lbdSize, FileSizeKbText(path));
    EXPECT_EQ(host.lbdSize.toDouble(), after / 1024.0);
    EXPECT_EQ(host.hourglass, (QList<bool>{true, false}));
    EXPECT_EQ(state.g_lListIndex, 0);
    EXPECT_TRUE(state.g_bListDirty);
    EXPECT_FALSE(QFileInfo::exists(TestPath(QStringLiteral("tvkmdb.tmp"))));
    EXPECT_TRUE(state.m_dbCatalog->IntegrityCheck());
    EXPECT_FALSE(state.m_dbCatalog->IsReadOnly());
    ExpectData();
    // A real write shows that the reopened database accepts changes, beyond what IsReadOnly()
    // says.
    ASSERT_TRUE(state.m_rsCatalog->AddNew());
    EXPECT_TRUE(state.m_rsCatalog->Update());
}

TEST_F(CompactionTest, PeopleRegisterToo)
{
    ASSERT_TRUE(OpenPeopleRegister(state));
    ASSERT_TRUE(state.m_rsPeople->Edit());
    state.m_rsPeople->SetField(0, QStringLiteral("Тарковский"));
    ASSERT_TRUE(state.m_rsPeople->Update());
    TestDialogs().clear();
    ASSERT_TRUE(ComCompactA(state, host));
    EXPECT_EQ(host.labdSize, FileSizeKbText(state.g_sPeoplePath));
    // Compacting the register must leave the catalogue's size label and film list alone.
    EXPECT_TRUE(host.lbdSize.isEmpty());
    EXPECT_FALSE(state.g_bListDirty);
    EXPECT_FALSE(QFileInfo::exists(TestPath(QStringLiteral("pmdb.tmp"))));
    EXPECT_EQ(state.m_rsPeople->Field(0).toString(), QStringLiteral("Тарковский"));
}

TEST_F(CompactionTest, RefusedWhenReadOnlyOrLocked)
{
    struct Case
    {
        bool catalogue, readOnly, locked;
        int message;
    };
    const Case cases[] = {
        {true, true, false, 24},  {true, false, true, 22},  {true, true, true, 24},
        {false, true, false, 25}, {false, false, true, 23},
    };
    ASSERT_TRUE(OpenPeopleRegister(state));
    const QByteArray before = FileBytes(path);
    // The files are in fact writable; the flags set here by hand are what makes the commands
    // refuse. With both set, read-only decides the message.
    for (const Case &c : cases)
    {
        TestDialogs().clear();
        (c.catalogue ? state.g_bCatalogReadOnly : state.g_bPeopleReadOnly) = c.readOnly;
        (c.catalogue ? state.g_bCatalogLocked : state.g_bPeopleLocked) = c.locked;
        RecordCursor *cursor = c.catalogue ? state.m_rsCatalog.get() : state.m_rsPeople.get();
        EXPECT_FALSE(c.catalogue ? ComCompact(state, host) : ComCompactA(state, host));
        EXPECT_EQ(TestDialogs().messages(), QStringList{Msg(c.message)});
        EXPECT_EQ(TestDialogs().asked.last().flags, Dialogs::vbInformation);
        // The same cursor and no hourglass mean that the refusal comes before anything is closed.
        EXPECT_EQ(c.catalogue ? state.m_rsCatalog.get() : state.m_rsPeople.get(), cursor);
        EXPECT_TRUE(host.hourglass.isEmpty());
        EXPECT_FALSE(state.g_bListDirty);
        state.g_bCatalogReadOnly = state.g_bCatalogLocked = false;
        state.g_bPeopleReadOnly = state.g_bPeopleLocked = false;
    }
    EXPECT_EQ(FileBytes(path), before);
}

// A copy that fails its check is removed; the database file stays as it was.
TEST_F(CompactionTest, FailedCheckLeavesTheDatabaseUntouched)
{
    struct Case
    {
        const char *name;
        std::function<void(const QString &)> damage;
        const char *reason;
    };
    const Case cases[] = {
        {"a row lost",
         [](const QString &copy) {
             // The copy stays a sound database, just one row short, so the check has to compare
             // rows with the source to catch it.
             auto connection = OpenedConnection(copy, false);
             EXPECT_TRUE(connection->Execute(
                 "DELETE FROM Storage WHERE \"key\" = (SELECT max(\"key\") FROM Storage)"));
         },
         "same rows"},
        {"a page damaged",
         [](const QString &copy) {
             QFile file(copy);
             file.open(QIODevice::ReadWrite);
             // Overwrites offsets 8200 to 12287, the third block of 4096 bytes except for its
             // first 8.
             file.seek(2 * 4096 + 8);
             file.write(QByteArray(4096 - 8, '\x5A'));
         },
         ""},
        {"not a database", [](const QString &copy) { WriteBytes(copy, QByteArray(8192, 'x')); },
         ""},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        TestDialogs().clear();
        const QByteArray before = FileBytes(path);
        // The hook damages the copy before it is checked. It is static, so it is cleared right
        // after the call, or later compactions would have their copies damaged too.
        Database::SetCompactCopyHook(c.damage);
        EXPECT_FALSE(ComCompact(state, host));
        Database::SetCompactCopyHook(nullptr);
        EXPECT_EQ(FileBytes(path), before);
        EXPECT_FALSE(QFileInfo::exists(TestPath(QStringLiteral("tvkmdb.tmp"))));
        ASSERT_EQ(TestDialogs().asked.size(), 1);
        EXPECT_EQ(TestDialogs().asked[0].flags, Dialogs::vbCritical);
        EXPECT_TRUE(TestDialogs().asked[0].text.contains(QLatin1String(c.reason)))
            << TestDialogs().asked[0].text.toStdString();
        EXPECT_EQ(host.hourglass.last(), false);
        ASSERT_TRUE(state.m_rsCatalog); // reopened on the untouched file
        ExpectData();
    }
}

TEST_F(CompactionTest, TemporaryThatCannotBeRemovedStopsTheCompaction)
{
    // A folder with something in it takes the temporary file's name, so removing it as a file or
    // as an empty folder fails.
    ASSERT_TRUE(QDir().mkpath(TestPath(QStringLiteral("tvkmdb.tmp/x"))));
    const QByteArray before = FileBytes(path);
    EXPECT_FALSE(ComCompact(state, host));
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_EQ(TestDialogs().asked.size(), 1);
    ExpectData();
}

TEST(CompactDatabase, WritesACheckedCopy)
{
    const QString source = MakeCatalog(QStringLiteral("a.mdb"), {"A", "B"});
    const QString copy = TestPath(QStringLiteral("b.mdb"));
    QString error;
    ASSERT_TRUE(KeepError(error, Database::CompactDatabase(source, copy))) << error.toStdString();
    EXPECT_TRUE(KeepError(error, Database::VerifyCopy(source, copy))) << error.toStdString();
    EXPECT_FALSE(KeepError(error, Database::CompactDatabase(source, copy))); // the copy exists
    EXPECT_FALSE(
        KeepError(error, Database::CompactDatabase(TestPath(QStringLiteral("none")), copy)));
    auto db = OpenedDatabase(copy, true);
    auto rs = OpenedRecordset(*db, QStringLiteral("Storage"));
    rs->MoveLast();
    // Read after the refused calls, so it also shows that they left the existing copy intact.
    EXPECT_EQ(rs->Field(0).toString(), QStringLiteral("B"));
}

} // namespace
