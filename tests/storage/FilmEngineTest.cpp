/*
 * Runs one set of cases for storing, updating, walking and removing films and people against two
 * engines: a pair of catalogue files, and a database on a PostgreSQL server started for the test.
 * The fixture opens the engine the parameter asks for and records the keys already there, so cases
 * compare against that baseline instead of an empty store. Store fills in the film's key, which
 * later reads and updates rely on. Two tests outside the fixture cover an absent server and the
 * creation of the server's tables.
 */
#include "PgTestServer.h"
#include "StorageTestUtil.h"

#include "platform/Postgres.h"
#include "storage/FilmEngine.h"
#include "storage/ServerSchema.h"

#include <QFile>
#include <QFileInfo>

// The film store's operations, the same cases on the catalogue file and on a
// catalogue on a PostgreSQL server.

namespace
{

enum class Engine
{
    File,
    Server,
};

// Builds a film that is hard to store: SQL in the title, a line break and an emoji in the
// annotation, an empty text, a NULL, and pictures with zero bytes. Different seeds give different
// films, so a write to the wrong row shows.
Film EveryColumn(int seed)
{
    Film film;
    // A null from Text skips the column. The remainder keeps the texts short: with seed 2, column
    // 3 gets 3 + 2 = 5.
    for (int c = 0; c < FilmColumn::kCount; ++c)
    {
        if (QString *text = film.Text(c))
            *text = QStringLiteral("%1").arg(c + seed % 7);
    }
    film.Company = QStringLiteral("C");
    // Pasted into a statement unescaped, the quote and parenthesis would end the value early and
    // the rest would run as a DELETE on the films' table.
    film.MovieName = QStringLiteral("Фильм %1'); DELETE FROM \"Storage\"; --").arg(seed);
    film.Annotation = QStringLiteral("Строка\nс переводом 🎬");
    film.Label = QLatin1String(""); // empty, not NULL
    film.Role = QString();          // NULL
    film.FileLen = 700123 + seed;
    // The length 3 is given because a plain C string would end at the zero byte. The pictures come
    // to 1003, 2003 and 3003 bytes, so swapped ones differ.
    for (int i = 0; i < 3; ++i)
        film.shots[size_t(i)] =
            QByteArray("\xFF\xD8\x00", 3) + QByteArray(1000 * (i + 1), char(i + seed));
    film.cover = QByteArray("\x00\x01\x02\xFE", 4);
    return film;
}

class FilmEngineTest : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        if (GetParam() == Engine::File)
        {
            const QString catalogue = TestPath(QStringLiteral("engine.mdb"));
            const QString people = TestPath(QStringLiteral("engine-people.mdb"));
            ASSERT_TRUE(WriteTemplate(kCatalogTemplate, catalogue));
            ASSERT_TRUE(WriteTemplate(kPeopleTemplate, people));
            name = catalogue;
            engine = OpenFile(false);
        }
        else
            OpenServer();
        // A failed ASSERT in OpenServer returns only from OpenServer, so a null engine is how the
        // setup learns that it gave up halfway.
        ASSERT_TRUE(engine);
        // What the new catalogue holds before the test (the template's blank record).
        ASSERT_TRUE(engine->Walk({}, [&](const Film &film) { baseFilms.push_back(film.key); }));
        ASSERT_TRUE(
            engine->WalkPeople([&](const Person &person) { basePeople.push_back(person.key); }));
    }

    // The order matters: the database needs a running server, and the tables must exist before the
    // engine opens. The connection that creates them is local and closes on return; the engine
    // gets the address in name.
    void OpenServer()
    {
        ASSERT_TRUE(server.Start())
            << "the test PostgreSQL server did not start: " << server.Why().toStdString();
        name = server.CreateDatabase(QStringLiteral("catalogue"));
        ASSERT_FALSE(name.isEmpty()) << server.Why().toStdString();
        std::unique_ptr<PgConnection> connection;
        Status status = PgConnection::Open(name, connection);
        ASSERT_TRUE(status) << status.error.toStdString();
        status = CreateServerCatalog(*connection);
        ASSERT_TRUE(status) << status.error.toStdString();
        status = ServerFilmEngine(name, false, engine);
        ASSERT_TRUE(status) << status.error.toStdString();
    }

    // Opens the files that SetUp wrote, so a test can call it again on the same data. It uses
    // EXPECT because ASSERT can't be used in a function that returns a value; callers must check
    // for null.
    std::unique_ptr<FilmEngine> OpenFile(bool readOnly)
    {
        std::unique_ptr<Database> catalogue;
        std::unique_ptr<Database> people;
        EXPECT_TRUE(Database::OpenDatabase(name, readOnly, catalogue));
        EXPECT_TRUE(Database::OpenDatabase(TestPath(QStringLiteral("engine-people.mdb")), readOnly,
                                           people));
        std::unique_ptr<FilmEngine> opened;
        const Status status = FileFilmEngine(std::move(catalogue), std::move(people), opened);
        EXPECT_TRUE(status) << status.error.toStdString();
        return opened;
    }

    int64_t Count()
    {
        int64_t films = -1;
        EXPECT_TRUE(engine->Count(films));
        return films;
    }

    // Must stay above engine: members are destroyed in reverse order, so the engine goes first and
    // the server it talks to after it.
    PgTestServer server;
    QString name;
    std::unique_ptr<FilmEngine> engine;
    std::vector<int64_t> baseFilms;
    std::vector<int64_t> basePeople;
};

std::string EngineName(const ::testing::TestParamInfo<Engine> &info)
{
    return info.param == Engine::File ? "File" : "Server";
}

} // namespace

TEST_P(FilmEngineTest, EveryColumnRoundTripsNullsAndEmptiesApart)
{
    ASSERT_TRUE(engine);
    Film film = EveryColumn(1);
    const Status stored = engine->Store(film, AllFilmColumns());
    ASSERT_TRUE(stored) << stored.error.toStdString();
    EXPECT_GT(film.key, 0);
    Film read;
    ASSERT_TRUE(engine->Read(film.key, read));
    EXPECT_EQ(read, film);
    // QString's == takes null and empty for equal, so the comparison above could miss a mix-up;
    // these two checks tell them apart.
    EXPECT_FALSE(read.Label.isNull());
    EXPECT_TRUE(read.Role.isNull());
    // Only what was asked is read.
    Film texts;
    ASSERT_TRUE(engine->Read(film.key, texts, TextFilmColumns()));
    EXPECT_EQ(texts.MovieName, film.MovieName);
    EXPECT_EQ(texts.FileLen, film.FileLen);
    EXPECT_TRUE(texts.cover.isNull());
    EXPECT_EQ(Count(), int64_t(baseFilms.size()) + 1);
}

TEST_P(FilmEngineTest, UpdateWritesOnlyTheNamedColumnsOfThatFilm)
{
    ASSERT_TRUE(engine);
    Film first = EveryColumn(1);
    Film second = EveryColumn(2);
    ASSERT_TRUE(engine->Store(first, AllFilmColumns()));
    ASSERT_TRUE(engine->Store(second, AllFilmColumns()));
    Film changed = first;
    changed.MovieName = QStringLiteral("Renamed");
    changed.Janr = QStringLiteral("not written");
    changed.cover = QByteArray(300000, 'x');
    changed.FileLen.reset();
    ASSERT_TRUE(engine->Update(
        changed, FilmColumns({FilmColumn::MovieName, FilmColumn::FrontFace, FilmColumn::FileLen})));
    Film read;
    ASSERT_TRUE(engine->Read(first.key, read));
    // Starts from first as stored, so a column written without being named, such as the Janr
    // changed above, makes the comparison fail.
    Film expected = first;
    expected.MovieName = changed.MovieName;
    expected.cover = changed.cover;
    expected.FileLen.reset();
    EXPECT_EQ(read, expected);
    ASSERT_TRUE(engine->Read(second.key, read));
    EXPECT_EQ(read, second);

    Film missing = first;
    // A key past both stored films. An update that hits no row must report failure, not pass as a
    // success.
    missing.key = second.key + 100;
    EXPECT_FALSE(engine->Update(missing, FilmColumns({FilmColumn::MovieName})));
    EXPECT_FALSE(engine->Read(missing.key, read));
}

TEST_P(FilmEngineTest, WalkGivesEveryFilmInKeyOrderAcrossChunks)
{
    ASSERT_TRUE(engine);
    // More films than one fetch of the server walk holds.
    constexpr int kFilms = 2100;
    std::vector<int64_t> keys;
    for (int i = 0; i < kFilms; ++i)
    {
        Film film;
        film.MovieName = QStringLiteral("Film %1").arg(i);
        film.FileLen = i;
        ASSERT_TRUE(engine->Store(film, FilmColumns({FilmColumn::MovieName, FilmColumn::FileLen})));
        keys.push_back(film.key);
    }
    ASSERT_TRUE(engine->Remove(keys[1999]));
    std::vector<int64_t> walked;
    int mismatched = 0;
    ASSERT_TRUE(engine->Walk(FilmColumns({FilmColumn::MovieName}), [&](const Film &film) {
        walked.push_back(film.key);
        if (std::find(baseFilms.begin(), baseFilms.end(), film.key) != baseFilms.end())
            return;
        // keys still holds the removed film here, so a film's position equals the number in its
        // title. An unknown key gives position 2100, and no film has that title. A FileLen that is
        // present counts as a mismatch too, because only MovieName was asked for.
        const auto at = std::find(keys.begin(), keys.end(), film.key) - keys.begin();
        if (film.MovieName != QStringLiteral("Film %1").arg(at) || film.FileLen)
            ++mismatched;
    }));
    // Done only after the walk: erased earlier, it would shift films 2000 to 2099 down by one,
    // away from their titles.
    keys.erase(keys.begin() + 1999);
    std::vector<int64_t> expected = baseFilms;
    expected.insert(expected.end(), keys.begin(), keys.end());
    EXPECT_EQ(walked, expected);
    EXPECT_EQ(mismatched, 0);
    EXPECT_EQ(Count(), int64_t(expected.size()));
    EXPECT_FALSE(engine->Remove(keys.back() + 1000));
}

TEST_P(FilmEngineTest, TooWideTextsAndNumbersOutOfRangeAreRefusedOrCut)
{
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->Schema().width[FilmColumn::MovieName], 255);
    EXPECT_EQ(engine->Schema().width[FilmColumn::Role], -1);
    ASSERT_TRUE(engine->Schema().range[FilmColumn::FileLen]);
    EXPECT_EQ(engine->Schema().range[FilmColumn::FileLen]->second, 2147483647);

    Film wide;
    // One character over the limit. Each takes two bytes in UTF-8, so this is 512 bytes; the cut
    // to 255 further down shows that the width counts characters.
    wide.MovieName = QString(256, QChar(0x0436));
    EXPECT_FALSE(engine->Store(wide, FilmColumns({FilmColumn::MovieName})));
    Film huge;
    // That is 1099511627776, which fits the int64_t but not the column; it must be refused, not
    // wrapped.
    huge.FileLen = int64_t(1) << 40;
    EXPECT_FALSE(engine->Store(huge, FilmColumns({FilmColumn::FileLen})));
    EXPECT_EQ(Count(), int64_t(baseFilms.size()));

    FilmFit fit;
    // The same film was refused above; marking its column in cut lets Store shorten the text
    // instead.
    fit.cut.set(FilmColumn::MovieName);
    ASSERT_TRUE(engine->Store(wide, FilmColumns({FilmColumn::MovieName}), fit));
    Film read;
    ASSERT_TRUE(engine->Read(wide.key, read));
    EXPECT_EQ(read.MovieName, QString(255, QChar(0x0436)));
}

TEST_P(FilmEngineTest, PeopleAreAddedAndWalkedInKeyOrder)
{
    ASSERT_TRUE(engine);
    const QStringList names = {QStringLiteral("Тарковский"), QStringLiteral("O'Brien"),
                               QLatin1String("")};
    std::vector<int64_t> keys;
    for (const QString &person : names)
    {
        int64_t key = 0;
        ASSERT_TRUE(engine->AddPerson(person, key));
        keys.push_back(key);
    }
    QStringList walked;
    std::vector<int64_t> walkedKeys;
    ASSERT_TRUE(engine->WalkPeople([&](const Person &person) {
        walkedKeys.push_back(person.key);
        walked.append(person.Name);
    }));
    ASSERT_EQ(walked.size(), basePeople.size() + names.size());
    EXPECT_EQ(walked.mid(qsizetype(basePeople.size())), names);
    std::vector<int64_t> expected = basePeople;
    expected.insert(expected.end(), keys.begin(), keys.end());
    EXPECT_EQ(walkedKeys, expected);
}

TEST_P(FilmEngineTest, ReadOnlyCatalogueRefusesEveryWrite)
{
    ASSERT_TRUE(engine);
    Film film = EveryColumn(3);
    ASSERT_TRUE(engine->Store(film, AllFilmColumns()));
    std::unique_ptr<FilmEngine> reader;
    if (GetParam() == Engine::File)
    {
        engine.reset(); // the lock file lets one writer in
        reader = OpenFile(true);
    }
    else
    {
        // A role that may only read: the server decides, not a setting.
        ASSERT_TRUE(
            server.Psql(QStringLiteral("catalogue"),
                        QStringLiteral("CREATE ROLE reader LOGIN; "
                                       "GRANT SELECT ON ALL TABLES IN SCHEMA public TO reader")))
            << server.Why().toStdString();
        // The same false is passed as for the writing engine in OpenServer, so the refusals below
        // come from the role's rights. GRANT covers only tables that exist when it runs, so it
        // must follow CreateServerCatalog.
        const Status status = ServerFilmEngine(
            server.Uri(QStringLiteral("catalogue"), QStringLiteral("reader")), false, reader);
        ASSERT_TRUE(status) << status.error.toStdString();
    }
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->IsReadOnly());
    Film read;
    ASSERT_TRUE(reader->Read(film.key, read));
    EXPECT_EQ(read, film);
    Film added = EveryColumn(4);
    EXPECT_FALSE(reader->Store(added, AllFilmColumns()));
    read.MovieName = QStringLiteral("changed");
    EXPECT_FALSE(reader->Update(read, FilmColumns({FilmColumn::MovieName})));
    EXPECT_FALSE(reader->Remove(film.key));
    int64_t person = 0;
    EXPECT_FALSE(reader->AddPerson(QStringLiteral("x"), person));
    // Asks the reader directly, since the Count helper goes through engine, which is null by now
    // in the file case.
    int64_t films = 0;
    ASSERT_TRUE(reader->Count(films));
    EXPECT_EQ(films, int64_t(baseFilms.size()) + 1);
    // read still holds the title from the refused update, so only a fresh read shows what is
    // stored.
    ASSERT_TRUE(reader->Read(film.key, read));
    EXPECT_EQ(read.MovieName, film.MovieName);
}

TEST_P(FilmEngineTest, ListWalkGivesTheListFieldsAsTheFileListDoes)
{
    ASSERT_TRUE(engine);
    Film film = EveryColumn(5);
    film.FileLen.reset();
    ASSERT_TRUE(engine->Store(film, AllFilmColumns()));
    std::vector<int64_t> keys;
    FilmList::Fields fields;
    ASSERT_TRUE(engine->WalkList([&](int64_t key, const FilmList::Fields &row) {
        keys.push_back(key);
        if (key == film.key)
            fields = row;
    }));
    std::vector<int64_t> expected = baseFilms;
    expected.push_back(film.key);
    EXPECT_EQ(keys, expected);
    for (int c = 0; c < FilmList::kFields; ++c)
    {
        SCOPED_TRACE(c);
        // An invalid QVariant turns into an empty text, so the texts alone couldn't tell a NULL
        // from an empty value; isValid is compared for that.
        EXPECT_EQ(fields[size_t(c)].isValid(), film.Value(c).isValid());
        EXPECT_EQ(fields[size_t(c)].toString(), film.Value(c).toString());
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, FilmEngineTest, ::testing::Values(Engine::File, Engine::Server),
                         EngineName);

TEST(FilmEngineOpen, ServerThatIsNotThereFailsWithTheReason)
{
    // A socket folder with no server in it: the connection is refused at once.
    const QString uri = QStringLiteral("postgresql:///none?host=%1&connect_timeout=2")
                            .arg(TestPath(QStringLiteral("nosocket")));
    std::unique_ptr<FilmEngine> engine;
    const Status status = OpenFilmEngine(uri, false, engine);
    EXPECT_FALSE(status);
    EXPECT_FALSE(engine);
    EXPECT_FALSE(status.error.isEmpty());
}

TEST(FilmEngineOpen, ServerCatalogueGetsEveryTableOfTheTemplatesAndTheSchemaVersion)
{
    PgTestServer server;
    ASSERT_TRUE(server.Start()) << server.Why().toStdString();
    const QString uri = server.CreateDatabase(QStringLiteral("tables"));
    ASSERT_FALSE(uri.isEmpty()) << server.Why().toStdString();
    std::unique_ptr<PgConnection> connection;
    ASSERT_TRUE(PgConnection::Open(uri, connection));
    ASSERT_TRUE(CreateServerCatalog(*connection));
    // A second run finds the catalogue there and changes nothing.
    EXPECT_FALSE(CreateServerCatalog(*connection));
    QStringList expected;
    ASSERT_TRUE(ServerTableNames(expected));
    // The comparison further down would also pass if the list and the database lacked the same
    // table, so two are checked by name.
    EXPECT_TRUE(expected.contains(QStringLiteral("Storage")));
    EXPECT_TRUE(expected.contains(QStringLiteral("Acter")));
    QString tables;
    ASSERT_TRUE(
        server.Psql(QStringLiteral("tables"),
                    QStringLiteral("SELECT string_agg(table_name, ',' ORDER BY table_name) "
                                   "FROM information_schema.tables WHERE table_schema = 'public'"),
                    &tables));
    expected.sort();
    EXPECT_EQ(tables.trimmed(), expected.join(QLatin1Char(',')));
    QString version;
    // The quotes keep the capitals: PostgreSQL folds an unquoted name to lower case and wouldn't
    // find the table.
    ASSERT_TRUE(server.Psql(
        QStringLiteral("tables"),
        QStringLiteral("SELECT value FROM \"TvkMeta\" WHERE name = 'SchemaVersion'"), &version));
    EXPECT_EQ(version.trimmed(), QString::number(kSchemaVersion));
}
