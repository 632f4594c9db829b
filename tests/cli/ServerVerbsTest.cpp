/*
 * Runs the command-line program against a live PostgreSQL server and checks what it leaves behind.
 * Data starts as a catalogue file built through the storage classes, travels to the server and
 * sometimes back as the program's verbs are run, and is then read through the same storage classes
 * and compared. The program runs as a child process, so what a test sees of it is its exit code,
 * its two output streams and the stored data. A test reaches the database by a URI where a file
 * path would otherwise stand; the helpers that read films and people take either one.
 */
#include "PgTestServer.h"
#include "TestSupport.h"

#include "platform/Sqlite.h"
#include "storage/CatalogCopy.h"
#include "storage/Database.h"
#include "storage/FilmEngine.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

namespace
{

// The streams stay raw bytes, so a test that looks for non-ASCII text has to decode them first.
struct VerbRun
{
    int status = -1;
    QByteArray out, err;
};

// The arguments go to the child as a list with no shell between, so URIs and paths with odd
// characters need no quoting. The wait ends after 120000 ms, two minutes. A time-out is noted with
// EXPECT, because ASSERT cannot be used in a function that returns a value; the test then goes on
// with whatever exit code and output there is.
VerbRun Tvk(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(TVK_EXE), args);
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// A catalogue file with its people register beside it, in a folder of its own.
QString MakeCatalogue(const QString &folder, int films)
{
    QDir().mkpath(TestPath(folder));
    const QString path = TestPath(folder + QStringLiteral("/tvk.mdb"));
    const QString people = TestPath(folder + QStringLiteral("/people.mdb"));
    EXPECT_TRUE(WriteTemplate(kCatalogTemplate, path));
    EXPECT_TRUE(WriteTemplate(kPeopleTemplate, people));
    // The films go in through the engine, the way the program stores them; the tables it is not
    // used for here are filled by plain SQL further down.
    std::unique_ptr<FilmEngine> engine;
    const Status opened = OpenFilmEngine(path, false, engine);
    EXPECT_TRUE(opened) << opened.error.toStdString();
    if (!engine)
        return path;
    // The tests expect as many films in the finished file as were asked for, although one is
    // removed below: 12 stored, one removed, 12 counted. The template therefore brings one film of
    // its own, and a change to the template or to the removal shifts every count in the tests.
    for (int n = 0; n < films; ++n)
    {
        Film film;
        // Each text column gets its own number and the film's, so column 5 of film 2 reads "5 2",
        // and two columns or two films swapped in a copy would show. Text gives null for a column
        // that is not text. The particular values below must come after this loop, or it would
        // overwrite them.
        for (int c = 0; c < FilmColumn::kCount; ++c)
        {
            if (QString *text = film.Text(c); text && c != FilmColumn::Company)
                *text = QStringLiteral("%1 %2").arg(c).arg(n);
        }
        // Quotes, Cyrillic and a piece of SQL in one title: it survives only where values are
        // bound or properly quoted, never where they are pasted into a statement.
        film.MovieName = QStringLiteral("Фильм '%1'; DROP TABLE \"Storage\" --").arg(n);
        // Null for n = 0, 3, 6 and so on, empty but not null for the rest. QString's own == treats
        // the two as equal, so a plain comparison of labels does not tell them apart.
        film.Label = n % 3 == 0 ? QString() : QString(QLatin1String(""));
        // No value at all for n = 0, 4, 8; otherwise a number, such as 5000 for n = 5.
        film.FileLen = n % 4 == 0 ? std::optional<int64_t>() : std::optional<int64_t>(n * 1000);
        film.shots[0] = QByteArray(n == 1 ? 3 * 1024 * 1024 : 100 + n, char(n));
        // The same pair for pictures: odd n gives an empty array that is not null, even n a null
        // one.
        film.shots[1] = n % 2 ? QByteArray("", 0) : QByteArray();
        // The length 3 is given because the first byte is zero and would end a C string at once.
        // For n = 7 the cover is the bytes 00 FF 00 followed by the digit 7.
        film.cover = QByteArray("\x00\xFF\x00", 3) + QByteArray::number(n);
        EXPECT_TRUE(engine->Store(film, AllFilmColumns()));
    }
    // A gap in the keys: the copy keeps the keys as they are.
    EXPECT_TRUE(engine->Remove(3));
    int64_t key = 0;
    EXPECT_TRUE(engine->AddPerson(QStringLiteral("Тарковский"), key));
    EXPECT_TRUE(engine->AddPerson(QStringLiteral("O'Brien"), key));
    // The engine lets go of the file before a second connection writes to it directly.
    engine.reset();
    // Loans, a borrower and a disc record: the other tables go along.
    std::unique_ptr<SqliteConnection> connection;
    EXPECT_TRUE(SqliteConnection::Open(path, false, connection));
    // The rows below speak of films 1 and 2; a catalogue asked for with fewer than three films
    // goes without them.
    if (!connection || films < 3)
        return path;
    // The two loans fill different columns: the first leaves out Note, the second Due and
    // OpenFilm, so columns left to their defaults are copied too. The doubled quote in O''Brien is
    // SQL for a single one.
    for (const QByteArray &sql :
         {QByteArray("INSERT INTO Loans (Film, Title, Borrower, Lent, Due, Returned, OpenFilm) "
                     "VALUES (1, 'Фильм', 'O''Brien', '2026-12-01', '2026-12-20', '', 1)"),
          QByteArray("INSERT INTO Loans (Film, Title, Borrower, Lent, Returned, Note) VALUES "
                     "(2, 'x', 'Anna', '2026-11-01', '2026-11-05', 'a note')"),
          QByteArray("INSERT INTO Borrowers (Name, Contact) VALUES ('Anna', 'tel 1')"),
          QByteArray("INSERT INTO FilmDisc (\"key\", Fingerprint, FileSize, VolumeId, "
                     "MountPath) VALUES (2, '0123456789abcdef', 700123, 'uuid-1', '/mnt')")})
        EXPECT_TRUE(connection->Execute(sql)) << sql.constData();
    return path;
}

// The count is returned as text so that it can be compared with what psql prints. A table name
// cannot be bound as a parameter, hence the quoting. If the file does not open, the result is an
// empty string and the test has already failed.
QString FileCount(const QString &path, const QString &table)
{
    std::unique_ptr<SqliteConnection> connection;
    EXPECT_TRUE(SqliteConnection::Open(path, true, connection));
    QVariant count;
    if (connection)
    {
        EXPECT_TRUE(
            connection->QueryValue("SELECT count(*) FROM " + SqliteQuoteName(table), count));
    }
    return count.toString();
}

// The name stands in double quotes because PostgreSQL folds unquoted names to lower case and would
// look for another table. psql ends its answer with a line break, which is trimmed before the
// comparison.
QString TableCount(PgTestServer &server, const QString &table)
{
    QString count;
    EXPECT_TRUE(server.Psql(QStringLiteral("household"),
                            QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table), &count))
        << server.Why().toStdString();
    return count.trimmed();
}

// Opens the catalogue anew on each call, so the result is what is stored at that moment, including
// what the child process has just written. The order is the one Walk hands out, and the tests lean
// on it: they take the last film's key as the highest.
std::vector<Film> Films(const QString &catalogue)
{
    std::vector<Film> films;
    std::unique_ptr<FilmEngine> engine;
    const Status opened = OpenFilmEngine(catalogue, true, engine);
    EXPECT_TRUE(opened) << opened.error.toStdString();
    if (engine)
    {
        EXPECT_TRUE(
            engine->Walk(AllFilmColumns(), [&](const Film &film) { films.push_back(film); }));
    }
    return films;
}

std::vector<Person> People(const QString &catalogue)
{
    std::vector<Person> people;
    std::unique_ptr<FilmEngine> engine;
    EXPECT_TRUE(OpenFilmEngine(catalogue, true, engine));
    if (engine)
    {
        EXPECT_TRUE(engine->WalkPeople([&](const Person &p) { people.push_back(p); }, true));
    }
    return people;
}

// GoogleTest builds a new fixture for each test, so every test begins with its own server and an
// empty database named household. A failed ASSERT in SetUp keeps the test body from running, so no
// test goes on without a database.
class ServerVerbs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Start())
            << "the test PostgreSQL server did not start: " << server.Why().toStdString();
        uri = server.CreateDatabase(QStringLiteral("household"));
        ASSERT_FALSE(uri.isEmpty()) << server.Why().toStdString();
    }

    PgTestServer server;
    QString uri;
};

} // namespace

TEST_F(ServerVerbs, CopyFileToServerAndBackGivesTheSameCatalogue)
{
    const QString file = MakeCatalogue(QStringLiteral("home"), 12);
    // The tables are made beforehand here; the other copying tests leave that to copy itself, so
    // both ways are covered.
    const VerbRun init = Tvk({QStringLiteral("server-init"), uri});
    ASSERT_EQ(init.status, 0) << init.err.constData();

    const VerbRun there =
        Tvk({QStringLiteral("copy"), QStringLiteral("--from"), file, QStringLiteral("--to"), uri});
    ASSERT_EQ(there.status, 0) << there.err.constData();
    EXPECT_TRUE(there.out.contains("12 films and 3 people copied")) << there.out.constData();

    // Only the folder is made. The file must not be there yet, since copy refuses a target file
    // that exists.
    QDir().mkpath(TestPath(QStringLiteral("back")));
    const QString back = TestPath(QStringLiteral("back/tvk.mdb"));
    const VerbRun home =
        Tvk({QStringLiteral("copy"), QStringLiteral("--from"), uri, QStringLiteral("--to"), back});
    ASSERT_EQ(home.status, 0) << home.err.constData();

    const std::vector<Film> original = Films(file);
    ASSERT_EQ(original.size(), 12u);
    EXPECT_EQ(Films(uri), original);
    EXPECT_EQ(Films(back), original);
    EXPECT_EQ(People(back), People(file));
    EXPECT_EQ(People(uri).size(), 3u);
    // The film store opened a loan for every borrower field; two were added by hand.
    for (const char *table : {"Loans", "Borrowers", "FilmDisc"})
    {
        const QString name = QLatin1String(table);
        const QString count = FileCount(file, name);
        // Without this, two empty tables would agree at 0 and the next check would prove nothing.
        EXPECT_NE(count, QStringLiteral("0")) << table;
        EXPECT_EQ(TableCount(server, name), count) << table;
    }
    // Every table, row by row, the same in the file that came back.
    CopyReport report;
    const Status same = CompareCatalogues(file, back, report);
    EXPECT_TRUE(same) << same.error.toStdString();
    // Only the loans of film 2 change and the films stay as they were, so the comparison can fail
    // here only if it looks past the film table.
    ASSERT_TRUE(server.Psql(QStringLiteral("household"),
                            QStringLiteral("UPDATE \"Loans\" SET \"Note\" = 'changed' WHERE "
                                           "\"Film\" = 2")));
    EXPECT_FALSE(CompareCatalogues(file, uri, report));

    // A film added on the server later gets a key after the copied ones.
    std::unique_ptr<FilmEngine> engine;
    ASSERT_TRUE(OpenFilmEngine(uri, false, engine));
    Film added;
    added.MovieName = QStringLiteral("new");
    ASSERT_TRUE(engine->Store(added, FilmColumns({FilmColumn::MovieName})));
    // The copy writes keys explicitly. The server's own numbering has to continue above them, or a
    // later film would get a lower key or collide with a copied one.
    EXPECT_GT(added.key, original.back().key);
}

TEST_F(ServerVerbs, CopyGoesOnlyIntoAnEmptyOrNewCatalogue)
{
    const QString file = MakeCatalogue(QStringLiteral("home"), 2);
    // copy makes the tables itself when the database has none.
    ASSERT_EQ(
        Tvk({QStringLiteral("copy"), QStringLiteral("--from"), file, QStringLiteral("--to"), uri})
            .status,
        0);
    // Each case pairs a command with a piece of the error it must give. In the last one the host
    // is a path, which PostgreSQL's client library takes as a socket folder; that folder does not
    // exist, and its name has to turn up in the message.
    const struct
    {
        QStringList args;
        const char *said;
    } cases[] = {
        {{QStringLiteral("copy"), QStringLiteral("--from"), file, QStringLiteral("--to"), uri},
         "not empty"},
        {{QStringLiteral("copy"), QStringLiteral("--from"), uri, QStringLiteral("--to"), file},
         "exists already"},
        {{QStringLiteral("server-init"), uri}, "already holds a catalogue"},
        {{QStringLiteral("server-init"),
          QStringLiteral("postgresql:///none?host=%1").arg(TestPath(QStringLiteral("nowhere")))},
         "nowhere"},
    };
    for (const auto &c : cases)
    {
        const VerbRun run = Tvk(c.args);
        EXPECT_EQ(run.status, 1) << c.said;
        EXPECT_TRUE(run.err.contains(c.said)) << run.err.constData();
    }
    // The refused commands have changed nothing: the two films from the first copy are still all
    // there is.
    EXPECT_EQ(Films(uri).size(), 2u);
}

TEST_F(ServerVerbs, TheCheckAfterACopySeesOnePictureByteChanged)
{
    const QString file = MakeCatalogue(QStringLiteral("home"), 4);
    ASSERT_EQ(
        Tvk({QStringLiteral("copy"), QStringLiteral("--from"), file, QStringLiteral("--to"), uri})
            .status,
        0);
    CopyReport report;
    // The two must agree first, or the difference found later could have another cause.
    const Status same = CompareCatalogues(file, uri, report);
    ASSERT_TRUE(same) << same.error.toStdString();
    EXPECT_EQ(report.films, 4);
    // set_byte counts from 0, so this sets the second byte to 7. The length stays the same, so
    // comparing sizes alone would miss it.
    ASSERT_TRUE(server.Psql(QStringLiteral("household"),
                            QStringLiteral("UPDATE \"Storage\" SET \"FrontFace\" = "
                                           "set_byte(\"FrontFace\", 1, 7) WHERE \"key\" = 2")))
        << server.Why().toStdString();
    const Status differs = CompareCatalogues(file, uri, report);
    EXPECT_FALSE(differs);
    EXPECT_TRUE(differs.error.contains(QLatin1String("film 2"))) << differs.error.toStdString();
}

TEST_F(ServerVerbs, PasswordInTheUriIsNotPrinted)
{
    const QString withSecret =
        QStringLiteral("postgresql://tvk:s3cret@/missing?host=%1").arg(server.SocketDir());
    // The fixture made only household, so connecting to the database missing fails and an error is
    // printed. The last check wants the database name in it, so that an empty message cannot pass
    // for one that hides the password.
    const VerbRun run = Tvk({QStringLiteral("server-init"), withSecret});
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(run.err.contains("s3cret")) << run.err.constData();
    EXPECT_TRUE(run.err.contains("missing")) << run.err.constData();
}

TEST_F(ServerVerbs, BackupOfAServerWritesCheckedFilesIntoTheProgramFolder)
{
    const QString file = MakeCatalogue(QStringLiteral("home"), 5);
    ASSERT_EQ(
        Tvk({QStringLiteral("copy"), QStringLiteral("--from"), file, QStringLiteral("--to"), uri})
            .status,
        0);
    const VerbRun run = Tvk({QStringLiteral("backup"), QStringLiteral("--catalog"), uri});
    ASSERT_EQ(run.status, 0) << run.err.constData();
    // The verb prints one path per line, the film file first and the people file second. Trimming
    // drops the final line break, which would otherwise give a third, empty entry.
    const QList<QByteArray> made = run.out.trimmed().split('\n');
    ASSERT_EQ(made.size(), 2) << run.out.constData();
    const QString copy = QString::fromLocal8Bit(made[0]);
    EXPECT_EQ(QFileInfo(copy).absolutePath(), TestPath(QStringLiteral("backups")));
    EXPECT_TRUE(QFileInfo(copy).fileName().startsWith(QLatin1String("tvk-server-")));
    EXPECT_TRUE(QFileInfo(QString::fromLocal8Bit(made[1]))
                    .fileName()
                    .startsWith(QLatin1String("people-server-")));
    // The copy is a catalogue file like any other, with the server's films.
    std::vector<Film> films;
    {
        // This inner block closes the copy before the folder is listed below, so that files an
        // open database may keep beside it are not counted. The engine takes over the database
        // through the move.
        std::unique_ptr<Database> db;
        ASSERT_TRUE(Database::OpenDatabase(copy, true, db));
        std::unique_ptr<FilmEngine> engine;
        ASSERT_TRUE(FileFilmEngine(std::move(db), nullptr, engine));
        ASSERT_TRUE(
            engine->Walk(AllFilmColumns(), [&](const Film &film) { films.push_back(film); }));
    }
    EXPECT_EQ(films, Films(uri));
    // Nothing of the work is left beside the copies.
    EXPECT_EQ(QDir(TestPath(QStringLiteral("backups")))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                  .size(),
              2);

    // Restoring over a server is refused, and the message points to the copy verb instead.
    const VerbRun restore =
        Tvk({QStringLiteral("restore"), copy, QStringLiteral("--catalog"), uri});
    EXPECT_EQ(restore.status, 1);
    EXPECT_TRUE(restore.err.contains("tvk copy")) << restore.err.constData();
}

TEST_F(ServerVerbs, ReadingVerbsTakeAServerCatalogue)
{
    const QString file = MakeCatalogue(QStringLiteral("home"), 7);
    ASSERT_EQ(
        Tvk({QStringLiteral("copy"), QStringLiteral("--from"), file, QStringLiteral("--to"), uri})
            .status,
        0);
    const VerbRun stats =
        Tvk({QStringLiteral("stats"), QStringLiteral("--catalog"), uri, QStringLiteral("--json")});
    ASSERT_EQ(stats.status, 0) << stats.err.constData();
    const VerbRun fileStats =
        Tvk({QStringLiteral("stats"), QStringLiteral("--catalog"), file, QStringLiteral("--json")});
    ASSERT_EQ(fileStats.status, 0) << fileStats.err.constData();
    // The file serves as the expected value: whichever of the two holds the catalogue, the output
    // must be the same byte for byte.
    EXPECT_EQ(stats.out, fileStats.out);

    const VerbRun text = Tvk({QStringLiteral("export"), QStringLiteral("--text"),
                              QStringLiteral("-"), QStringLiteral("--catalog"), uri});
    ASSERT_EQ(text.status, 0) << text.err.constData();
    const VerbRun fileText = Tvk({QStringLiteral("export"), QStringLiteral("--text"),
                                  QStringLiteral("-"), QStringLiteral("--catalog"), file});
    EXPECT_EQ(text.out, fileText.out);
    // Seven films are numbered from 0, so 6 is the last one, and finding it shows that the export
    // ran to the end. It also keeps two equally empty outputs from passing.
    EXPECT_TRUE(QString::fromUtf8(text.out).contains(QStringLiteral("Фильм '6'")))
        << text.out.constData();

    // A server that is not there: the verb says why and exits 1.
    ASSERT_TRUE(server.Stop());
    const VerbRun down = Tvk({QStringLiteral("stats"), QStringLiteral("--catalog"), uri});
    EXPECT_EQ(down.status, 1);
    EXPECT_FALSE(down.err.isEmpty());
}

TEST_F(ServerVerbs, AddingVerbsWriteAServerCatalogueAndFindWhatIsThere)
{
    ASSERT_EQ(Tvk({QStringLiteral("server-init"), uri}).status, 0);
    const QString csv = TestPath(QStringLiteral("films.csv"));
    {
        // The block closes the file, and so writes it out, before the child process reads it. In
        // CSV a doubled quote inside a quoted field means one quote, which is why the title read
        // back has single ones around Storage.
        QFile out(csv);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("Title,Year\n\"Сталкер\",1979\n\"x'); DROP TABLE \"\"Storage\"\"; --\",2001\n");
    }
    const VerbRun import = Tvk(
        {QStringLiteral("import"), QStringLiteral("--csv"), csv, QStringLiteral("--catalog"), uri});
    ASSERT_EQ(import.status, 0) << import.err.constData();
    std::vector<Film> films = Films(uri);
    // Exactly the two imported films: unlike the file template, a catalogue made by server-init
    // starts without a film.
    ASSERT_EQ(films.size(), 2u);
    EXPECT_EQ(films[0].MovieName, QStringLiteral("Сталкер"));
    EXPECT_EQ(films[1].MovieName, QStringLiteral("x'); DROP TABLE \"Storage\"; --"));

    const QString video = QStringLiteral(TVK_AVI_DIR) + QStringLiteral("/mjpeg.avi");
    const VerbRun add = Tvk({QStringLiteral("add"), QStringLiteral("--catalog"), uri, video});
    ASSERT_EQ(add.status, 0) << add.err.constData();
    films = Films(uri);
    ASSERT_EQ(films.size(), 3u);
    // The CSV import brought no video; this film came from one, and adding it has to store a
    // picture as well.
    EXPECT_FALSE(films[2].shots[0].isEmpty());
    EXPECT_GT(films[2].key, films[1].key);
    // The same file again is found on the server and skipped.
    const VerbRun again = Tvk({QStringLiteral("add"), QStringLiteral("--catalog"), uri, video});
    EXPECT_EQ(again.status, 0) << again.err.constData();
    EXPECT_TRUE(again.out.contains("0 films added, 1 skipped")) << again.out.constData();
    EXPECT_EQ(Films(uri).size(), 3u);

    // A role that may only read is refused before anything is read or added.
    ASSERT_TRUE(
        server.Psql(QStringLiteral("household"),
                    QStringLiteral("CREATE ROLE reader LOGIN; GRANT SELECT ON ALL TABLES IN "
                                   "SCHEMA public TO reader")))
        << server.Why().toStdString();
    // The grant covers the tables that exist when it is given, so it has to follow server-init.
    // The CSV is the one that was imported before, and the unchanged count of 3 shows that nothing
    // was added under this role.
    const VerbRun refused =
        Tvk({QStringLiteral("import"), QStringLiteral("--csv"), csv, QStringLiteral("--catalog"),
             server.Uri(QStringLiteral("household"), QStringLiteral("reader"))});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains("read-only")) << refused.err.constData();
    EXPECT_EQ(Films(uri).size(), 3u);
}
