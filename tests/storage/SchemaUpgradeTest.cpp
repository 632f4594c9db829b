#include "StorageTestUtil.h"

#include "platform/Sqlite.h"
#include "storage/CatalogFiles.h"
#include "storage/CatalogSchema.h"
#include "StatusValues.h"

#include <QFileInfo>

#include <QCryptographicHash>
#include <QRegularExpression>

namespace
{

QString StorageSql(SqliteConnection &connection)
{
    return QueriedValue(connection,
                        "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'Storage'")
        .toString();
}

QByteArray Digest(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
               ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
               : QByteArray();
}

// A catalogue as earlier builds wrote it: Time took at most 10 characters.
// Films "A" (with a picture) and "B"; the film after them was deleted, so
// the key counter stands above the last key.
QString MakeNarrowCatalog()
{
    QFile schema(QStringLiteral(TVK_SOURCE_DIR "/resources/catalog.sql"));
    EXPECT_TRUE(schema.open(QIODevice::ReadOnly));
    QString sql = QString::fromUtf8(schema.readAll());
    EXPECT_EQ(sql.count(QStringLiteral("length(Time) <= 30")), 1);
    sql.replace(QStringLiteral("length(Time) <= 30"), QStringLiteral("length(Time) <= 10"));
    // Version 1: no list index yet.
    const QString current = QStringLiteral("('SchemaVersion', '%1')").arg(kSchemaVersion);
    EXPECT_EQ(sql.count(current), 1);
    sql.replace(current, QStringLiteral("('SchemaVersion', '1')"));
    const qsizetype index = sql.indexOf(QStringLiteral("CREATE INDEX \"ListCover\""));
    EXPECT_GE(index, 0);
    sql.truncate(index); // the last statement of the schema
    const QString path = TestPath(QStringLiteral("narrow.mdb"));
    QFile::remove(path);
    QString error;
    auto connection = OpenedConnection(path, false, error, true);
    EXPECT_TRUE(connection) << error.toStdString();
    // One statement at a time; statements end at a semicolon closing a line.
    QStringList statements = sql.split(QRegularExpression(QStringLiteral(";\\s*\\n")));
    statements << QStringLiteral(
                      "INSERT INTO Storage (MovieName, Time, SnapShot1) VALUES ('A', '01:32:05', "
                      "x'FFD8FFD9')")
               << QStringLiteral("INSERT INTO Storage (MovieName, Time) VALUES ('B', '00:10:00')")
               << QStringLiteral("INSERT INTO Storage (MovieName) VALUES ('C')")
               << QStringLiteral("DELETE FROM Storage WHERE MovieName = 'C'");
    for (const QString &statement : statements)
    {
        const QString code = statement.split(u'\n')
                                 .filter(QRegularExpression(QStringLiteral("^\\s*[^-\\s]")))
                                 .join(u'\n');
        if (!code.trimmed().isEmpty())
        {
            EXPECT_TRUE(KeepError(error, connection->Execute(statement.toUtf8())))
                << error.toStdString();
        }
    }
    return path;
}

} // namespace

// Opened for writing, a version 1 catalogue becomes version 2: Time widened in
// place (no row copied) and the list's covering index made.
TEST(SchemaUpgrade, ANarrowTimeColumnIsWidenedAndTheFilmsStay)
{
    const QString path = MakeNarrowCatalog();
    const qint64 sizeBefore = QFileInfo(path).size();
    {
        TestCatalogState state;
        ASSERT_TRUE(OpenCatalogFile(state, path, false).IsOk());
        EXPECT_LE(QFileInfo(path).size(), sizeBefore + 64 * 1024) << "the table was copied";
        RecordCursor *rs = state.m_rsCatalog.get();
        ASSERT_TRUE(rs);
        ASSERT_EQ(rs->RecordCount(), 2);
        rs->MoveFirst();
        EXPECT_EQ(rs->Field(QStringLiteral("MovieName")).toString(), "A");
        EXPECT_EQ(rs->Field(QStringLiteral("Time")).toString(), "01:32:05");
        EXPECT_EQ(rs->FieldBytes(19), QByteArray("\xFF\xD8\xFF\xD9", 4));
        EXPECT_EQ(rs->Field(QStringLiteral("key")).toLongLong(), 1);
        // A film of two weeks is saved now.
        ASSERT_TRUE(rs->Edit());
        rs->SetField(QStringLiteral("Time"), QStringLiteral("13:21:20:00"));
        QString error;
        EXPECT_TRUE(KeepError(error, rs->Update())) << error.toStdString();
        // Keys go on after the deleted film's.
        ASSERT_TRUE(rs->AddNew());
        rs->SetField(QStringLiteral("MovieName"), QStringLiteral("D"));
        ASSERT_TRUE(KeepError(error, rs->Update())) << error.toStdString();
        rs->MoveLast();
        EXPECT_EQ(rs->Field(QStringLiteral("key")).toLongLong(), 4);
        // 31 characters are still refused.
        ASSERT_TRUE(rs->Edit());
        rs->SetField(QStringLiteral("Time"), QString(31, QLatin1Char('9')));
        EXPECT_FALSE(KeepError(error, rs->Update()));
        rs->CancelUpdate();
    }
    QString error;
    auto connection = OpenedConnection(path, true, error);
    ASSERT_TRUE(connection) << error.toStdString();
    const QString sql = StorageSql(*connection);
    EXPECT_TRUE(sql.contains(QStringLiteral("length(Time) <= 30"))) << sql.toStdString();
    EXPECT_TRUE(sql.contains(QStringLiteral("length(Resolution) <= 20")));
    EXPECT_EQ(QueriedValue(*connection,
                           "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND "
                           "name = 'Key' AND tbl_name = 'Storage'")
                  .toInt(),
              1);
    EXPECT_EQ(QueriedValue(*connection, "PRAGMA integrity_check").toString(), "ok");
    EXPECT_EQ(QueriedValue(*connection, "SELECT value FROM TvkMeta WHERE name = 'SchemaVersion'"),
              QVariant(QString::number(kSchemaVersion)));
    EXPECT_EQ(
        QueriedValue(*connection, "SELECT count(*) FROM sqlite_master WHERE name = 'ListCover'")
            .toInt(),
        1);
}

TEST(SchemaUpgrade, CurrentAndReadOnlyCatalogsAreLeftUntouched)
{
    // A catalogue made from today's template needs nothing.
    const QString current = MakeCatalog(QStringLiteral("current.mdb"), {"A"});
    const QByteArray before = Digest(current);
    ASSERT_TRUE(OpenedDatabase(current, false));
    EXPECT_EQ(Digest(current), before);

    // One opened for reading keeps its narrow column and still reads.
    const QString narrow = MakeNarrowCatalog();
    const QByteArray narrowBefore = Digest(narrow);
    {
        TestCatalogState state;
        ASSERT_TRUE(OpenCatalogFile(state, narrow, true).IsOk());
        EXPECT_EQ(state.m_rsCatalog->RecordCount(), 2);
    }
    EXPECT_EQ(Digest(narrow), narrowBefore);
}
