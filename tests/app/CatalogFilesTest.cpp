/*
 * Drives the catalogue commands against real files in the test folder and checks the state, the
 * recording host, the dialogs shown and what is left on disk. Tests open files through the
 * fixture's Open, or through ComOpenBD and ComNewBD, whose file choosers are answered from
 * TestDialogs().files; with nothing queued the choice counts as cancelled. Messages pile up in
 * TestDialogs(), so the loops over several files clear them before the open they judge. Locks of
 * another program come from a child process, because a lock of this process does not count as
 * foreign.
 */
#include "CatalogTestUtil.h"
#include "../storage/ChildProcess.h"

#include "StatusValues.h"
#include "app/CatalogCommands.h"
#include "platform/Sqlite.h"
#include "storage/CatalogFiles.h"
#include "storage/CatalogSchema.h"
#include "storage/FileChecks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>

namespace
{

// Writes the host name on one line and the process number on the next, the same layout the first
// test finds beside a catalogue opened for writing.
void WriteLock(const QString &databasePath, const QString &host, qint64 pid)
{
    ASSERT_TRUE(WriteBytes(LockFilePath(databasePath),
                           host.toUtf8() + '\n' + QByteArray::number(pid) + '\n'));
}

// A process of this host that has ended.
qint64 DeadPid()
{
    QProcess process;
    process.start(QStringLiteral("true"), {});
    process.waitForFinished();
    // QProcess reports number 0 once its process has ended, so after the wait the fallback is
    // returned: 4194305, above the highest process number Linux allows.
    return process.processId() > 0 ? process.processId() : 4194304 + 1;
}

class CatalogFilesTest : public testing::Test
{
protected:
    TestAppState state;
    RecordingHost host{&state};

    // OpenCatalog takes the path from g_sCatalogPath and may rewrite it: to a full path for a
    // relative name, to an empty one for a missing file.
    bool Open(const QString &path)
    {
        state.g_sCatalogPath = path;
        return OpenCatalog(state, host);
    }
};

TEST_F(CatalogFilesTest, OpensAWritableCatalogue)
{
    const QString path = MakeCatalog(QStringLiteral("tvk.mdb"), {"A", "B"});
    ASSERT_TRUE(Open(path));
    EXPECT_TRUE(TestDialogs().messages().isEmpty());
    EXPECT_EQ(host.caption, QStringLiteral("Tavro Video Catalog: ") + path);
    EXPECT_EQ(host.labelCurrBD, path);
    EXPECT_EQ(host.optSaveEnabled, 1);
    EXPECT_FALSE(state.g_bCatalogReadOnly || state.g_bCatalogLocked);
    ASSERT_TRUE(state.m_dbCatalog && state.m_rsCatalog);
    EXPECT_FALSE(state.m_dbCatalog->IsReadOnly());
    // Two films give three records, because a catalogue from MakeCatalog starts with a blank one.
    EXPECT_EQ(state.m_rsCatalog->RecordCount(), 3);
    // Open for writing: the lock file holds this host and process.
    EXPECT_EQ(FileBytes(LockFilePath(path)),
              QSysInfo::machineHostName().toUtf8() + '\n' +
                  QByteArray::number(QCoreApplication::applicationPid()) + '\n');
    // Closing must remove the lock file, or other programs would see the catalogue as in use for
    // as long as this process lives.
    state.CloseCatalog();
    EXPECT_FALSE(QFileInfo::exists(LockFilePath(path)));
}

// Another program writing the catalogue for longer than the engine waits: the
// file is sound, so the box tells the lock, not message 20.
TEST_F(CatalogFilesTest, ACatalogueLockedByTheEngineIsNotCalledDamaged)
{
    const QString path = MakeCatalog(QStringLiteral("tvk.mdb"), {"A"});
    const QByteArray before = FileBytes(path);
    QString error;
    auto other = OpenedConnection(path, false, error);
    ASSERT_TRUE(other) << error.toStdString();
    // With a rollback journal, an exclusive SQLite transaction keeps other connections from
    // reading too, so even looking at the tables fails. This is the engine's own lock, not the
    // .ldb file.
    ASSERT_TRUE(KeepError(error, other->Execute("BEGIN EXCLUSIVE"))) << error.toStdString();
    EXPECT_FALSE(Open(path));
    (void)other->Execute("ROLLBACK"); // nothing to undo when it failed
    ASSERT_EQ(TestDialogs().messages().size(), 1);
    const QStringList lines = TestDialogs().messages()[0].split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2) << TestDialogs().messages()[0].toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("База данных занята другой программой. "
                                       "Попробуйте еще раз позже."));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("database is locked"))) << lines[1].toStdString();
    EXPECT_EQ(FileBytes(path), before);
}

TEST_F(CatalogFilesTest, RelativePathNamesAFileInTheProgramFolder)
{
    MakeCatalog(QStringLiteral("tvk.mdb"), {"A"});
    ASSERT_TRUE(Open(QStringLiteral("tvk.mdb")));
    EXPECT_TRUE(TestDialogs().messages().isEmpty());
    EXPECT_EQ(state.g_sCatalogPath, TestPath(QStringLiteral("tvk.mdb")));
    EXPECT_EQ(state.m_rsCatalog->RecordCount(), 2);
}

// A missing file is no failure to the caller: OpenCatalog returns true, yet no database is open
// and the path is emptied. Code that runs after a successful open still has to test m_dbCatalog.
TEST_F(CatalogFilesTest, MissingFileGivesMessage5AndAnEmptyPath)
{
    for (const QString &path : {QString(), TestPath(QStringLiteral("none.mdb"))})
    {
        TestDialogs().clear();
        ASSERT_TRUE(Open(path));
        EXPECT_EQ(TestDialogs().messages(), QStringList{Msg(5)});
        EXPECT_EQ(TestDialogs().asked.last().flags, Dialogs::vbInformation);
        EXPECT_TRUE(state.g_sCatalogPath.isEmpty());
        EXPECT_EQ(host.caption, QStringLiteral("Tavro Video Catalog: "));
        EXPECT_FALSE(state.m_dbCatalog);
    }
}

// A writable catalogue follows each restricted one, so a flag left over from the previous open
// shows at once. Restricted files still open and return true; a message and a flag tell the
// reason.
TEST_F(CatalogFilesTest, ReadOnlyAndLockedFilesOpenReadOnlyUntilAWritableOneIsOpened)
{
    const QString writable = MakeCatalog(QStringLiteral("ok.mdb"), {"A"});
    const QString readOnly = MakeCatalog(QStringLiteral("ro.mdb"), {"A"});
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const QString locked = MakeCatalog(QStringLiteral("locked.mdb"), {"A"});
    const QString lockedRo = MakeCatalog(QStringLiteral("both.mdb"), {"A"});
    QFile::setPermissions(lockedRo, QFile::ReadOwner);
    // The locks need a living process other than this one: a lock whose process has ended is
    // removed, and this process's own lock is not an obstacle.
    QProcess other, otherRo; // another program holds the locks
    StartChild(other, QStringLiteral("hold"), locked);
    StartChild(otherRo, QStringLiteral("hold"), lockedRo);

    struct Case
    {
        QString path;
        QStringList messages;
        bool readOnly, locked;
    };
    const Case cases[] = {
        {readOnly, {Msg(24)}, true, false}, {writable, {}, false, false},
        {locked, {Msg(22)}, false, true},   {writable, {}, false, false},
        {lockedRo, {Msg(24)}, true, false}, // read-only wins; no lock message
        {writable, {}, false, false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.path.toStdString());
        TestDialogs().clear();
        ASSERT_TRUE(Open(c.path));
        EXPECT_EQ(TestDialogs().messages(), c.messages);
        EXPECT_EQ(state.g_bCatalogReadOnly, c.readOnly);
        EXPECT_EQ(state.g_bCatalogLocked, c.locked);
        EXPECT_EQ(state.m_dbCatalog->IsReadOnly(), c.readOnly || c.locked);
        // Edit() must fail whichever reason made the catalogue read-only. Where it succeeds,
        // CancelUpdate drops the started edit before the next file is opened.
        EXPECT_EQ(state.m_rsCatalog->Edit().IsOk(), !(c.readOnly || c.locked));
        state.m_rsCatalog->CancelUpdate();
    }
    // A lock file that is not ours stays where it was, and refuses writing.
    EXPECT_TRUE(QFileInfo::exists(LockFilePath(locked)));
    QString error;
    // Asked directly for write access, the storage layer refuses; falling back to reading is left
    // to OpenCatalog. Reading beside a foreign lock stays allowed, as the call after next shows.
    EXPECT_FALSE(OpenedDatabase(locked, false, error));
    EXPECT_TRUE(error.contains(QLatin1String("in use"))) << error.toStdString();
    EXPECT_TRUE(OpenedDatabase(locked, true));
    KillChild(other);
    KillChild(otherRo);
}

TEST_F(CatalogFilesTest, StaleLockIsRemovedAndOwnLockIsNotInUse)
{
    const QString path = MakeCatalog(QStringLiteral("tvk.mdb"), {"A"});
    // This host's name with a process number not in use marks the lock as left behind. The name
    // matters, since a process number means something only on its own machine.
    WriteLock(path, QSysInfo::machineHostName(), DeadPid());
    ASSERT_TRUE(Open(path));
    EXPECT_TRUE(TestDialogs().messages().isEmpty());
    EXPECT_FALSE(state.g_bCatalogLocked);
    EXPECT_FALSE(state.m_dbCatalog->IsReadOnly());
    // Opening the same catalogue again is not "in use by another".
    ASSERT_TRUE(Open(path));
    EXPECT_TRUE(TestDialogs().messages().isEmpty());
    EXPECT_FALSE(state.m_dbCatalog->IsReadOnly());
    // The lock must survive the change from the first connection to the second. If closing the old
    // one removed the file last, the catalogue would be open for writing without a lock.
    EXPECT_TRUE(QFileInfo::exists(LockFilePath(path)));
    state.CloseCatalog();
    EXPECT_FALSE(QFileInfo::exists(LockFilePath(path)));
}

// The last extension of the file name gives way to .ldb, which is simply added when there is none.
// Dots in a folder name and a leading dot do not start an extension: /my.films/tvk gives
// /my.films/tvk.ldb and .tvk gives .tvk.ldb.
TEST_F(CatalogFilesTest, LockFileNames)
{
    EXPECT_EQ(LockFilePath(QStringLiteral("/films/tvk.mdb")), QStringLiteral("/films/tvk.ldb"));
    EXPECT_EQ(LockFilePath(QStringLiteral("/films/tvk")), QStringLiteral("/films/tvk.ldb"));
    EXPECT_EQ(LockFilePath(QStringLiteral("/my.films/tvk")), QStringLiteral("/my.films/tvk.ldb"));
    EXPECT_EQ(LockFilePath(QStringLiteral("/films/.tvk")), QStringLiteral("/films/.tvk.ldb"));
    EXPECT_EQ(LockFilePath(QStringLiteral("a.b.mdb")), QStringLiteral("a.b.ldb"));
}

// The files fail for different reasons: plain text, a Jet header, a sound database of another
// kind, and a Storage table without the catalogue's columns. After each refusal the open catalogue
// must go on as if nothing had been chosen.
TEST_F(CatalogFilesTest, NotACatalogueGivesMessage20AndKeepsThePreviousOne)
{
    const QString good = MakeCatalog(QStringLiteral("good.mdb"), {"A", "B"});
    const QString text = TestPath(QStringLiteral("text.mdb"));
    WriteBytes(text, "just some text\n");
    const QString jet = TestPath(QStringLiteral("old.mdb"));
    // The length is given because the header begins with a zero byte, where a plain C string would
    // end. 20 bytes and 4076 zeros make 4096.
    WriteBytes(jet, QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(4076, 0));
    const QString people = TestPath(QStringLiteral("people.mdb"));
    EXPECT_TRUE(WriteTemplate(kPeopleTemplate, people));
    const QString other = TestPath(QStringLiteral("other.mdb"));
    {
        auto connection = OpenedConnection(other, false, true);
        EXPECT_TRUE(
            connection->Execute("CREATE TABLE Storage (\"key\" INTEGER PRIMARY KEY, Name TEXT)"));
    }
    const QString empty = TestPath(QStringLiteral("empty.mdb"));
    WriteBytes(empty, QByteArray());

    for (const QString &path : {text, jet, people, other})
    {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(Open(good));
        // Moves off the first record, so that a catalogue closed and reopened behind the scenes
        // would betray itself by losing this position.
        state.m_rsCatalog->MoveLast();
        Database *db = state.m_dbCatalog.get();
        RecordCursor *rs = state.m_rsCatalog.get();
        TestDialogs().clear();
        TestDialogs().files.push_back(path);
        host.settingsRead.clear();
        EXPECT_FALSE(ComOpenBD(state, host));
        EXPECT_EQ(TestDialogs().messages(), QStringList{Msg(20)});
        EXPECT_EQ(TestDialogs().asked.last().flags, Dialogs::vbCritical);
        EXPECT_EQ(state.m_dbCatalog.get(), db);
        EXPECT_EQ(state.m_rsCatalog.get(), rs);
        EXPECT_EQ(rs->Field(0).toString(), QStringLiteral("B"));
        EXPECT_EQ(state.g_sCatalogPath, good);
        EXPECT_TRUE(host.settingsRead.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(LockFilePath(path)));
    }
    // An empty file is a database without tables to the engine: no Storage either.
    ASSERT_FALSE(Open(empty));
}

TEST_F(CatalogFilesTest, ANewerCatalogueGivesMessage27WithItsPath)
{
    const QString good = MakeCatalog(QStringLiteral("good.mdb"), {"A"});
    ASSERT_TRUE(Open(good));
    const QString newer = MakeCatalog(QStringLiteral("newer.mdb"), {"B"});
    {
        auto connection = OpenedConnection(newer, false);
        // One above the version this program knows is the smallest that must be refused. The block
        // closes the connection, so the bytes read next already hold the change.
        ASSERT_TRUE(connection->Execute("UPDATE TvkMeta SET value = '" +
                                        QByteArray::number(kSchemaVersion + 1) +
                                        "' WHERE name = 'SchemaVersion'"));
    }
    const QByteArray before = FileBytes(newer);
    state.g_asMsg[27] = QStringLiteral("msg 27");
    TestDialogs().clear();
    TestDialogs().files.push_back(newer);
    EXPECT_FALSE(ComOpenBD(state, host));
    EXPECT_EQ(TestDialogs().messages(), QStringList{QStringLiteral("msg 27\r\n") + newer});
    EXPECT_EQ(TestDialogs().asked.last().flags, Dialogs::vbCritical);
    EXPECT_EQ(state.g_sCatalogPath, good);
    EXPECT_EQ(FileBytes(newer), before);
}

TEST_F(CatalogFilesTest, EmptyStorageGetsOneBlankRecord)
{
    const QString path = MakeCatalog(QStringLiteral("tvk.mdb"), {});
    {
        auto db = OpenedDatabase(path, false);
        auto rs = OpenedRecordset(*db, QStringLiteral("Storage"));
        // Even without films MakeCatalog writes the blank record, with key 1. Deleting it leaves
        // the table empty, and as 1 is not given out again, the record added on opening gets key
        // 2.
        ASSERT_TRUE(rs->Delete());
    }
    ASSERT_TRUE(Open(path));
    RecordCursor &rs = *state.m_rsCatalog;
    EXPECT_EQ(rs.RecordCount(), 1);
    EXPECT_FALSE(rs.IsEOF());
    EXPECT_EQ(rs.Field(QStringLiteral("key")).toLongLong(), 2); // the next autonumber
    for (int i = 0; i < 23; ++i)
        EXPECT_FALSE(rs.Field(i).isValid()) << i;
}

TEST_F(CatalogFilesTest, ComOpenBDAsksForAFileAndOpensIt)
{
    const QString path = MakeCatalog(QStringLiteral("мои фильмы.mdb"), {"A"});
    EXPECT_FALSE(ComOpenBD(state, host)); // cancelled
    EXPECT_FALSE(state.m_dbCatalog);
    ASSERT_EQ(TestDialogs().asked.size(), 1);
    const Dialogs::FileRequest &request = TestDialogs().asked[0].request;
    EXPECT_EQ(request.filter, QStringLiteral("MDB Files (*.mdb)|*.mdb|All Files (*.*)|*.*"));
    EXPECT_EQ(request.filterIndex, 1);
    EXPECT_EQ(request.defaultExt, QStringLiteral("mdb"));
    EXPECT_TRUE(request.fileMustExist);

    state.g_bNoCatalog = true;
    TestDialogs().files.push_back(path);
    ASSERT_TRUE(ComOpenBD(state, host));
    EXPECT_EQ(state.g_sCatalogPath, path);
    EXPECT_FALSE(state.g_bNoCatalog);
    EXPECT_TRUE(state.g_bListDirty);
    // ReadSettings gets the bare file name, without its folder.
    EXPECT_EQ(host.settingsRead, QStringList{QStringLiteral("мои фильмы.mdb")});
    // These are totals over both calls, as the host's counters are not reset after the cancelled
    // one.
    EXPECT_EQ(host.focusTaken, 2);
    EXPECT_EQ(host.optSaveEnabled, 2);
    EXPECT_EQ(state.m_rsCatalog->RecordCount(), 2);
}

// Creating a catalogue closes the open one but does not open the new one: afterwards there is no
// recordset, and g_sCatalogPath still names the old file. A caller has to open a catalogue before
// using m_rsCatalog again.
TEST_F(CatalogFilesTest, ComNewBDReplacesTheChosenFileWithAnEmptyCatalogue)
{
    const QString open = MakeCatalog(QStringLiteral("tvk.mdb"), {"A"});
    const QString target = MakeCatalog(QStringLiteral("target.mdb"), {"X", "Y", "Z"});
    // SQLite takes a file with this suffix for the rollback journal of the database beside it. One
    // left from the replaced file could be played back into the new one, so it has to go as well.
    WriteBytes(target + QStringLiteral("-journal"), QByteArray(512, 'j'));
    ASSERT_TRUE(Open(open));

    EXPECT_FALSE(ComNewBD(state, host)); // cancelled: nothing is closed
    EXPECT_TRUE(state.m_dbCatalog);
    const Dialogs::FileRequest &request = TestDialogs().asked.last().request;
    EXPECT_EQ(TestDialogs().asked.last().kind, QStringLiteral("save"));
    EXPECT_EQ(request.filter, QStringLiteral("MDB (*.mdb)|*.mdb|All Files (*.*)|*.*"));
    EXPECT_EQ(request.filterIndex, 1);
    EXPECT_EQ(request.defaultExt, QStringLiteral("mdb"));
    EXPECT_TRUE(request.overwritePrompt);

    TestDialogs().files.push_back(target);
    ASSERT_TRUE(ComNewBD(state, host));
    EXPECT_FALSE(state.m_dbCatalog);
    EXPECT_FALSE(state.m_rsCatalog);
    EXPECT_EQ(state.g_sCatalogPath, open);
    EXPECT_FALSE(QFileInfo::exists(LockFilePath(open)));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("-journal")));
    QFile resource(QStringLiteral(":/templates/catalog.db"));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    // The new file equals the built-in template byte for byte, so nothing of X, Y and Z remains.
    EXPECT_EQ(FileBytes(target), resource.readAll());
    auto db = OpenedDatabase(target, true);
    auto rs = OpenedRecordset(*db, QStringLiteral("Storage"));
    EXPECT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Field(QStringLiteral("key")).toLongLong(), 1);
}

TEST_F(CatalogFilesTest, PeopleRegisterIsCreatedWhenMissing)
{
    ASSERT_TRUE(OpenPeopleRegister(state));
    EXPECT_EQ(TestDialogs().messages(), QStringList{Msg(19)});
    EXPECT_EQ(state.g_sPeoplePath, TestPath(QStringLiteral("people.mdb")));
    ASSERT_TRUE(state.m_rsPeople);
    EXPECT_EQ(state.m_rsPeople->RecordCount(), 1);
    EXPECT_EQ(state.m_rsPeople->FieldName(0), QStringLiteral("Name"));
    EXPECT_FALSE(state.m_dbPeople->IsReadOnly());
    state.ClosePeople();

    TestDialogs().clear();
    ASSERT_TRUE(OpenPeopleRegister(state));
    EXPECT_TRUE(TestDialogs().messages().isEmpty());
    state.ClosePeople();

    QProcess other;
    StartChild(other, QStringLiteral("hold"), state.g_sPeoplePath);
    QFile::setPermissions(state.g_sPeoplePath, QFile::ReadOwner);
    TestDialogs().clear();
    ASSERT_TRUE(OpenPeopleRegister(state));
    // Both messages appear and both flags are set, unlike for a catalogue, where read-only hides
    // the lock.
    EXPECT_EQ(TestDialogs().messages(), (QStringList{Msg(25), Msg(23)}));
    EXPECT_TRUE(state.g_bPeopleReadOnly && state.g_bPeopleLocked);
    EXPECT_TRUE(state.m_dbPeople->IsReadOnly());
    KillChild(other);
}

TEST_F(CatalogFilesTest, FileSizeText)
{
    const QString path = TestPath(QStringLiteral("size"));
    WriteBytes(path, QByteArray(1536, 'x'));
    // 1536 / 1024 is 1.5, written with the locale's decimal sign; 155648 / 1024 is exactly 152 and
    // gets no decimal part.
    EXPECT_EQ(FileSizeKbText(path), QStringLiteral("1") + QLocale().decimalPoint() + "5");
    WriteBytes(path, QByteArray(155648, 'x'));
    EXPECT_EQ(FileSizeKbText(path), QStringLiteral("152"));
}

} // namespace
