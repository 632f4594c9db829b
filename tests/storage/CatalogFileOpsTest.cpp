/*
 * Checks opening, creating, compacting and upgrading catalogue and people files, and the Status
 * each operation hands back. A TestCatalogState holds the open databases, cursors and read-only or
 * locked flags; the operations change it, and the tests look there to see that a failure left the
 * earlier file open. Refused files are compared byte by byte with a copy taken just before the
 * call. SetMeta and Meta reach the TvkMeta table through connections of their own, which lets the
 * schema tests make older, newer and damaged files.
 */
#include "StorageTestUtil.h"

#include "platform/Sqlite.h"
#include "storage/CatalogFiles.h"
#include "storage/CatalogSchema.h"
#include "storage/FileChecks.h"
#include "StatusValues.h"

#include <QDir>
#include <QFileInfo>

namespace
{

// The operations ask nothing and show nothing: what went wrong comes back as a
// Status naming the message or carrying the engine's text.
TEST(CatalogFileOps, OpenNamesMessage20AndKeepsTheCatalogueOpenBefore)
{
    TestCatalogState state;
    const QString good = MakeCatalog(QStringLiteral("good.mdb"), {"A"});
    ASSERT_TRUE(OpenCatalogFile(state, good, false).IsOk());
    // The pointer is kept for its identity: a failed open must leave this very Database in place,
    // not close it and open the file again.
    Database *db = state.m_dbCatalog.get();
    const QString text = TestPath(QStringLiteral("text.mdb"));
    WriteBytes(text, "just some text\n");
    const QString people = TestPath(QStringLiteral("people.mdb"));
    ASSERT_TRUE(CreatePeopleFile(people).IsOk());
    // Three different failures give the same message 20: a file that is no database, a sound
    // database of the other kind, and a path where nothing exists.
    for (const QString &path : {text, people, TestPath(QStringLiteral("none.mdb"))})
    {
        SCOPED_TRACE(path.toStdString());
        const Status status = OpenCatalogFile(state, path, false);
        EXPECT_FALSE(status.IsOk());
        EXPECT_EQ(status.message, 20);
        EXPECT_FALSE(status.error.isEmpty()) << "the engine's text";
        EXPECT_EQ(state.m_dbCatalog.get(), db);
    }
    // The people register is opened by its own operation, and only that.
    EXPECT_TRUE(OpenPeopleFile(state, people, true).IsOk());
    EXPECT_TRUE(state.m_dbPeople->IsReadOnly());
    const Status wrong = OpenPeopleFile(state, good, true);
    EXPECT_FALSE(wrong.IsOk());
    // Unlike the catalogue, a people register that fails to open has no message number; the reason
    // is in the error text alone.
    EXPECT_EQ(wrong.message, 0);
    EXPECT_FALSE(wrong.error.isEmpty());
    EXPECT_TRUE(TestDialogs().asked.isEmpty());
}

TEST(CatalogFileOps, CreateReportsAFileThatCannotBeWritten)
{
    // The parent folders do not exist, so the file cannot be created. The second half shows that a
    // created file opens at once, even read-only.
    const Status created = CreateCatalogFile(TestPath(QStringLiteral("no/such/folder/a.mdb")));
    EXPECT_FALSE(created.IsOk());
    EXPECT_EQ(created.message, 0);
    EXPECT_FALSE(created.error.isEmpty());
    const QString path = TestPath(QStringLiteral("new.mdb"));
    ASSERT_TRUE(CreateCatalogFile(path).IsOk());
    TestCatalogState state;
    EXPECT_TRUE(OpenCatalogFile(state, path, true).IsOk());
}

TEST(CatalogFileOps, CompactionRefusalNamesTheMessage)
{
    struct Case
    {
        CompactionKind kind;
        bool readOnly, locked;
        QString path;
        bool ok;
        int message;
    };
    const QString file = QStringLiteral("/films/tvk.mdb");
    // Read-only is decided before locked: with both flags set the catalogue answers 24, not 22. An
    // empty path is refused too, but with message 0, so a caller has to test IsOk and not the
    // number.
    const Case cases[] = {
        {CompactionKind::Catalogue, false, false, file, true, 0},
        {CompactionKind::Catalogue, true, false, file, false, 24},
        {CompactionKind::Catalogue, false, true, file, false, 22},
        {CompactionKind::Catalogue, true, true, file, false, 24},
        {CompactionKind::People, true, false, file, false, 25},
        {CompactionKind::People, false, true, file, false, 23},
        {CompactionKind::People, false, false, QString(), false, 0},
        {CompactionKind::Catalogue, false, false, QString(), false, 0},
    };
    for (const Case &c : cases)
    {
        TestCatalogState state;
        // The flags are set on the side being compacted, while the other side keeps its defaults.
        // A mix-up of the two sides would therefore show as a wrong result.
        const bool catalogue = c.kind == CompactionKind::Catalogue;
        (catalogue ? state.g_bCatalogReadOnly : state.g_bPeopleReadOnly) = c.readOnly;
        (catalogue ? state.g_bCatalogLocked : state.g_bPeopleLocked) = c.locked;
        const Status status = CompactionRefusal(state, c.kind, c.path);
        EXPECT_EQ(status.IsOk(), c.ok) << c.message;
        EXPECT_EQ(status.message, c.message);
        // Compaction itself must give the same refusal as the question asked beforehand. The case
        // that is allowed is let off, because its outcome then depends on whether the file at that
        // path can really be compacted.
        EXPECT_TRUE(CompactDatabaseFile(state, c.kind, c.path).message == c.message || c.ok);
    }
}

TEST(CatalogFileOps, AFailedCompactionCarriesTheReasonAndReopens)
{
    TestCatalogState state;
    const QString path = MakeCatalog(QStringLiteral("tvk.mdb"), {"A", "B"});
    ASSERT_TRUE(OpenCatalogFile(state, path, false).IsOk());
    // A folder with something in it takes the name tvkmdb.tmp beside the catalogue. Compaction
    // fails as long as it is there and succeeds once it is removed further down.
    ASSERT_TRUE(QDir().mkpath(TestPath(QStringLiteral("tvkmdb.tmp/x"))));
    const QByteArray before = FileBytes(path);
    const Status failed = CompactDatabaseFile(state, CompactionKind::Catalogue, path);
    EXPECT_FALSE(failed.IsOk());
    EXPECT_EQ(failed.message, 0);
    EXPECT_FALSE(failed.error.isEmpty());
    EXPECT_EQ(FileBytes(path), before);
    // The cursor must be back after the failure, on the unchanged file. The count of 3 is the
    // blank record with A and B.
    ASSERT_TRUE(state.m_rsCatalog);
    EXPECT_EQ(state.m_rsCatalog->RecordCount(), 3);

    ASSERT_TRUE(QDir(TestPath(QStringLiteral("tvkmdb.tmp"))).removeRecursively());
    EXPECT_TRUE(CompactDatabaseFile(state, CompactionKind::Catalogue, path).IsOk());
    ASSERT_TRUE(state.m_rsCatalog);
    EXPECT_EQ(state.m_rsCatalog->RecordCount(), 3);
    EXPECT_TRUE(TestDialogs().asked.isEmpty());
}

TEST(CatalogFileOps, BlankRecordRuleReportsAFailedWrite)
{
    const QString path = MakeCatalog(QStringLiteral("tvk.mdb"), {});
    {
        auto db = OpenedDatabase(path, false);
        auto rs = OpenedRecordset(*db, QStringLiteral("Storage"));
        // A catalogue made without titles holds just the blank record. Deleting it gives the empty
        // table that the rule has to repair.
        ASSERT_TRUE(rs->Delete());
    }
    // Read-only: the blank record cannot be written, and the rule says so.
    auto readOnly = OpenedDatabase(path, true);
    auto rs = OpenedRecordset(*readOnly, QStringLiteral("Storage"));
    ASSERT_TRUE(rs->IsEOF() && rs->IsBOF());
    const Status refused = ApplyBlankRecordRule(*rs);
    EXPECT_FALSE(refused.IsOk());
    EXPECT_FALSE(refused.error.isEmpty());
    rs.reset();
    readOnly.reset();

    auto db = OpenedDatabase(path, false);
    rs = OpenedRecordset(*db, QStringLiteral("Storage"));
    ASSERT_TRUE(ApplyBlankRecordRule(*rs).IsOk());
    EXPECT_EQ(rs->RecordCount(), 1);
    EXPECT_FALSE(rs->IsEOF());
    ASSERT_TRUE(ApplyBlankRecordRule(*rs).IsOk()) << "a table with a record is left alone";
    EXPECT_EQ(rs->RecordCount(), 1);
}

// The connection closes on return, so the file is free for the next open. A failed ASSERT here
// leaves this helper and not the test that called it.
void SetMeta(const QString &path, const QByteArray &sql)
{
    auto connection = OpenedConnection(path, false);
    ASSERT_TRUE(connection);
    ASSERT_TRUE(connection->Execute(sql));
}

// The name goes between the quotes as it stands, so it must not contain a quote itself.
QVariant Meta(const QString &path, const char *name)
{
    auto connection = OpenedConnection(path, true);
    return QueriedValue(*connection,
                        QByteArray("SELECT value FROM TvkMeta WHERE name = '") + name + "'");
}

// A file without TvkMeta is version 0: opened for writing it is upgraded to
// the version written today; opened read-only it is read as it is.
TEST(SchemaVersion, AnOlderFileIsUpgradedStepByStep)
{
    // Raising kSchemaVersion stops the test at this line until the number here is changed as well.
    ASSERT_EQ(kSchemaVersion, 4);
    struct Case
    {
        const char *name;
        bool people;
    };
    for (const Case c : {Case{"old.mdb", false}, Case{"oldpeople.mdb", true}})
    {
        SCOPED_TRACE(c.name);
        const QString path = TestPath(QLatin1String(c.name));
        ASSERT_TRUE((c.people ? CreatePeopleFile(path) : CreateCatalogFile(path)).IsOk());
        // Everything else in the file stays as it is written today; the missing table alone makes
        // it count as version 0.
        SetMeta(path, "DROP TABLE TvkMeta");
        TestCatalogState state;
        // The bytes are taken after the table was dropped, so they are those of the old file that
        // the read-only open must not touch.
        const QByteArray before = FileBytes(path);
        const auto open = [&](bool readOnly) {
            return c.people ? OpenPeopleFile(state, path, readOnly)
                            : OpenCatalogFile(state, path, readOnly);
        };
        ASSERT_TRUE(open(true).IsOk());
        // One of the two is open in each pass, yet both are closed, which spares a branch on the
        // kind. The file has to be closed before its bytes are compared and before it is opened
        // again for writing.
        state.CloseCatalog();
        state.ClosePeople();
        EXPECT_EQ(FileBytes(path), before) << "read-only: left as it is";

        ASSERT_TRUE(open(false).IsOk());
        // A new file of either kind has one record, and the upgrade must neither lose it nor add
        // another.
        EXPECT_EQ(c.people ? state.m_rsPeople->RecordCount() : state.m_rsCatalog->RecordCount(), 1);
        state.CloseCatalog();
        state.ClosePeople();
        EXPECT_EQ(Meta(path, "SchemaVersion"), QVariant(QString::number(kSchemaVersion)));
        EXPECT_EQ(Meta(path, "Content"),
                  QVariant(c.people ? QStringLiteral("people") : QStringLiteral("catalogue")));
        ASSERT_TRUE(open(false).IsOk()) << "an upgraded file opens as any other";
    }
}

TEST(SchemaVersion, ANewerFileIsRefusedAndLeftUntouched)
{
    TestCatalogState state;
    const QString good = MakeCatalog(QStringLiteral("good.mdb"), {"A"});
    ASSERT_TRUE(OpenCatalogFile(state, good, false).IsOk());
    Database *db = state.m_dbCatalog.get();

    const QString newer = MakeCatalog(QStringLiteral("newer.mdb"), {"B"});
    // One above the current version is enough to be refused: with version 4 the value written is
    // 5. The quotes keep it text, as the upgraded value is read back.
    SetMeta(newer, "UPDATE TvkMeta SET value = '" + QByteArray::number(kSchemaVersion + 1) +
                       "' WHERE name = 'SchemaVersion'");
    const QString people = TestPath(QStringLiteral("people.mdb"));
    ASSERT_TRUE(CreatePeopleFile(people).IsOk());
    SetMeta(people, "UPDATE TvkMeta SET value = '7' WHERE name = 'SchemaVersion'");
    // Read-only access is no way round the version check: both modes must give message 27, with
    // the path in place of an engine text.
    for (bool readOnly : {false, true})
    {
        for (const QString &path : {newer, people})
        {
            SCOPED_TRACE(path.toStdString());
            const QByteArray before = FileBytes(path);
            const Status status = path == people ? OpenPeopleFile(state, path, readOnly)
                                                 : OpenCatalogFile(state, path, readOnly);
            EXPECT_FALSE(status.IsOk());
            EXPECT_EQ(status.message, 27);
            EXPECT_EQ(status.error, path);
            EXPECT_EQ(FileBytes(path), before);
            // The refusal must leave nothing beside the file either, neither a lock file nor a
            // journal.
            EXPECT_FALSE(QFileInfo::exists(LockFilePath(path)));
            EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
        }
    }
    EXPECT_EQ(state.m_dbCatalog.get(), db) << "the catalogue open before stays";
    EXPECT_FALSE(state.m_dbPeople);

    // A version that is no number is a damaged file.
    SetMeta(newer, "UPDATE TvkMeta SET value = 'x' WHERE name = 'SchemaVersion'");
    EXPECT_EQ(OpenCatalogFile(state, newer, false).message, 20);
    EXPECT_TRUE(TestDialogs().asked.isEmpty());
}

} // namespace
