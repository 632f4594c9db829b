/*
 * Writes the catalogue and people templates to disk and checks what a new database starts with:
 * its columns, index, metadata and single blank record. Further tests cover the length limit on
 * people's names, failed template writes and the keys given to films added later.
 */
#include "StorageTestUtil.h"

#include "platform/Sqlite.h"
#include "storage/CatalogSchema.h"
#include "StatusValues.h"

#include <QFileInfo>

namespace
{

TEST(Templates, HoldTheTableAndOneBlankRecord)
{
    struct Case
    {
        int id;
        const char *table;
        QStringList columns;
        const char *index;
        const char *content;
    };
    const Case cases[] = {
        {kCatalogTemplate, "Storage", StorageColumns(), "Key", "catalogue"},
        {kPeopleTemplate, "Acter", ActerColumns(), "KeyAct", "people"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.table);
        const QString path = TestPath(QStringLiteral("t%1.mdb").arg(c.id));
        ASSERT_TRUE(WriteTemplate(c.id, path));
        auto db = OpenedDatabase(path, true);
        ASSERT_TRUE(db);
        EXPECT_TRUE(db->IntegrityCheck());
        auto rs = OpenedRecordset(*db, QLatin1String(c.table));
        ASSERT_TRUE(rs);
        EXPECT_TRUE(rs->SetIndex(QLatin1String(c.index)));
        ASSERT_EQ(rs->FieldCount(), c.columns.size());
        for (int i = 0; i < c.columns.size(); ++i)
            EXPECT_EQ(rs->FieldName(i), c.columns[i]);
        ASSERT_EQ(rs->RecordCount(), 1);
        // Stops before the last column, which is the key. Every other field of the blank record
        // must be null, while the key is already 1.
        for (int i = 0; i + 1 < rs->FieldCount(); ++i)
            EXPECT_FALSE(rs->Field(i).isValid()) << i;
        EXPECT_EQ(rs->Field(QStringLiteral("key")).toLongLong(), 1);

        auto connection = OpenedConnection(path, true);
        EXPECT_EQ(
            QueriedValue(*connection, "SELECT value FROM TvkMeta WHERE name = 'SchemaVersion'"),
            QVariant(QString::number(kSchemaVersion)));
        EXPECT_EQ(QueriedValue(*connection, "SELECT value FROM TvkMeta WHERE name = 'Content'"),
                  QVariant(QLatin1String(c.content)));
        // In delete mode SQLite removes its rollback journal after each transaction, so an idle
        // database is a single file.
        EXPECT_EQ(QueriedValue(*connection, "PRAGMA journal_mode"),
                  QVariant(QStringLiteral("delete")));
    }
}

TEST(Templates, PeopleNamesAreAtMost100Characters)
{
    const QString path = TestPath(QStringLiteral("people.mdb"));
    ASSERT_TRUE(WriteTemplate(kPeopleTemplate, path));
    auto db = OpenedDatabase(path, false);
    auto rs = OpenedRecordset(*db, QStringLiteral("Acter"));
    ASSERT_TRUE(rs->Edit());
    // This Cyrillic letter takes two bytes in UTF-8, so the 100 accepted below make 200 bytes. The
    // limit therefore counts characters, not bytes.
    rs->SetField(QStringLiteral("Name"), QString(101, QChar(0x0416)));
    EXPECT_FALSE(rs->Update());
    // A refused Update leaves the edit open, which lets the name be corrected and saved without
    // calling Edit again.
    EXPECT_EQ(rs->EditMode(), RecordCursor::dbEditInProgress);
    rs->SetField(QStringLiteral("Name"), QString(100, QChar(0x0416)));
    rs->SetField(QStringLiteral("Bio"), QString(70000, QLatin1Char('b')));
    EXPECT_TRUE(rs->Update());
}

TEST(Templates, WriteFailuresAreReported)
{
    QString error;
    EXPECT_FALSE(KeepError(error, WriteTemplate(103, TestPath(QStringLiteral("x.mdb")))));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(KeepError(
        error, WriteTemplate(kCatalogTemplate, TestPath(QStringLiteral("no/such/x.mdb")))));
    const QString readOnly = TestPath(QStringLiteral("ro.mdb"));
    WriteBytes(readOnly, "keep");
    QFile::setPermissions(readOnly, QFile::ReadOwner);
    EXPECT_FALSE(KeepError(error, WriteTemplate(kCatalogTemplate, readOnly)));
    // The failed write must leave the existing file's content as it was, not emptied or half
    // replaced.
    EXPECT_EQ(FileBytes(readOnly), QByteArray("keep"));
}

TEST(Templates, NewKeysFollowTheBlankRecord)
{
    const QString path = MakeCatalog(QStringLiteral("tvk.mdb"), {"A", "B"});
    auto db = OpenedDatabase(path, true);
    auto rs = OpenedRecordset(*db, QStringLiteral("Storage"));
    rs->MoveLast();
    // The blank record holds key 1, so "A" gets 2 and "B" gets 3.
    EXPECT_EQ(rs->Field(QStringLiteral("key")).toLongLong(), 3);
}

} // namespace
