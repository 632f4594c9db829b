/*
 * Checks that the list walk gives the same rows whether or not the covering index exists, and that
 * the rows match what a cursor reads. The helpers build a catalogue whose values tell field and
 * film apart, collect a walk into a vector, and turn the file back into an older one. The second
 * test takes one file through three openings: with the index, without it and read-only, then
 * writable, where opening it as a catalogue puts the index back.
 */
#include "StorageTestUtil.h"

#include "platform/Sqlite.h"
#include "storage/CatalogFiles.h"
#include "storage/FilmList.h"

#include <QFile>

namespace
{

// The fourth column of SQLite's query plan holds the readable text, such as which index is used.
// If the statement does not prepare, the test is marked failed and the text stays empty.
QString PlanOf(SqliteConnection &connection, const QByteArray &sql)
{
    auto plan = connection.Prepare("EXPLAIN QUERY PLAN " + sql);
    EXPECT_TRUE(plan);
    QString text;
    while (plan && plan->Step() == SqliteStep::Row)
        text += plan->ColumnText(3) + QLatin1Char('\n');
    return text;
}

// Films with texts in every list column and a picture, so a walk that read the
// wrong columns or the pictures would show it.
QString FilmsWithPictures(const QString &name, int count)
{
    const QString path = TestPath(name);
    EXPECT_TRUE(WriteTemplate(kCatalogTemplate, path));
    auto db = Database::OpenDatabase(path, false);
    auto rs = db->OpenRecordset(QStringLiteral("Storage"));
    for (int n = 0; n < count; ++n)
    {
        EXPECT_TRUE(rs->AddNew());
        // Each value names its field and film: film 3 has "f4 n3" in field 4 and 3012 in field 12.
        // The letters of field 5 repeat after 26 films.
        for (int f = 0; f < FilmList::kFields; ++f)
            rs->SetField(f, f == 12  ? QVariant(qint64(n * 1000 + f))
                            : f == 5 ? QVariant(QString(QChar(u'a' + n % 26))) // one character wide
                                     : QVariant(QStringLiteral("f%1 n%2").arg(f).arg(n)));
        rs->SetField(QStringLiteral("SnapShot1"), QByteArray(5000, char(n)));
        EXPECT_TRUE(rs->Update());
    }
    return path;
}

// The callback gets the fields by reference, so each row is copied into the vector to outlast the
// call.
std::vector<std::pair<int64_t, FilmList::Fields>> Walked(Database &db)
{
    std::vector<std::pair<int64_t, FilmList::Fields>> rows;
    EXPECT_TRUE(FilmList::Walk(db, [&](int64_t key, const FilmList::Fields &fields) {
        rows.emplace_back(key, fields);
    }));
    return rows;
}

// A failed ASSERT here leaves only this helper; the calling test goes on with the file as it then
// is.
void DropIndex(const QString &path)
{
    QString error;
    auto connection = SqliteConnection::Open(path, false, &error);
    ASSERT_TRUE(connection) << error.toStdString();
    ASSERT_TRUE(connection->Execute("DROP INDEX \"ListCover\"", &error)) << error.toStdString();
    // As a catalogue of schema version 1 has it.
    ASSERT_TRUE(connection->Execute("UPDATE TvkMeta SET value = '1' WHERE name = 'SchemaVersion'",
                                    &error))
        << error.toStdString();
}

} // namespace

TEST(FilmList, TheWalkReadsTheCoveringIndexAndGivesTheCursorsRecords)
{
    const QString path = FilmsWithPictures(QStringLiteral("list.mdb"), 30);
    auto db = Database::OpenDatabase(path, true);
    ASSERT_TRUE(db);
    SqliteConnection &connection = *db->Connection();
    ASSERT_TRUE(FilmList::HasIndex(connection));
    const QString plan = PlanOf(connection, FilmList::WalkSql(true));
    EXPECT_TRUE(plan.contains(QStringLiteral("COVERING INDEX ListCover"))) << plan.toStdString();

    const auto rows = Walked(*db);
    auto rs = db->OpenRecordset(QStringLiteral("Storage"));
    // The loop below runs over the walk's rows, so records missing at the end of the walk would go
    // unnoticed without this comparison.
    ASSERT_EQ(int(rows.size()), rs->RecordCount());
    rs->MoveFirst();
    for (const auto &[key, fields] : rows)
    {
        ASSERT_FALSE(rs->IsEOF());
        EXPECT_EQ(key, rs->Field(QStringLiteral("key")).toLongLong());
        for (int f = 0; f < FilmList::kFields; ++f)
            EXPECT_EQ(fields[size_t(f)], rs->Field(f)) << f;
        rs->MoveNext();
    }
}

TEST(FilmList, AnOlderCatalogueGetsTheIndexAndAReadOnlyOneListsWithout)
{
    const QString path = FilmsWithPictures(QStringLiteral("old.mdb"), 12);
    // Declared outside the block because the rows must outlive the database, which closes at the
    // brace before the index is dropped.
    std::vector<std::pair<int64_t, FilmList::Fields>> indexed;
    {
        auto db = Database::OpenDatabase(path, true);
        indexed = Walked(*db);
    }
    DropIndex(path);
    // Without write permission the file has to be listed as it stands, so the rows must come out
    // the same with no index to read.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup);
    {
        auto db = Database::OpenDatabase(path, true);
        ASSERT_TRUE(db);
        EXPECT_FALSE(FilmList::HasIndex(*db->Connection()));
        EXPECT_EQ(Walked(*db), indexed);
    }
    // Write permission has to return before the next opening, which must add the index to the
    // file.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    {
        TestCatalogState state;
        ASSERT_TRUE(OpenCatalogFile(state, path, false).IsOk());
        EXPECT_TRUE(FilmList::HasIndex(*state.m_dbCatalog->Connection()));
        EXPECT_EQ(Walked(*state.m_dbCatalog), indexed);
    }
}
