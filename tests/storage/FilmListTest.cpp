/*
 * Checks the film list's walks against other ways of reading the same records. Each test builds a
 * small catalogue in which most texts name their field and film, so a value from the wrong column
 * or row stands out. The walk is compared with a recordset cursor, then with itself once the
 * ListCover index is gone and again after a writable open has brought it back. The raw row walk is
 * compared with the one that gives finished values.
 */
#include "StorageTestUtil.h"

#include "platform/Sqlite.h"
#include "storage/CatalogFiles.h"
#include "storage/FilmList.h"
#include "StatusValues.h"

#include <QFile>

namespace
{

// Column 3 of EXPLAIN QUERY PLAN is the readable detail; the lines are joined so a caller can
// search the whole plan at once.
QString PlanOf(SqliteConnection &connection, const QByteArray &sql)
{
    auto plan = Prepared(connection, "EXPLAIN QUERY PLAN " + sql);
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
    std::vector<Film> films(static_cast<size_t>(count));
    for (int n = 0; n < count; ++n)
    {
        Film &film = films[size_t(n)];
        // Film 2 gets the number 2012 in field 12, the letter c in field 5 and texts such as "f1
        // n2" elsewhere.
        for (int f = 0; f < FilmList::kFields; ++f)
            film.SetValue(f, f == 12 ? QVariant(qint64(n * 1000 + f))
                             : f == 5
                                 ? QVariant(QString(QChar(u'a' + n % 26))) // one character wide
                                 : QVariant(QStringLiteral("f%1 n%2").arg(f).arg(n)));
        film.shots[0] = QByteArray(5000, char(n));
    }
    return BuildCatalog(TestPath(name), films);
}

std::vector<std::pair<int64_t, FilmList::Fields>> Walked(Database &db)
{
    std::vector<std::pair<int64_t, FilmList::Fields>> rows;
    EXPECT_TRUE(FilmList::Walk(db, [&](int64_t key, const FilmList::Fields &fields) {
        rows.emplace_back(key, fields);
    }));
    return rows;
}

void DropIndex(const QString &path)
{
    QString error;
    auto connection = OpenedConnection(path, false, error);
    ASSERT_TRUE(connection) << error.toStdString();
    ASSERT_TRUE(KeepError(error, connection->Execute("DROP INDEX \"ListCover\"")))
        << error.toStdString();
    // As a catalogue of schema version 1 has it.
    ASSERT_TRUE(KeepError(
        error, connection->Execute("UPDATE TvkMeta SET value = '1' WHERE name = 'SchemaVersion'")))
        << error.toStdString();
}

} // namespace

TEST(FilmList, TheWalkReadsTheCoveringIndexAndGivesTheCursorsRecords)
{
    const QString path = FilmsWithPictures(QStringLiteral("list.mdb"), 30);
    auto db = OpenedDatabase(path, true);
    ASSERT_TRUE(db);
    SqliteConnection &connection = *db->Connection();
    ASSERT_TRUE(FilmList::HasIndex(connection));
    const QString plan = PlanOf(connection, FilmList::WalkSql(true));
    EXPECT_TRUE(plan.contains(QStringLiteral("COVERING INDEX ListCover"))) << plan.toStdString();

    const auto rows = Walked(*db);
    auto rs = OpenedRecordset(*db, QStringLiteral("Storage"));
    // With equal counts the two can be stepped side by side without the cursor running out.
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
    // Taken while the index is still there, as the reference for both later walks.
    std::vector<std::pair<int64_t, FilmList::Fields>> indexed;
    {
        auto db = OpenedDatabase(path, true);
        indexed = Walked(*db);
    }
    DropIndex(path);
    // With no write permission the index can't be added, so the walk has to give the same rows
    // without it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup);
    {
        auto db = OpenedDatabase(path, true);
        ASSERT_TRUE(db);
        EXPECT_FALSE(FilmList::HasIndex(*db->Connection()));
        EXPECT_EQ(Walked(*db), indexed);
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    {
        TestCatalogState state;
        // A writable open through OpenCatalogFile is what puts the index back; it needs the write
        // permission restored just above.
        ASSERT_TRUE(OpenCatalogFile(state, path, false).IsOk());
        EXPECT_TRUE(FilmList::HasIndex(*state.m_dbCatalog->Connection()));
        EXPECT_EQ(Walked(*state.m_dbCatalog), indexed);
    }
}

// The values of the rows as the engine holds them: the kind of each, the
// bytes of a text, and the value WalkColumns makes of it, in key order.
TEST(FilmList, TheRowWalkShowsEachValueAsTheEngineHoldsIt)
{
    const QString path = FilmsWithPictures(QStringLiteral("rows.mdb"), 3);
    {
        QString error;
        auto connection = OpenedConnection(path, false, error);
        ASSERT_TRUE(connection) << error.toStdString();
        // A blob and a Null in text columns, as another program may leave them.
        ASSERT_TRUE(
            KeepError(error, connection->Execute("UPDATE Storage SET Label = x'4142', Janr = NULL, "
                                                 "Annotation = 'Фильм' WHERE \"key\" = "
                                                 "(SELECT max(\"key\") FROM Storage)")))
            << error.toStdString();
    }
    auto db = OpenedDatabase(path, true);
    ASSERT_TRUE(db);
    const QStringList columns = {"Label", "Janr", "FileLen", "Annotation"};
    std::vector<std::pair<int64_t, QVariantList>> byValue;
    ASSERT_TRUE(FilmList::WalkColumns(*db, columns, [&](int64_t key, const QVariantList &values) {
        byValue.emplace_back(key, values);
    }));
    struct Kinds
    {
        // A number is none of the three, so integer below has all flags false.
        bool null, blob, text;
    };
    std::vector<std::array<Kinds, 4>> kinds;
    std::vector<QByteArray> labels;
    size_t n = 0;
    ASSERT_TRUE(FilmList::WalkRows(*db, columns, [&](const FilmList::RowValues &row) {
        // Keeps byValue[n] in range. It leaves only the lambda, not the test, so the walk goes on
        // and the counts are checked again afterwards.
        ASSERT_LT(n, byValue.size());
        EXPECT_EQ(row.Key(), byValue[n].first);
        std::array<Kinds, 4> &k = kinds.emplace_back();
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_EQ(row.Value(c), byValue[n].second[c]) << n << " " << c;
            k[size_t(c)] = {row.IsNull(c), row.IsBlob(c), row.IsText(c)};
        }
        // Pushes an empty array for anything but text, so labels keeps one entry per row and its
        // indexes match those of kinds.
        labels.push_back(row.IsText(0) ? row.Utf8(0).toByteArray() : QByteArray());
        ++n;
    }));
    ASSERT_EQ(n, byValue.size());
    ASSERT_EQ(n, size_t(4)); // the template's blank record and three films
    // Row 0 is the template's blank record, so row 1 is film 0, and Label is field 1.
    EXPECT_EQ(labels[1], QByteArray("f1 n0"));
    const Kinds text{false, false, true}, null{true, false, false}, blob{false, true, false},
        integer{false, false, false};
    const auto same = [](const Kinds &a, const Kinds &b) {
        return a.null == b.null && a.blob == b.blob && a.text == b.text;
    };
    EXPECT_TRUE(same(kinds[1][0], text));
    EXPECT_TRUE(same(kinds[1][2], integer));
    // Row 3 has the highest key, the one the UPDATE changed.
    EXPECT_TRUE(same(kinds[3][0], blob));
    EXPECT_TRUE(same(kinds[3][1], null));
    EXPECT_TRUE(same(kinds[3][3], text));
    // The bytes 41 and 42 hex are A and B; the value stays a byte array and isn't turned into a
    // text.
    EXPECT_EQ(byValue[3].second[0], QVariant(QByteArray("AB")));
}
