/*
 * Runs the lend, return and loans verbs as separate processes on a catalogue prepared through the
 * storage classes, then looks at what the file holds. LoanCatalog() makes the starting state,
 * Tvk() runs one command, and User() and LoansJson() read back the borrower in the film's record
 * and the list of loans. These are two views of the same loan, so both are checked. Each test has
 * its own catalogue file, but the steps within LendListReturn build on one another and must keep
 * their order.
 */
#include "StatusValues.h"
#include "TestSupport.h"

#include "storage/Database.h"
#include "storage/FilmStore.h"
#include "storage/Loans.h"
#include "storage/RecordCursor.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace
{

struct VerbRun
{
    int status = -1;
    QByteArray out, err;
};

// Each call is a new process, so a command sees only what earlier ones left on the disk. A run
// over 60 seconds is recorded as a failure, and the result so far is still returned.
VerbRun Tvk(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(TVK_EXE), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// After the template's blank record 1: films 2 "Alpha" and 3 "Бета" on disc
// 5, 4 "Gamma" on disc 6; film 4 was lent long ago, due back on 2020-02-01
// and is out still.
QString LoanCatalog(const QString &name)
{
    const QString path = TestPath(name);
    EXPECT_TRUE(WriteTemplate(kCatalogTemplate, path));
    auto db = OpenedDatabase(path, false);
    const QStringList titles = {QStringLiteral("Alpha"), QStringLiteral("Бета"),
                                QStringLiteral("Gamma")};
    // Keys are given out in the order of storing, after the template's record 1: titles[0] becomes
    // film 2 and titles[2] film 4, the key that is lent below.
    for (int i = 0; i < titles.size(); ++i)
    {
        Film film;
        film.MovieName = titles[i];
        film.CDN = i < 2 ? QStringLiteral("5") : QStringLiteral("6");
        EXPECT_TRUE(StoreFilm(*db, film, FilmColumns({FilmColumn::MovieName, FilmColumn::CDN})));
    }
    LoanTerms old;
    old.borrower = QStringLiteral("Old Friend");
    old.lent = QDate(2020, 1, 1);
    old.due = QDate(2020, 2, 1);
    // The quotes put the escaping in the JSON output to the test; the text output prints them as
    // they are.
    old.note = QStringLiteral("a \"quoted\" note");
    // The due date lies in the past and nothing here returns the film, so this loan is overdue on
    // whatever day the tests run.
    EXPECT_TRUE(LendFilms(*db, {4}, old));
    return path;
}

// Opens the catalogue anew on each call, so it reads what the finished command wrote. In these
// tests an empty result means that the film is not lent.
QString User(const QString &path, int64_t key)
{
    auto db = OpenedDatabase(path, true);
    Film film;
    EXPECT_TRUE(ReadFilm(*db, key, film, FilmColumns({FilmColumn::User})));
    return film.User;
}

// `more` goes after the catalogue's path. Output that is not JSON is recorded as a failure and
// gives an empty array, so callers check the size before they index.
QJsonArray LoansJson(const QString &path, const QStringList &more = {})
{
    const VerbRun run = Tvk(QStringList{QStringLiteral("loans"), QStringLiteral("--json"),
                                        QStringLiteral("--catalog"), path} +
                            more);
    EXPECT_EQ(run.status, 0) << run.err.constData();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(run.out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << run.out.constData();
    return doc.array();
}

// Lend, list and return as the command line does them, with each exit status
// and what the catalogue holds afterwards.
TEST(LoanVerbs, LendListReturn)
{
    const QString path = LoanCatalog(QStringLiteral("verbs.mdb"));
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // Two weeks ahead, the due date is neither before the lent date, which is refused, nor overdue
    // by the time of the --overdue checks.
    const QString due = QDate::currentDate().addDays(14).toString(Qt::ISODate);
    const QString cat = QStringLiteral("--catalog");
    struct Step
    {
        QStringList args;
        int status;
        const char *said;  // in stdout (status 0) or stderr
        QStringList users; // films 2-4 afterwards
    };
    // Each step starts from the state the one before it left. The second one names free film 3
    // before lent film 2 and expects film 3 to stay free, so a refused command must lend nothing
    // at all. Later --disc 5 covers films 2 and 3 together.
    const Step steps[] = {
        {{"lend", cat, path, "--film", "2", "--to", "Ann", "--due", due, "--note", "blue box"},
         0,
         "2 \"Alpha\": lent to Ann",
         {"Ann", "", "Old Friend"}},
        {{"lend", cat, path, "--film", "3", "2", "--to", "Bob"},
         1,
         "is already lent to Ann",
         {"Ann", "", "Old Friend"}},
        {{"return", cat, path, "--film", "3"}, 1, "is not lent", {"Ann", "", "Old Friend"}},
        {{"lend", cat, path, "--film", "3", "--to", "Bob", "--due", "2000-01-01"},
         1,
         "is before the lent date",
         {"Ann", "", "Old Friend"}},
        {{"return", cat, path, "--film", "2"},
         0,
         "2 \"Alpha\": returned by Ann",
         {"", "", "Old Friend"}},
        {{"lend", cat, path, "--disc", "5", "--to", "Cleo"},
         0,
         "3 \"Бета\": lent to Cleo",
         {"Cleo", "Cleo", "Old Friend"}},
        {{"lend", cat, path, "--disc", "9", "--to", "Cleo"},
         1,
         "No film is on disc",
         {"Cleo", "Cleo", "Old Friend"}},
        {{"return", cat, path, "--disc", "5"},
         0,
         "2 \"Alpha\": returned by Cleo",
         {"", "", "Old Friend"}},
        {{"return", cat, path, "--film", "99"}, 1, "is not lent", {"", "", "Old Friend"}},
    };
    for (const Step &s : steps)
    {
        SCOPED_TRACE(s.args.join(u' ').toStdString());
        const VerbRun run = Tvk(s.args);
        EXPECT_EQ(run.status, s.status) << run.err.constData();
        EXPECT_TRUE((s.status == 0 ? run.out : run.err).contains(s.said))
            << run.out.constData() << run.err.constData();
        // A refused command must not report a film as done, even when the others it named could
        // have been lent.
        if (s.status != 0)
        {
            EXPECT_TRUE(run.out.isEmpty());
        }
        // Film 4 is read after each step as well, to show that commands for other films leave its
        // loan alone.
        EXPECT_EQ(QStringList({User(path, 2), User(path, 3), User(path, 4)}), s.users);
    }

    // Open loans only: the one of film 4.
    const QJsonArray open = LoansJson(path);
    ASSERT_EQ(open.size(), 1);
    const QJsonObject first = open[0].toObject();
    // All seven keys are present even for an open loan, so the empty `returned` below is a written
    // value and not a missing one.
    EXPECT_EQ(first.keys(),
              (QStringList{"borrower", "due", "film", "lent", "note", "returned", "title"}));
    EXPECT_EQ(first["film"].toInt(), 4);
    EXPECT_EQ(first["title"].toString(), QStringLiteral("Gamma"));
    EXPECT_EQ(first["lent"].toString(), QStringLiteral("2020-01-01"));
    EXPECT_EQ(first["due"].toString(), QStringLiteral("2020-02-01"));
    EXPECT_EQ(first["returned"].toString(), QString(""));
    EXPECT_EQ(first["note"].toString(), QStringLiteral("a \"quoted\" note"));

    // Every loan with --history: the open one first, then the returned ones.
    const QJsonArray history = LoansJson(path, {QStringLiteral("--history")});
    // Four loans: film 4 to Old Friend, film 2 to Ann, and films 2 and 3 to Cleo. The refused
    // commands left no entry.
    ASSERT_EQ(history.size(), 4);
    EXPECT_EQ(history[0].toObject()["film"].toInt(), 4);
    for (int i = 1; i < 4; ++i)
    {
        const QJsonObject loan = history[i].toObject();
        EXPECT_EQ(loan["returned"].toString(), today) << i;
        EXPECT_EQ(loan["lent"].toString(), today) << i;
    }
    // Every loan to Ann adds two strings, so the comparison with one pair also proves that she has
    // exactly one loan in the history.
    QStringList annDue;
    for (const QJsonValue &v : history)
        if (v.toObject()["borrower"] == QStringLiteral("Ann"))
            annDue << v.toObject()["due"].toString() << v.toObject()["note"].toString();
    EXPECT_EQ(annDue, (QStringList{due, QStringLiteral("blue box")}));

    // --overdue: film 4 only; the text form marks it.
    EXPECT_EQ(LoansJson(path, {QStringLiteral("--overdue")}).size(), 1);
    // Adding --history does not widen the result: the three returned loans do not count as
    // overdue.
    EXPECT_EQ(LoansJson(path, {QStringLiteral("--overdue"), QStringLiteral("--history")}).size(),
              1);
    const VerbRun text = Tvk({QStringLiteral("loans"), cat, path});
    EXPECT_EQ(text.status, 0);
    // The fields are parted by tabs, and the word overdue has a field of its own before the note.
    EXPECT_EQ(text.out, QByteArray("4 \"Gamma\"\tOld Friend\tlent 2020-01-01\tdue 2020-02-01\t"
                                   "overdue\ta \"quoted\" note\n"));
}

// Wrong arguments: exit status 2, the usage on standard error, nothing written.
TEST(LoanVerbs, BadUsage)
{
    const QString path = LoanCatalog(QStringLiteral("usage.mdb"));
    const QString cat = QStringLiteral("--catalog");
    // Among the cases are a missing film or borrower, --film together with --disc, a key that is
    // no positive number, an option without its value or given twice, a date not written as
    // year-month-day, and a stray word. In `--film --to Ann` the next option must not be taken for
    // a key.
    const QList<QStringList> cases = {
        {"lend", cat, path, "--to", "Ann"},
        {"lend", cat, path, "--film", "1"},
        {"lend", cat, path, "--film", "1", "--disc", "5", "--to", "Ann"},
        {"lend", cat, path, "--film", "x", "--to", "Ann"},
        {"lend", cat, path, "--film", "0", "--to", "Ann"},
        {"lend", cat, path, "--film", "--to", "Ann"},
        {"lend", cat, path, "--film", "1", "--to", "Ann", "--due", "2027-13-01"},
        {"lend", cat, path, "--film", "1", "--to", "Ann", "--due", "4.1.2027"},
        {"lend", cat, path, "--film", "1", "--to", "Ann", "--to", "Bob"},
        {"lend", cat, path, "--film", "1", "--to"},
        {"lend", cat, path, "--film", "1", "--to", "Ann", "extra"},
        {"return", cat, path},
        {"return", cat, path, "--film", "1", "--to", "Ann"},
        {"return", cat, path, "--disc"},
        {"loans", cat, path, "--json", "--json"},
        {"loans", cat},
    };
    for (const QStringList &args : cases)
    {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const VerbRun run = Tvk(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.out.isEmpty());
        // args[0] is the verb, so the usage shown has to be that verb's own.
        EXPECT_TRUE(run.err.contains("usage: tvk " + args[0].toUtf8())) << run.err.constData();
    }
    // Film 2 is on disc 5, so it would have a borrower now if the case with both --film and --disc
    // had lent anything.
    EXPECT_EQ(User(path, 2), QString());
    // A well-formed command on a catalogue that is not there is a failure, status 1, and not wrong
    // usage.
    const VerbRun missing =
        Tvk({QStringLiteral("loans"), cat, TestPath(QStringLiteral("none.mdb"))});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains("no such catalogue file"));
}

} // namespace
