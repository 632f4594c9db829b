/*
 * Exercises RecordCursor against real catalogue files: movement, edit modes, field values, refused
 * writes and rereading. The fixture builds a small catalogue and opens a database and a cursor on
 * it; short scripts then drive the cursor, and Where turns its position into text to compare.
 * Changes go through Edit or AddNew, then SetField, then Update, and moving away before Update
 * drops them. Several tests open a second cursor or compare the bytes of the file, because the
 * first cursor alone could not show what was really saved.
 */
#include "StorageTestUtil.h"

#include "platform/Sqlite.h"
#include "StatusValues.h"

#include <QDir>
#include <QRandomGenerator>

namespace
{

// Keys 1 (the blank record) to 5 ("A" to "D").
class CursorTest : public testing::Test
{
protected:
    // The framework runs this before each test, and MovementFollowsDao calls it again for every
    // script, so it has to rebuild the catalogue and replace both db and rs.
    void SetUp() override
    {
        path = MakeCatalog(QStringLiteral("tvk.mdb"), {"A", "B", "C", "D"});
        db = OpenedDatabase(path, false);
        ASSERT_TRUE(db);
        rs = OpenedRecordset(*db, QStringLiteral("Storage"));
        ASSERT_TRUE(rs);
    }

    // "key 3", "EOF", "BOF", "EOF BOF" or "none" (deleted, not moved yet).
    std::string Where() const
    {
        // The ends are tested before the key is read, since no record is current there. An empty
        // table reports both ends, hence the joined text.
        if (rs->IsEOF() || rs->IsBOF())
            return std::string(rs->IsEOF() ? "EOF" : "") + (rs->IsEOF() && rs->IsBOF() ? " " : "") +
                   (rs->IsBOF() ? "BOF" : "");
        const QVariant key = rs->Field(QStringLiteral("key"));
        return key.isValid() ? "key " + std::to_string(key.toLongLong()) : "none";
    }

    // F first, L last, N next, P previous, M<n> move, D delete, A add + update.
    void Run(const std::string &script)
    {
        // A failed ASSERT or FAIL leaves only Run, not the calling test, so the caller still makes
        // its own checks afterwards.
        for (size_t i = 0; i < script.size(); ++i)
        {
            switch (script[i])
            {
            case 'F':
                rs->MoveFirst();
                break;
            case 'L':
                rs->MoveLast();
                break;
            case 'N':
                rs->MoveNext();
                break;
            case 'P':
                rs->MovePrevious();
                break;
            case 'D':
                ASSERT_TRUE(rs->Delete());
                break;
            case 'A':
                ASSERT_TRUE(rs->AddNew());
                ASSERT_TRUE(rs->Update());
                break;
            case 'M': {
                // Collects the sign and digits after M. In "F M2 D" the M is at index 2 and end
                // stops at 4, so "2" is converted and i becomes 3; the loop's own increment then
                // goes on to the space. An M without a number makes std::stoi throw.
                size_t end = i + 1;
                while (end < script.size() && (script[end] == '-' || isdigit(script[end])))
                    ++end;
                rs->Move(std::stoi(script.substr(i + 1, end - i - 1)));
                i = end - 1;
                break;
            }
            case ' ':
                break;
            default:
                FAIL() << "bad script " << script;
            }
        }
    }

    QString path;
    std::unique_ptr<Database> db;
    // Declared after db, so it is destroyed first and the cursor never outlives its database at
    // teardown.
    std::unique_ptr<RecordCursor> rs;
};

TEST_F(CursorTest, MovementFollowsDao)
{
    struct Case
    {
        std::string script;
        std::string where;
        // Records left in the table after the script, with the blank one included.
        int count;
    };
    // BOF and EOF lie one place outside the records, and moving further out stays there: "LNN" is
    // still EOF, and "LNP" is back on key 5. A deletion leaves the cursor in the gap: after key 3
    // is deleted, M1 reaches key 4, M2 key 5 and M-1 key 2. In "FD ND ND ND ND" each N steps to
    // the next surviving record, so the five deletions take keys 1 to 5 in turn.
    const Case cases[] = {
        {"", "key 1", 5},
        {"F", "key 1", 5},
        {"L", "key 5", 5},
        {"FN", "key 2", 5},
        {"FP", "BOF", 5},
        {"LN", "EOF", 5},
        {"LNN", "EOF", 5},
        {"LNP", "key 5", 5},
        {"FPN", "key 1", 5},
        {"F M3", "key 4", 5}, // record number 3, counted from 0
        {"F M4", "key 5", 5},
        {"F M5", "EOF", 5},
        {"F M70000", "EOF", 5},
        {"L M-4", "key 1", 5},
        {"L M-5", "BOF", 5},
        {"F M2 M0", "key 3", 5},
        {"F M2 D", "none", 4},
        {"F M2 D N", "key 4", 4}, // the record after the deleted one
        {"F M2 D P", "key 2", 4},
        {"F M2 D M1", "key 4", 4},
        {"F M2 D M2", "key 5", 4},
        {"F M2 D M-1", "key 2", 4},
        {"L D", "none", 4},
        {"L D N", "EOF", 4},
        {"F D P", "BOF", 4},
        {"F D N", "key 2", 4},
        {"F M2 A", "key 3", 6}, // the record current before the addition
        {"L A", "key 5", 6},
        {"LN A", "EOF", 6},
        {"L A L", "key 6", 6},
        {"L D A L", "key 6", 5},          // keys only grow: 5 is not used again
        {"FD ND ND ND ND", "EOF BOF", 0}, // an empty table is at both ends
        {"FD ND ND ND ND N", "EOF BOF", 0},
        {"FD ND ND ND ND A F", "key 6", 1},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.script);
        // Scripts delete and add records, so each one starts from a fresh five-record catalogue.
        SetUp();
        Run(c.script);
        EXPECT_EQ(Where(), c.where);
        EXPECT_EQ(rs->RecordCount(), c.count);
        // The record number is the place of the key the cursor stands on.
        const bool onKey = c.where.rfind("key ", 0) == 0;
        // Positions close up after a deletion while keys do not: "F M2 D N" leaves keys 1, 2, 4
        // and 5 with the cursor on key 4, now the third record. Without a current record the
        // position is -1.
        EXPECT_EQ(rs->AbsolutePosition(),
                  onKey ? rs->IndexOfKey(std::stoll(c.where.substr(4))) : -1);
        // The cursor goes before the database it was opened on, and both go before the next SetUp
        // writes the catalogue again.
        rs.reset();
        db.reset();
    }
}

TEST_F(CursorTest, AfterDeleteThereIsNoCurrentRecord)
{
    // A new cursor stands on the blank record, so one step reaches "A", key 2.
    rs->Move(1);
    ASSERT_TRUE(rs->Delete());
    EXPECT_FALSE(rs->Field(0).isValid());
    EXPECT_EQ(rs->LastError(), QStringLiteral("No current record."));
    EXPECT_FALSE(rs->Edit());
    EXPECT_FALSE(rs->Delete());
    // Neither end is reported in the gap, so a caller cannot detect a deleted record by testing
    // IsEOF and IsBOF; reading a field is what shows it.
    EXPECT_FALSE(rs->IsEOF());
    EXPECT_FALSE(rs->IsBOF());
    rs->MoveNext();
    EXPECT_EQ(rs->Field(0).toString(), QStringLiteral("B"));
}

TEST_F(CursorTest, EditModesAndMovingDropsTheEdit)
{
    EXPECT_EQ(rs->EditMode(), RecordCursor::dbEditNone);
    // Without Edit or AddNew there is no pending record, so both calls refuse.
    EXPECT_FALSE(rs->SetField(0, QStringLiteral("x")));
    EXPECT_FALSE(rs->Update());
    ASSERT_TRUE(rs->Edit());
    EXPECT_EQ(rs->EditMode(), RecordCursor::dbEditInProgress);
    ASSERT_TRUE(rs->SetField(0, QStringLiteral("edited")));
    // During an edit, Field returns the pending value rather than the saved one; CancelUpdate
    // brings the saved one back.
    EXPECT_EQ(rs->Field(0).toString(), QStringLiteral("edited"));
    rs->CancelUpdate();
    EXPECT_EQ(rs->EditMode(), RecordCursor::dbEditNone);
    EXPECT_FALSE(rs->Field(0).isValid()); // the blank record is unchanged

    ASSERT_TRUE(rs->AddNew());
    EXPECT_EQ(rs->EditMode(), RecordCursor::dbEditAdd);
    EXPECT_FALSE(rs->Field(QStringLiteral("key")).isValid()); // given when saved
    // The key can't be set by the caller, not even on a new record.
    EXPECT_FALSE(rs->SetField(QStringLiteral("key"), 99));
    rs->SetField(0, QStringLiteral("lost"));
    // Moving drops the pending addition without an error, so the count below stays at 5.
    rs->MoveLast();
    EXPECT_EQ(rs->EditMode(), RecordCursor::dbEditNone);
    EXPECT_EQ(rs->RecordCount(), 5);

    rs->MoveFirst();
    ASSERT_TRUE(rs->Edit());
    // Column names match without regard to case: the value is written as "moviename" and read as
    // "MovieName".
    rs->SetField(QStringLiteral("moviename"), QStringLiteral("kept"));
    ASSERT_TRUE(rs->Update());
    EXPECT_EQ(rs->EditMode(), RecordCursor::dbEditNone);
    EXPECT_EQ(rs->Field(QStringLiteral("MovieName")).toString(), QStringLiteral("kept"));
    // A second cursor reads the table for itself, which proves the value was saved and is not just
    // held by the first cursor.
    auto again = OpenedRecordset(*db, QStringLiteral("Storage"));
    EXPECT_EQ(again->Field(0).toString(), QStringLiteral("kept"));
}

TEST_F(CursorTest, FieldTypesRoundTrip)
{
    // 5004 bytes in all: two for the start marker, 5000 of filling and two for the end marker. The
    // explicit length keeps the marker at exactly two bytes.
    const QByteArray jpeg = QByteArray("\xFF\xD8", 2) + QByteArray(5000, 'x') + "\xFF\xD9";
    ASSERT_TRUE(rs->AddNew());
    rs->SetField(QStringLiteral("MovieName"), QStringLiteral("Брат 2 — 日本"));
    rs->SetField(QStringLiteral("FileLen"), 700000);
    rs->SetField(QStringLiteral("Annotation"), QString(20000, QLatin1Char('a')));
    rs->SetField(QStringLiteral("SnapShot1"), jpeg);
    rs->SetField(QStringLiteral("SnapShot2"), QByteArray());
    EXPECT_EQ(rs->FieldSize(19), jpeg.size()); // the pending value
    ASSERT_TRUE(rs->Update());
    // Saving an addition leaves the cursor on the record that was current before AddNew, so the
    // new one has to be moved to.
    rs->MoveLast();
    EXPECT_EQ(rs->Field(0).toString(), QStringLiteral("Брат 2 — 日本"));
    EXPECT_EQ(rs->Field(12).toLongLong(), 700000);
    EXPECT_EQ(rs->Field(17).toString().size(), 20000);
    EXPECT_EQ(rs->Field(19).toByteArray(), jpeg);
    EXPECT_EQ(rs->FieldSize(19), jpeg.size());
    EXPECT_EQ(rs->FieldBytes(19, 0, 2), QByteArray("\xFF\xD8", 2));
    // The second argument is the offset and the third the length, so this reads the two bytes from
    // offset 5002, the end marker.
    EXPECT_EQ(rs->FieldBytes(19, jpeg.size() - 2, 2), QByteArray("\xFF\xD9", 2));
    // An empty picture has length 0 but is not Null; an unset one is Null.
    EXPECT_TRUE(rs->Field(20).isValid());
    EXPECT_EQ(rs->FieldSize(20), 0);
    EXPECT_FALSE(rs->Field(21).isValid());
    EXPECT_EQ(rs->FieldSize(21), 0);
    EXPECT_FALSE(rs->Field(QStringLiteral("Label")).isValid());
    // An unknown column gives the same invalid value as a Null field, so a misspelt name looks
    // like missing data.
    EXPECT_FALSE(rs->Field(QStringLiteral("NoSuchColumn")).isValid());
    EXPECT_EQ(rs->FieldOrdinal(QStringLiteral("FrontFace")), 22);
    EXPECT_EQ(rs->FieldCount(), 24);
    EXPECT_EQ(rs->FieldName(23), QStringLiteral("key"));
}

TEST_F(CursorTest, OverlongTextFailsAndLeavesFileAndEditModeAsTheyWere)
{
    struct Width
    {
        const char *column;
        int max;
    };
    // The longest text each column accepts; the loop tries one character more, which must fail,
    // and then exactly this many.
    const Width widths[] = {
        {"MovieName", 255}, {"Label", 100},    {"Janr", 100},        {"Year", 20},
        {"Country", 50},    {"Company", 1},    {"Regisser", 100},    {"Time", 30},
        {"Resolution", 20}, {"FPS", 10},       {"AudioFormat", 255}, {"CDN", 10},
        {"Video", 50},      {"FileName", 255}, {"User", 255},        {"TimeMS", 30},
    };
    for (const Width &w : widths)
    {
        SCOPED_TRACE(w.column);
        const QString column = QLatin1String(w.column);
        // Taken anew for each column, because every pass ends by saving a record and so changes
        // the file.
        const QByteArray before = FileBytes(path);
        // Widths count characters, not bytes: Cyrillic letters take two bytes each.
        ASSERT_TRUE(rs->AddNew());
        // For MovieName this is 256 letters, or 512 bytes in UTF-8, and is refused; the 255
        // letters tried next take 510 bytes and are accepted, so a limit in bytes would fail here.
        rs->SetField(column, QString(w.max + 1, QChar(0x0416)));
        QString error;
        EXPECT_FALSE(KeepError(error, rs->Update()));
        // SQLite names the CHECK constraint in its message, which shows that the table definition
        // enforces the width.
        EXPECT_TRUE(error.contains(QLatin1String("CHECK"))) << error.toStdString();
        EXPECT_EQ(rs->EditMode(), RecordCursor::dbEditAdd);
        EXPECT_EQ(FileBytes(path), before);
        // The failed Update kept the pending addition, so correcting the one field and calling
        // Update again is enough.
        rs->SetField(column, QString(w.max, QChar(0x0416)));
        EXPECT_TRUE(KeepError(error, rs->Update())) << error.toStdString();
        EXPECT_EQ(rs->EditMode(), RecordCursor::dbEditNone);
    }
    rs->MoveLast();
    ASSERT_TRUE(rs->Edit());
    rs->SetField(QStringLiteral("Year"), QStringLiteral("1999"));
    rs->SetField(QStringLiteral("Resolution"), QStringLiteral("1920 x 1080"));
    // One bad value among good ones: the whole Update must fail, not just this column.
    rs->SetField(QStringLiteral("FileLen"), QStringLiteral("not a number"));
    EXPECT_FALSE(rs->Update());
    EXPECT_EQ(rs->EditMode(), RecordCursor::dbEditInProgress);
    // A separate read-only database shows what the file really holds. TimeMS is still that of the
    // last added record and Year is still Null, so the valid values of the failed Update were not
    // saved either.
    auto freshDb = OpenedDatabase(path, true);
    auto fresh = OpenedRecordset(*freshDb, QStringLiteral("Storage"));
    fresh->MoveLast();
    EXPECT_EQ(fresh->Field(QStringLiteral("TimeMS")).toString().size(), 30); // the last added
    EXPECT_FALSE(fresh->Field(QStringLiteral("Year")).isValid());
    // Only the bad field is set again; Resolution is still pending from before and is saved with
    // it.
    rs->SetField(QStringLiteral("FileLen"), 1234);
    EXPECT_TRUE(rs->Update());
    EXPECT_EQ(rs->Field(QStringLiteral("Resolution")).toString(), QStringLiteral("1920 x 1080"));
}

TEST_F(CursorTest, ReadOnlyDatabaseRefusesChanges)
{
    // The writable cursor is released before assigning db destroys the database it was opened on.
    rs.reset();
    db = OpenedDatabase(path, true);
    ASSERT_TRUE(db && db->IsReadOnly());
    rs = OpenedRecordset(*db, QStringLiteral("Storage"));
    EXPECT_FALSE(rs->Edit());
    EXPECT_FALSE(rs->AddNew());
    EXPECT_FALSE(rs->Delete());
    EXPECT_EQ(rs->LastError(), QStringLiteral("Cannot update. Database or object is read-only."));
    EXPECT_EQ(rs->RecordCount(), 5);
}

TEST_F(CursorTest, ClosedDatabaseLeavesCursorHarmless)
{
    // The Database object stays alive here and only its connection is closed. The cursor must then
    // answer with invalid values and false, and a move must return normally.
    db->Close();
    EXPECT_FALSE(rs->Field(0).isValid());
    EXPECT_FALSE(rs->Edit());
    rs->MoveNext();
    EXPECT_FALSE(OpenedRecordset(*db, QStringLiteral("Storage")));
}

TEST_F(CursorTest, IndexNames)
{
    EXPECT_TRUE(rs->SetIndex(QStringLiteral("Key")));
    EXPECT_TRUE(rs->SetIndex(QStringLiteral("PrimaryKey")));
    // An index name that does not fit this table is refused, not ignored.
    EXPECT_FALSE(rs->SetIndex(QStringLiteral("KeyAct")));
    EXPECT_FALSE(OpenedRecordset(*db, QStringLiteral("NoTable")));
    // Table names, like column names, match without regard to case.
    EXPECT_TRUE(OpenedRecordset(*db, QStringLiteral("storage")));
}

// Walks forward and backward across the read-ahead runs and jumps at random;
// every value must belong to the record the cursor stands on.
TEST(CursorCache, ValuesFollowThePosition)
{
    const QString path = TestPath(QStringLiteral("many.mdb"));
    ASSERT_TRUE(WriteTemplate(kCatalogTemplate, path));
    {
        QString error;
        auto connection = OpenedConnection(path, false, error);
        ASSERT_TRUE(connection) << error.toStdString();
        // A single transaction covers all the inserts; otherwise SQLite would commit each of the
        // 69999 rows separately, which is far slower.
        SqliteTransaction transaction(*connection);
        ASSERT_TRUE(transaction.Begin());
        auto insert = Prepared(*connection, "INSERT INTO Storage (MovieName) VALUES (?1)");
        // The template already holds the blank record as key 1, so numbering from 2 makes each
        // film's number equal its key and brings the total to 70000.
        for (int i = 2; i <= 70000; ++i)
        {
            insert->BindText(1, QStringLiteral("film %1").arg(i));
            ASSERT_EQ(insert->Step(), SqliteStep::Done);
            // A finished statement must be reset before it can be bound and run again.
            insert->Reset();
        }
        ASSERT_TRUE(transaction.Commit());
    }
    auto db = OpenedDatabase(path, false);
    auto rs = OpenedRecordset(*db, QStringLiteral("Storage"));
    ASSERT_EQ(rs->RecordCount(), 70000); // beyond the 16-bit limit
    // Record n, counted from 0, has key n + 1: record 0 is the blank one without a name, and
    // record 1 is "film 2".
    auto name = [](int32_t n) { return n == 0 ? QString() : QStringLiteral("film %1").arg(n + 1); };
    int32_t n = 0;
    for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext(), ++n)
        ASSERT_EQ(rs->Field(0).toString(), name(n)) << n;
    EXPECT_EQ(n, 70000);
    // Here n is still 70000 from the forward walk. It is lowered before each comparison, so the
    // first check expects record 69999, "film 70000", and the loop ends after 1000 records.
    for (rs->MoveLast(); n > 69000; rs->MovePrevious())
        ASSERT_EQ(rs->Field(0).toString(), name(--n)) << n;
    // A fixed seed repeats the same jumps on every run, so a failure can be reproduced.
    QRandomGenerator random(7);
    for (int i = 0; i < 2000; ++i)
    {
        const int32_t record = int32_t(random.bounded(70000));
        // Move is relative, so starting from the first record makes the offset equal to the record
        // number.
        rs->MoveFirst();
        rs->Move(record);
        ASSERT_EQ(rs->Field(QStringLiteral("key")).toLongLong(), record + 1);
        ASSERT_EQ(rs->Field(0).toString(), name(record));
    }
}

} // namespace

namespace
{

// The engine cannot write its journal (an I/O failure): nothing reaches the
// file, the record stays in edit mode, and the same Update works once it can.
TEST_F(CursorTest, FailedWriteChangesNothing)
{
    const QString journal = path + QStringLiteral("-journal");
    // SQLite keeps its rollback journal under this name beside the database. A directory there
    // stops it from creating the file, and the inner directory keeps the outer one from being
    // removed as empty.
    ASSERT_TRUE(QDir().mkpath(journal + QStringLiteral("/blocked")));
    const QByteArray before = FileBytes(path);
    ASSERT_TRUE(rs->AddNew());
    rs->SetField(0, QStringLiteral("new"));
    rs->SetField(19, QByteArray(100000, 'p'));
    QString error;
    EXPECT_FALSE(KeepError(error, rs->Update()));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(rs->EditMode(), RecordCursor::dbEditAdd);
    EXPECT_EQ(rs->RecordCount(), 5);
    // Moving drops the pending addition and gives Delete a current record, so it is the blocked
    // write that makes Delete fail.
    rs->MoveFirst();
    EXPECT_FALSE(KeepError(error, rs->Delete()));
    EXPECT_EQ(FileBytes(path), before);

    ASSERT_TRUE(QDir(journal).removeRecursively());
    EXPECT_EQ(rs->Field(QStringLiteral("key")).toLongLong(), 1); // not deleted
    EXPECT_EQ(rs->RecordCount(), 5);
    // The addition has to be started again, because the MoveFirst above discarded the earlier one.
    ASSERT_TRUE(rs->AddNew());
    rs->SetField(0, QStringLiteral("new"));
    EXPECT_TRUE(KeepError(error, rs->Update())) << error.toStdString();
    EXPECT_EQ(rs->RecordCount(), 6);
}

} // namespace

// Films written past the cursor (an import, a folder intake) appear after a
// Requery; it is refused while an edit is pending and then changes nothing.
TEST(RecordCursorRequery, ReadsTheRecordsWrittenPastTheCursor)
{
    const QString path = MakeCatalog(QStringLiteral("requery.mdb"), {"A"});
    auto db = OpenedDatabase(path, false);
    ASSERT_TRUE(db);
    auto rs = OpenedRecordset(*db, QStringLiteral("Storage"));
    ASSERT_EQ(rs->RecordCount(), 2);
    // These rows go straight through the connection, so the cursor is not told of them and still
    // counts the two records it found when opened.
    ASSERT_TRUE(db->Connection()->Execute(
        "INSERT INTO Storage (MovieName) VALUES ('B'), ('C')"));
    EXPECT_EQ(rs->RecordCount(), 2);

    ASSERT_TRUE(rs->Edit());
    QString error;
    EXPECT_FALSE(KeepError(error, rs->Requery()));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(rs->RecordCount(), 2);
    // The refused Requery left the edit pending; it has to be ended before the next attempt can
    // succeed.
    rs->CancelUpdate();

    ASSERT_TRUE(KeepError(error, rs->Requery())) << error.toStdString();
    // The blank record, A, B and C.
    EXPECT_EQ(rs->RecordCount(), 4);
    EXPECT_FALSE(rs->IsBOF());
    rs->MoveLast();
    EXPECT_EQ(rs->Field(0).toString(), QStringLiteral("C"));
}
