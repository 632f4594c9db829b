/*
 * Runs the film store against real catalogue files made from the template, or from the template
 * with its Storage table redeclared. Films go in through StoreFilm, UpdateFilm, AddFilm or a
 * cursor edit, and come back through ReadFilm or WalkFilms to be compared with what was sent. The
 * widths and ranges that FilmSchema reads from the table decide what is cut, what is refused
 * before the engine sees it, and what is left for the engine to refuse. Refusals are checked by
 * counting rows before and after.
 */
#include "StorageTestUtil.h"

#include "platform/Sqlite.h"
#include "storage/FilmStore.h"

namespace
{

// A film with a value of its own in every column, so that a column written
// into or read from the wrong place shows.
Film EveryColumn()
{
    Film film;
    for (int c = 0; c < FilmColumn::kCount; ++c)
    {
        // Text gives null for a column that holds no text, so those are skipped here and the
        // number and pictures are filled in below. A text column numbered 12 gets "12".
        if (QString *text = film.Text(c))
            *text = QStringLiteral("%1").arg(c); // within every width, Company's 1 aside
    }
    // Overwrites the column number, which can be two digits long, with a single character that
    // fits.
    film.Company = QStringLiteral("C");
    // Cyrillic letters and a line break, so an encoding slip or a cut at the newline would show in
    // the comparison.
    film.Annotation = QStringLiteral("Строка\nс переводом");
    film.FileLen = 700123;
    // Picture bytes with NULs and high bytes, each of its own size.
    for (int i = 0; i < 3; ++i)
        film.shots[size_t(i)] = QByteArray("\xFF\xD8\x00", 3) + QByteArray(1000 * (i + 1), char(i));
    // The explicit length is needed: the array starts with a NUL, and without the 4 it would be
    // built empty.
    film.cover = QByteArray("\x00\x01\x02\xFE", 4);
    return film;
}

// The template's catalogue with Storage declared anew from its own text after
// `edit`, so that a test sees the widths come from the file's table.
QString CatalogWithTable(const QString &name, const std::function<void(QString &)> &edit)
{
    // The edit works by text replacement, so wording that is not found leaves the table as the
    // template declares it. The template's own Storage rows go with the drop, so callers start
    // from an empty table.
    const QString path = TestPath(name);
    EXPECT_TRUE(WriteTemplate(kCatalogTemplate, path));
    QString error;
    auto connection = OpenedConnection(path, false, error);
    EXPECT_TRUE(connection) << error.toStdString();
    // Has to be read before the drop, which also removes the table's row from sqlite_master.
    QString sql = QueriedValue(*connection, "SELECT sql FROM sqlite_master WHERE name = 'Storage'")
                      .toString();
    edit(sql);
    // The drop comes first because the CREATE statement uses the same name.
    for (const QByteArray &statement : {QByteArray("DROP TABLE Storage"), sql.toUtf8()})
        EXPECT_TRUE(KeepError(error, connection->Execute(statement))) << error.toStdString();
    return path;
}

// Counts by walking the films with no columns asked for, one callback for each row.
int64_t FilmCount(Database &db)
{
    int64_t count = 0;
    EXPECT_TRUE(WalkFilms(db, {}, [&](const Film &) { ++count; }));
    return count;
}

} // namespace

// Stores one film with all its columns filled, then reads it by key, by cursor and by walk. Each
// way must give an equal film.
TEST(FilmStore, EveryColumnRoundTrips)
{
    const QString path = TestPath("film_store_round.mdb");
    ASSERT_TRUE(WriteTemplate(kCatalogTemplate, path));
    auto db = OpenedDatabase(path, false);
    Film film = EveryColumn();
    QString error;
    ASSERT_TRUE(KeepError(error, StoreFilm(*db, film, AllFilmColumns()))) << error.toStdString();
    // StoreFilm writes the new record's key into the film it was given; the reads and comparisons
    // below rely on that.
    ASSERT_GT(film.key, 0);

    Film back;
    ASSERT_TRUE(ReadFilm(*db, film.key, back));
    EXPECT_EQ(back, film);
    EXPECT_EQ(back.shots[1], film.shots[1]);
    EXPECT_EQ(back.cover.size(), 4);

    // The cursor and the walk give the same film.
    auto rs = OpenedRecordset(*db, QStringLiteral("Storage"));
    // Relies on the newly stored film being the last record, as does walked.back() below.
    rs->MoveLast();
    EXPECT_EQ(ReadFilm(*rs, AllFilmColumns()), film);
    std::vector<Film> walked;
    ASSERT_TRUE(WalkFilms(*db, TextFilmColumns(), [&](const Film &f) { walked.push_back(f); }));
    ASSERT_FALSE(walked.empty());
    // Only the pictures are emptied. FileLen and the key stay in the expected film, so the text
    // column set has to bring the file length as well.
    Film texts = film;
    texts.shots = {};
    texts.cover = {};
    EXPECT_EQ(walked.back(), texts); // no picture read

    // A column number names the column of that number.
    for (int c = 0; c < FilmColumn::kCount; ++c)
        EXPECT_EQ(FilmColumnOf(FilmColumnName(c)), c);
    EXPECT_EQ(StorageColumns().size(), FilmColumn::kCount);
    // Names are looked up without regard to letter case, and an unknown name gives -1.
    EXPECT_EQ(FilmColumnOf(QStringLiteral("regisser")), FilmColumn::Regisser);
    EXPECT_EQ(FilmColumnOf(QStringLiteral("Director")), -1);
}

// A null QString, a null QByteArray and an empty optional stand for NULL, while empty but non-null
// values must come back as empty. Members left untouched here are the NULL ones.
TEST(FilmStore, NullsStayApartFromEmptyValues)
{
    const QString path = TestPath("film_store_nulls.mdb");
    ASSERT_TRUE(WriteTemplate(kCatalogTemplate, path));
    auto db = OpenedDatabase(path, false);
    Film film;
    film.Label = QLatin1String(""); // empty, not NULL
    // Built from a literal, the array is empty but not null; shots[0] stays null for contrast.
    film.shots[1] = QByteArray("");
    ASSERT_TRUE(StoreFilm(*db, film, AllFilmColumns()));
    Film back;
    ASSERT_TRUE(ReadFilm(*db, film.key, back));
    EXPECT_TRUE(back.MovieName.isNull());
    EXPECT_FALSE(back.Label.isNull());
    EXPECT_TRUE(back.Label.isEmpty());
    EXPECT_FALSE(back.FileLen.has_value());
    EXPECT_TRUE(back.shots[0].isNull());
    EXPECT_FALSE(back.shots[1].isNull());
    EXPECT_TRUE(back.shots[1].isEmpty());
    // Value keeps the same difference: an invalid QVariant for NULL, a valid one for empty text.
    EXPECT_FALSE(back.Value(FilmColumn::MovieName).isValid());
    EXPECT_TRUE(back.Value(FilmColumn::Label).isValid());

    // NULL as the engine holds it.
    QString error;
    auto connection = OpenedConnection(path, true, error);
    ASSERT_TRUE(connection) << error.toStdString();
    // Asks the engine directly over a second connection, so a mistake that the store makes alike
    // in writing and reading cannot hide. The count of 1 is the film stored above.
    EXPECT_EQ(QueriedValue(*connection, "SELECT count(*) FROM Storage WHERE MovieName IS NULL AND "
                                        "Label = '' AND FileLen IS NULL AND SnapShot1 IS NULL")
                  .toInt(),
              1);

    // Only the columns asked for are written.
    back.MovieName = QStringLiteral("Named");
    // Changed in memory only. Label is not in the column set of the update, so the file must keep
    // its empty text.
    back.Label = QStringLiteral("not written");
    ASSERT_TRUE(UpdateFilm(*db, back, FilmColumns({FilmColumn::MovieName})));
    Film again;
    ASSERT_TRUE(ReadFilm(*db, film.key, again));
    EXPECT_EQ(again.MovieName, "Named");
    EXPECT_EQ(again.Label, "");
    // A key that no record has: the update must report failure instead of changing nothing in
    // silence.
    back.key = film.key + 1000;
    EXPECT_FALSE(UpdateFilm(*db, back, FilmColumns({FilmColumn::MovieName})));
}

TEST(FilmStore, WidthsComeFromTheTable)
{
    // MovieName 5 wide and FileName 4 wide in this file, not the template's 255.
    const QString path = CatalogWithTable("film_store_widths.mdb", [](QString &sql) {
        // The width is read from the length rule in the table's own declaration, so editing that
        // text is enough to change it.
        sql.replace(QLatin1String("length(MovieName) <= 255"),
                    QLatin1String("length(MovieName) <= 5"));
        sql.replace(QLatin1String("length(FileName) <= 255"),
                    QLatin1String("length(FileName) <= 4"));
    });
    auto db = OpenedDatabase(path, false);
    FilmSchema schema;
    ASSERT_TRUE(FilmSchema::Read(*db, schema));
    EXPECT_EQ(schema.width[FilmColumn::MovieName], 5);
    EXPECT_EQ(schema.width[FilmColumn::Label], 100);
    // -1 means that the table sets no width for the column.
    EXPECT_EQ(schema.width[FilmColumn::Role], -1);
    EXPECT_TRUE(schema.integer[FilmColumn::FileLen]);
    EXPECT_FALSE(schema.integer[FilmColumn::Year]);

    const QString pair = QString::fromUtf8("\xF0\x9F\x8E\xAC"); // one character, two units
    // Widths count characters, not UTF-16 units. Five pairs are ten units but five characters, so
    // they fit MovieName's 5. "1234", a pair and "6" make six characters, so only the 6 is cut.
    // "ab", a pair and "cd" make five, and keeping the last four for FileName leaves "b", the pair
    // and "cd".
    const struct
    {
        const char *what;
        QString title;
        QString fileName;
        bool cutTitle, keepFileEnd;
        bool stored;
        QString storedTitle, storedFile;
    } cases[] = {
        {"fits", "12345", "a.av", false, false, true, "12345", "a.av"},
        {"title refused", "123456", "a.av", false, false, false, {}, {}},
        {"title cut", "123456", "a.av", true, false, true, "12345", "a.av"},
        {"file end kept", "t", "/x/film.avi", false, true, true, "t", ".avi"},
        {"file refused", "t", "/x/film.avi", false, false, false, {}, {}},
        {"pairs count once", pair + pair + pair + pair + pair, "a", false, false, true,
         pair + pair + pair + pair + pair, "a"},
        {"a pair is not split", "1234" + pair + "6", "a", true, false, true, "1234" + pair, "a"},
        {"end keeps a pair whole", "t", "ab" + pair + "cd", false, true, true, "t",
         "b" + pair + "cd"},
    };
    for (const auto &c : cases)
    {
        // The cases share one file and the accepted ones pile up in it, so each case is measured
        // against its own starting count.
        const int64_t before = FilmCount(*db);
        Film film;
        film.MovieName = c.title;
        film.FileName = c.fileName;
        FilmFit fit;
        // With neither flag set the fit is empty, and a value that is too long is refused instead
        // of cut.
        if (c.cutTitle)
            fit.cut.set(FilmColumn::MovieName);
        if (c.keepFileEnd)
            fit.cutKeepingEnd.set(FilmColumn::FileName);
        const Status status = StoreFilm(*db, film, TextFilmColumns(), fit);
        EXPECT_EQ(bool(status), c.stored) << c.what;
        EXPECT_EQ(FilmCount(*db), before + (c.stored ? 1 : 0)) << c.what;
        if (!c.stored)
        {
            // A refused film was given no record to read back, so the case ends after its message
            // is checked.
            EXPECT_TRUE(status.error.contains("is longer than"))
                << c.what << " " << status.error.toStdString();
            continue;
        }
        Film back;
        ASSERT_TRUE(ReadFilm(*db, film.key, back)) << c.what;
        EXPECT_EQ(back.MovieName, c.storedTitle) << c.what;
        EXPECT_EQ(back.FileName, c.storedFile) << c.what;
    }

    // The cut columns are told.
    Film film;
    film.MovieName = QStringLiteral("1234567");
    film.Label = QStringLiteral("short");
    FilmFit fit;
    // Every text column may be cut, but only those really shortened are listed. "1234567" loses
    // two characters, while "short" is well inside Label's 100 and stays off the list.
    fit.cut = TextFilmColumns();
    QList<int> cut;
    ASSERT_TRUE(FitFilm(schema, fit, TextFilmColumns(), film, &cut));
    EXPECT_EQ(cut, QList<int>{FilmColumn::MovieName});
    EXPECT_EQ(film.MovieName, "12345");
}

TEST(FilmStore, FileLengthIsASixtyFourBitNumber)
{
    // The cast comes before the shift because 5 << 31 does not fit a 32-bit int. Cut to 32 bits
    // the value would turn into -2147483648, so a narrowing on the way shows.
    const int64_t big = int64_t(5) << 31; // 10,737,418,240
    // The template's range refuses it before the engine does, naming the column.
    {
        const QString path = TestPath("film_store_len_range.mdb");
        ASSERT_TRUE(WriteTemplate(kCatalogTemplate, path));
        auto db = OpenedDatabase(path, false);
        FilmSchema schema;
        ASSERT_TRUE(FilmSchema::Read(*db, schema));
        ASSERT_TRUE(schema.range[FilmColumn::FileLen].has_value());
        // The pair holds the lower and upper bound of the column's BETWEEN rule; second is the
        // upper one.
        EXPECT_EQ(schema.range[FilmColumn::FileLen]->second, 2147483647);
        Film film;
        film.FileLen = big;
        const int64_t before = FilmCount(*db);
        const Status status = StoreFilm(*db, film, AllFilmColumns());
        EXPECT_FALSE(status);
        EXPECT_TRUE(status.error.contains("FileLen")) << status.error.toStdString();
        EXPECT_EQ(FilmCount(*db), before);
        // The bound itself is still accepted, and the film refused above can be stored once its
        // value is put right.
        film.FileLen = 2147483647;
        EXPECT_TRUE(StoreFilm(*db, film, AllFilmColumns()));
    }
    // A table without the range keeps every bit of it.
    const QString path = CatalogWithTable("film_store_len_free.mdb", [](QString &sql) {
        sql.replace(QLatin1String("CHECK (FileLen BETWEEN -2147483648 AND 2147483647)"), QString());
    });
    auto db = OpenedDatabase(path, false);
    // big + 1 sets the lowest bit, -big tests the sign, and 1 << 62 needs nearly the full width.
    for (const int64_t length : {big, big + 1, -big, int64_t(1) << 62})
    {
        Film film;
        film.FileLen = length;
        QString error;
        ASSERT_TRUE(KeepError(error, StoreFilm(*db, film, AllFilmColumns())))
            << error.toStdString();
        Film back;
        ASSERT_TRUE(ReadFilm(*db, film.key, back));
        ASSERT_TRUE(back.FileLen.has_value());
        EXPECT_EQ(*back.FileLen, length);
        EXPECT_EQ(back.Value(FilmColumn::FileLen).toLongLong(), length);
    }
}

// A cursor edit runs AddNew, WriteFilm, Update. WriteFilm only fills the fields of the open edit,
// so nothing is saved until Update.
TEST(FilmStore, WritesThroughTheCursorAndRefusesReadOnly)
{
    const QString path = TestPath("film_store_cursor.mdb");
    ASSERT_TRUE(WriteTemplate(kCatalogTemplate, path));
    {
        auto db = OpenedDatabase(path, false);
        auto rs = OpenedRecordset(*db, QStringLiteral("Storage"));
        ASSERT_TRUE(rs->AddNew());
        const Film film = EveryColumn();
        ASSERT_TRUE(WriteFilm(*rs, film, AllFilmColumns()));
        ASSERT_TRUE(rs->Update());
        rs->MoveLast();
        Film back = ReadFilm(*rs, AllFilmColumns());
        EXPECT_GT(back.key, 0);
        // WriteFilm takes the film as const and cannot hand back a key. The key is cleared here so
        // that the rest can be compared.
        back.key = 0;
        EXPECT_EQ(back, film);
        // Outside an edit the cursor refuses, and so does the write.
        EXPECT_FALSE(WriteFilm(*rs, film, AllFilmColumns()));
    }
    // The block above has closed the writable database before the file is opened read-only.
    auto db = OpenedDatabase(path, true);
    Film film;
    EXPECT_FALSE(StoreFilm(*db, film, AllFilmColumns()));
    FilmWriter writer;
    EXPECT_FALSE(writer.Open(*db, AllFilmColumns()));
    // After a failed Open the writer must refuse a film too.
    EXPECT_FALSE(writer.Add(film));
}

TEST(FilmStore, AddsThroughTheCursorOrLeavesTheFileAsItWas)
{
    const QString path = TestPath("film_store_add.mdb");
    ASSERT_TRUE(WriteTemplate(kCatalogTemplate, path));
    auto db = OpenedDatabase(path, false);
    auto rs = OpenedRecordset(*db, QStringLiteral("Storage"));
    // Label is left out although the film below sets it, to show that the column set decides what
    // is written.
    const FilmColumnSet columns = FilmColumns(
        {FilmColumn::MovieName, FilmColumn::FileName, FilmColumn::FileLen, FilmColumn::SnapShot1});
    FilmFit fit;
    fit.cut.set(FilmColumn::MovieName);
    fit.cutKeepingEnd.set(FilmColumn::FileName);
    Film film;
    film.MovieName = QString(300, u't');
    // 307 characters. Keeping the last 255 drops "/d/" and 49 of the f's, and leaves 251 f's and
    // ".avi".
    film.FileName = QStringLiteral("/d/") + QString(300, u'f') + QStringLiteral(".avi");
    film.FileLen = 123;
    film.shots[0] = QByteArray("\xFF\xD8\xFF", 3);
    film.Label = QStringLiteral("not in the columns");
    const int32_t before = rs->RecordCount();
    QString error;
    ASSERT_TRUE(KeepError(error, AddFilm(*rs, film, columns, fit))) << error.toStdString();
    // AddFilm changes the caller's film to what was stored, so the cut values can be read from it
    // directly.
    EXPECT_EQ(film.MovieName, QString(255, u't'));
    EXPECT_TRUE(film.FileName.endsWith(QLatin1String("f.avi")));
    EXPECT_EQ(film.FileName.size(), 255);
    ASSERT_TRUE(rs->Requery());
    EXPECT_EQ(rs->RecordCount(), before + 1);
    rs->MoveLast();
    const Film back = ReadFilm(*rs, AllFilmColumns());
    EXPECT_EQ(back.MovieName, film.MovieName);
    EXPECT_EQ(back.FileName, film.FileName);
    EXPECT_EQ(back.FileLen, 123);
    EXPECT_EQ(back.shots[0], film.shots[0]);
    EXPECT_TRUE(back.Label.isNull()); // not written

    // Too wide and not to be cut: refused, nothing added, the cursor not left editing.
    Film wide;
    // One character more than Label's width of 100, with no fit given that would allow a cut.
    wide.Label = QString(101, u'l');
    EXPECT_FALSE(AddFilm(*rs, wide, FilmColumns({FilmColumn::Label})));
    // Past the range: the same.
    Film large;
    large.FileLen = int64_t(1) << 40;
    EXPECT_FALSE(AddFilm(*rs, large, columns));
    // A cursor left in an edit would carry the refused values into whatever is done with it next.
    EXPECT_EQ(rs->EditMode(), RecordCursor::dbEditNone);
    ASSERT_TRUE(rs->Requery());
    EXPECT_EQ(rs->RecordCount(), before + 1);
}

TEST(FilmStore, AnUpdateTheEngineRefusesAddsNothing)
{
    // A rule of the table that no width tells: only the engine knows it.
    const QString path = CatalogWithTable("film_store_refused.mdb", [](QString &sql) {
        sql.replace(QLatin1String("length(Label) <= 100"),
                    QLatin1String("length(Label) <= 100 AND Label <> 'bad'"));
    });
    auto db = OpenedDatabase(path, false);
    auto rs = OpenedRecordset(*db, QStringLiteral("Storage"));
    const int32_t before = rs->RecordCount();
    Film film;
    film.Label = QStringLiteral("bad");
    // "bad" passes the width check, so the refusal comes from the engine at the end of the edit.
    // AddFilm then has to drop the pending record itself.
    const Status status = AddFilm(*rs, film, TextFilmColumns());
    EXPECT_FALSE(status);
    EXPECT_TRUE(status.error.contains("CHECK", Qt::CaseInsensitive)) << status.error.toStdString();
    EXPECT_EQ(rs->EditMode(), RecordCursor::dbEditNone);
    ASSERT_TRUE(rs->Requery());
    EXPECT_EQ(rs->RecordCount(), before);
    // The same cursor must still be usable after the refusal.
    film.Label = QStringLiteral("good");
    EXPECT_TRUE(AddFilm(*rs, film, TextFilmColumns()));
}
