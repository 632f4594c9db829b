/*
 * Checks the conversion between a film's text fields and its catalogue columns, in both
 * directions. FilmFieldsFrom pulls values through a lookup by column name and FilmColumnsToStore
 * returns an ordered list of name and value pairs, so most tests use a hash in place of a record.
 * The last test goes through a real table with StoreFilmFieldsInto and LoadFilmFieldsFrom. Storing
 * also changes its argument: a FileName that is too long is shortened in the caller's fields.
 */
#include "editor/FilmFields.h"

#include "CatalogBuilder.h"
#include "StatusValues.h"
#include "TestSupport.h"
#include "platform/Sqlite.h"
#include "storage/Database.h"
#include "storage/RecordCursor.h"

#include <QHash>
#include <gtest/gtest.h>

namespace
{

// Gives lookup by name but loses the order, and a repeated name would keep just its last value. A
// test of order or duplicates has to look at the list itself.
QHash<QString, QVariant> ToHash(const QList<QPair<QString, QVariant>> &columns)
{
    QHash<QString, QVariant> h;
    for (const auto &[name, value] : columns)
        h.insert(name, value);
    return h;
}

} // namespace

TEST(FilmFields, ReadsEveryColumnAsText)
{
    const QHash<QString, QVariant> record{{"MovieName", "Солярис"},
                                          {"Label", "A1"},
                                          {"Janr", "Драма"},
                                          {"Country", "СССР"},
                                          {"Year", "1972"},
                                          {"Regisser", "Тарковский"},
                                          {"Role", "Банионис, Бондарчук"},
                                          {"User", "Петров"},
                                          {"CDN", "2"},
                                          {"FileName", "/films/solaris.avi"},
                                          {"Annotation", "Станция"},
                                          {"FileLen", qint64(1432576)},
                                          {"Time", "02:46:45"},
                                          {"Video", "XVID - XviD"},
                                          {"FPS", "25"},
                                          {"Resolution", "640 x 272"},
                                          {"AudioFormat", "48000 Stereo"},
                                          {"TimeMS", "10005"}};
    const FilmFields f = FilmFieldsFrom([&](const QString &n) { return record.value(n); });
    EXPECT_EQ(f.MovieName, "Солярис");
    EXPECT_EQ(f.Role, "Банионис, Бондарчук");
    EXPECT_EQ(f.FileLen, "1432576"); // the number arrives as decimal text
    EXPECT_EQ(f.TimeMS, "10005");
    EXPECT_EQ(f.Resolution, "640 x 272");

    // Null and missing columns read as empty text.
    const FilmFields empty = FilmFieldsFrom([](const QString &) { return QVariant(); });
    // The lookup returned an invalid QVariant for each name, the same thing QHash::value gives for
    // a name it lacks.
    EXPECT_TRUE(empty.MovieName.isEmpty());
    EXPECT_TRUE(empty.FileLen.isEmpty());
}

TEST(FilmFields, ClearedRecordAndItsStoredValues)
{
    FilmFields f = ClearedFilmFields();
    EXPECT_EQ(f.CDN, "0");
    EXPECT_TRUE(f.MovieName.isEmpty());
    const auto stored = ToHash(FilmColumnsToStore(f));
    // A film saved without a file.
    EXPECT_EQ(stored["FileLen"].toLongLong(), 0);
    EXPECT_EQ(stored["Time"].toString(), "00:00:00");
    EXPECT_EQ(stored["FPS"].toString(), "0");
    EXPECT_EQ(stored["TimeMS"].toString(), "0");
    EXPECT_EQ(stored["CDN"].toString(), "0");
    // On a const hash, operator[] returns a default QVariant for a missing name, so these
    // empty-text checks would pass without the column too. The exact list in
    // SaveOrderAndConversions is what proves that the columns are there.
    EXPECT_EQ(stored["Video"].toString(), "");
    EXPECT_EQ(stored["Resolution"].toString(), "");
    EXPECT_EQ(stored["AudioFormat"].toString(), "");
    // Names left out of the list are not written by a save built from it.
    EXPECT_FALSE(stored.contains("Company"));
    EXPECT_FALSE(stored.contains("key"));
}

TEST(FilmFields, SaveOrderAndConversions)
{
    FilmFields f;
    // 300 characters, with the cut falling inside the b's: keeping the last 255 leaves only b's,
    // while keeping the first 255 would leave 45 a's in front.
    f.FileName = QString(45, 'a') + QString(255, 'b');
    f.Video = QString(60, 'v');
    f.AudioFormat = QString(300, 'x');
    f.FileLen = "";
    f.Time = "01:32:05";
    const auto columns = FilmColumnsToStore(f);
    QStringList order;
    for (const auto &c : columns)
        order << c.first;
    // Comparing the joined names pins the order and the full set at once: an added, dropped or
    // repeated column changes the text.
    EXPECT_EQ(order.join(','),
              "FileLen,Time,Video,FPS,Resolution,AudioFormat,TimeMS,MovieName,"
              "Label,Janr,Country,Year,Regisser,Role,User,CDN,FileName,Annotation");
    const auto stored = ToHash(columns);
    EXPECT_EQ(stored["FileName"].toString(), QString(255, 'b')); // its last 255
    EXPECT_EQ(f.FileName, QString(255, 'b'));                    // and the box shows them
    EXPECT_EQ(stored["Video"].toString(), QString(50, 'v'));     // its first 50
    EXPECT_EQ(stored["AudioFormat"].toString().size(), 255);
    EXPECT_EQ(stored["FileLen"].toLongLong(), 0);
    EXPECT_EQ(stored["Time"].toString(), "01:32:05");

    const struct
    {
        // Leading digits count and the rest is dropped, so "12abc" gives 12, and no digits give 0.
        // 3000000000 is above 2147483647, so it fails if the length ever passes through a 32-bit
        // int.
        const char *fileLen;
        qint64 stored;
    } lengths[] = {{"716800", 716800}, {"", 0}, {"12abc", 12}, {"3000000000", 3000000000}};
    for (const auto &c : lengths)
    {
        FilmFields g = ClearedFilmFields();
        g.FileLen = c.fileLen;
        EXPECT_EQ(ToHash(FilmColumnsToStore(g))["FileLen"].toLongLong(), c.stored) << c.fileLen;
    }
}

TEST(FilmFields, RoundTripThroughTheColumns)
{
    FilmFields f = ClearedFilmFields();
    f.MovieName = "Title";
    f.Country = "Франция";
    f.FileLen = "42";
    f.Time = "00:10:00";
    f.TimeMS = "600";
    QHash<QString, QVariant> record = ToHash(FilmColumnsToStore(f));
    const FilmFields back = FilmFieldsFrom([&](const QString &n) { return record.value(n); });
    EXPECT_EQ(back.MovieName, f.MovieName);
    EXPECT_EQ(back.Country, f.Country);
    // FileLen changes type on the way, from the text "42" to a number and back to text.
    EXPECT_EQ(back.FileLen, "42");
    EXPECT_EQ(back.Time, f.Time);
    EXPECT_EQ(back.TimeMS, f.TimeMS);
    EXPECT_EQ(back.CDN, "0");
}

TEST(FilmFields, TheSaveCutsToTheWidthsOfTheCataloguesTable)
{
    // Video 10 and FileName 8 wide in this file, not the template's 50 and 255.
    const QString path = TestPath("film_fields_widths.mdb");
    // No films are passed in, so the table can be dropped and made again without losing rows.
    BuildCatalog(path, std::vector<Film>{});
    {
        QString error;
        auto connection = OpenedConnection(path, false, error);
        ASSERT_TRUE(connection) << error.toStdString();
        // SQLite keeps the CREATE TABLE text in sqlite_master, and the widths are length checks
        // inside it. The text has to be read before the DROP, which removes that row too.
        QString sql =
            QueriedValue(*connection, "SELECT sql FROM sqlite_master WHERE name = 'Storage'")
                .toString();
        // replace() does nothing if the text is not found. The width would then stay at 50, all 30
        // v's would be stored and the Video check at the end would fail.
        sql.replace(QLatin1String("length(Video) <= 50"), QLatin1String("length(Video) <= 10"));
        sql.replace(QLatin1String("length(FileName) <= 255"),
                    QLatin1String("length(FileName) <= 8"));
        ASSERT_TRUE(KeepError(error, connection->Execute("DROP TABLE Storage")));
        ASSERT_TRUE(KeepError(error, connection->Execute(sql.toUtf8()))) << error.toStdString();
    }
    // The connection above ended with its block, so the table is opened with its new definition
    // already in place.
    auto db = OpenedDatabase(path, false);
    auto rs = OpenedRecordset(*db, QStringLiteral("Storage"));
    FilmFields f = ClearedFilmFields();
    f.MovieName = "Title";
    f.Video = QString(30, 'v');
    f.FileName = "/films/a-long-name.avi";
    // AddNew starts the record, the store fills it and Update writes it, in that order.
    ASSERT_TRUE(rs->AddNew());
    ASSERT_TRUE(StoreFilmFieldsInto(*rs, f));
    QString error;
    ASSERT_TRUE(KeepError(error, rs->Update())) << error.toStdString();
    // The last 8 characters of "/films/a-long-name.avi" are "name.avi".
    EXPECT_EQ(f.FileName, "name.avi"); // the box shows what was stored
    rs->MoveLast();
    const FilmFields back = LoadFilmFieldsFrom(*rs);
    // Video is cut at the other end: the first 10 of its 30 characters stay.
    EXPECT_EQ(back.Video, QString(10, 'v'));
    EXPECT_EQ(back.FileName, "name.avi");
    EXPECT_EQ(back.MovieName, "Title");
    EXPECT_EQ(back.Time, "00:00:00");
    EXPECT_EQ(back.FileLen, "0");
}
