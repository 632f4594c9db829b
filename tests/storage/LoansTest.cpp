/*
 * Exercises lending on real catalogue files, where a film's borrower field and its open loan must
 * agree whichever of the two was changed. Loans are made through the lending calls, by typing into
 * the field through a cursor, and by the film store's updates. Both sides are then read back and
 * compared, with the day held fixed so that dates can be written out. Further tests cover deleted
 * films, filters, whole discs, the upgrade from version 3, and a child process killed in the
 * middle of its work.
 */
#include "LoanTestUtil.h"
#include "StorageTestUtil.h"

#include "platform/Sqlite.h"
#include "storage/CatalogFiles.h"
#include "storage/CatalogSchema.h"
#include "storage/FilmStore.h"
#include "storage/Loans.h"
#include "storage/SchemaCheck.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <functional>

namespace
{

// The day that counts as today in these tests; expected dates and the overdue limit are worked out
// from it.
const QDate kToday(2027, 1, 4);

// A date left out stays invalid. For the lent day the lending calls then take the day that was
// set, and for the due day the loan has none.
LoanTerms To(const QString &borrower, QDate lent = QDate(), QDate due = QDate())
{
    LoanTerms terms;
    terms.borrower = borrower;
    terms.lent = lent;
    terms.due = due;
    return terms;
}

// Films 2 "Alpha", 3 "Beta", 4 "Gamma" (2 and 3 on disc 7) after the blank record 1.
struct LoanCatalog
{
    QString path;
    std::unique_ptr<Database> db;

    // Film keys follow from the order of the titles, since the blank record takes key 1. Film 4 is
    // left off disc 7 so that lending a whole disc has something to leave alone.
    explicit LoanCatalog(const QString &name)
    {
        // The day is set outside this object, so it must be set before the first loan, and the
        // destructor clears it with an invalid date. Two of these alive at once would share it.
        SetLoanToday(kToday);
        path = MakeCatalog(name, {"Alpha", "Beta", "Gamma"});
        db = OpenedDatabase(path, false);
        EXPECT_TRUE(db);
        auto connection = db->Connection();
        EXPECT_TRUE(connection->Execute("UPDATE Storage SET CDN = '7' WHERE \"key\" IN (2, 3)"));
    }
    ~LoanCatalog() { SetLoanToday(QDate()); }

    // Reads the field from the file on each call, so it shows what was saved and not what a test
    // has in hand.
    QString User(int64_t film) const
    {
        Film row;
        EXPECT_TRUE(ReadFilm(*db, film, row, FilmColumns({FilmColumn::User})));
        return row.User;
    }
    // A film of 0 stands for no limit to one film.
    QList<Loan> Loans(LoanFilter filter = LoanFilter::All, int64_t film = 0) const
    {
        QList<Loan> loans;
        EXPECT_TRUE(ReadLoans(*db, filter, loans, film));
        return loans;
    }
    // Gives no lent day, so the loan is dated on the day that was set.
    Status Lend(const QList<int64_t> &films, const QString &to, QDate due = QDate())
    {
        return LendFilms(*db, films, To(to, QDate(), due));
    }
    // Types `user` into the film's borrower field as the editor does.
    void Type(int64_t film, const QString &user)
    {
        // No lending call is made here. Any loan that opens or closes has to follow from the
        // cursor's Update.
        auto rs = OpenedRecordset(*db, QStringLiteral("Storage"));
        // Move counts from the current record, so the cursor goes to the first one before moving
        // by the index. The key is checked before anything is edited.
        rs->MoveFirst();
        rs->Move(rs->IndexOfKey(film));
        ASSERT_EQ(rs->Key(), film);
        ASSERT_TRUE(rs->Edit());
        // An empty name is written as NULL, which is how the field is cleared.
        rs->SetField(QStringLiteral("User"), user.isEmpty() ? QVariant() : QVariant(user));
        QString error;
        ASSERT_TRUE(KeepError(error, rs->Update())) << error.toStdString();
    }
};

// What a case leaves: the borrower field of each film and its loans as
// "borrower lent due returned" lines, oldest first.
struct Expected
{
    QStringList users; // films 2, 3, 4
    // Each line begins with the film's key, as LoanLines writes it.
    QStringList loans;
};

// Sorts a copy by loan key, which puts the loans in the order they were made. A missing date
// becomes empty text but its spaces remain: an open loan with no due day reads "2 Ann 2027-01-04
// " with two spaces at the end.
QStringList LoanLines(const QList<Loan> &loans)
{
    QList<Loan> sorted = loans;
    std::sort(sorted.begin(), sorted.end(),
              [](const Loan &a, const Loan &b) { return a.key < b.key; });
    QStringList lines;
    // The four texts are put in by one call, so a percent sign in a borrower's name is not taken
    // for a placeholder.
    for (const Loan &l : sorted)
        lines << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(l.film)
                     .arg(l.borrower, l.lent.toString(Qt::ISODate), l.due.toString(Qt::ISODate),
                          l.returned.toString(Qt::ISODate));
    return lines;
}

// Every rule of lending and returning on a real catalogue file: what is
// refused (with its code, and nothing written) and what each write leaves.
TEST(LoanRules, TableOfCases)
{
    const QDate due(2027, 1, 20);
    struct Case
    {
        const char *name;
        // Runs on a fresh catalogue and returns the status to be judged. Steps that only prepare
        // the case are checked inside it.
        std::function<Status(LoanCatalog &)> act;
        int code; // 0: accepted
        Expected after;
    };
    // kToday as the loan lines show it.
    const QString t = QStringLiteral("2027-01-04");
    const Case cases[] = {
        {"lend one film",
         [&](LoanCatalog &c) { return c.Lend({2}, "Ann", due); },
         0,
         {{"Ann", "", ""}, {"2 Ann 2027-01-04 2027-01-20 "}}},
        {"lend two in one step",
         [](LoanCatalog &c) {
             // Film 3 lies between the two and must stay untouched.
             return c.Lend({2, 4}, "Ann");
         },
         0,
         {{"Ann", "", "Ann"}, {"2 Ann " + t + "  ", "4 Ann " + t + "  "}}},
        {"a film already out is refused",
         [](LoanCatalog &c) {
             EXPECT_TRUE(c.Lend({3}, "Ann"));
             return c.Lend({3}, "Bob");
         },
         kLoanAlreadyOut,
         {{"", "Ann", ""}, {"3 Ann " + t + "  "}}},
        {"one film out refuses the whole lend",
         [](LoanCatalog &c) {
             EXPECT_TRUE(c.Lend({3}, "Ann"));
             // Films 2 and 4 are free, yet neither may be lent: one film already out refuses the
             // whole list.
             return c.Lend({2, 3, 4}, "Bob");
         },
         kLoanAlreadyOut,
         {{"", "Ann", ""}, {"3 Ann " + t + "  "}}},
        {"a due date before the lent date",
         [](LoanCatalog &c) { return c.Lend({2}, "Ann", QDate(2027, 1, 3)); },
         kLoanDueBeforeLent,
         {{"", "", ""}, {}}},
        {"due on the lent day",
         [&](LoanCatalog &c) { return c.Lend({2}, "Ann", kToday); },
         0,
         {{"Ann", "", ""}, {"2 Ann " + t + " " + t + " "}}},
        {"no borrower",
         [](LoanCatalog &c) { return c.Lend({2}, "  "); },
         kLoanNoBorrower,
         {{"", "", ""}, {}}},
        {"a borrower wider than the field",
         [](LoanCatalog &c) { return c.Lend({2}, QString(256, u'x')); },
         kLoanBorrowerTooLong,
         {{"", "", ""}, {}}},
        {"no such film",
         [](LoanCatalog &c) {
             // Film 2 exists, but the unknown film 99 keeps it from being lent too.
             return c.Lend({2, 99}, "Ann");
         },
         kLoanNoFilm,
         {{"", "", ""}, {}}},
        {"return writes the day and keeps the loan",
         [](LoanCatalog &c) {
             EXPECT_TRUE(c.Lend({2}, "Ann"));
             // A day passed in is written as given; without one the return is dated on the day
             // that was set.
             return ReturnFilms(*c.db, {2}, QDate(2027, 1, 9));
         },
         0,
         {{"", "", ""}, {"2 Ann " + t + "  2027-01-09"}}},
        {"a film not out cannot be returned",
         [](LoanCatalog &c) {
             EXPECT_TRUE(c.Lend({2}, "Ann"));
             return ReturnFilms(*c.db, {2, 3});
         },
         kLoanNotOut,
         {{"Ann", "", ""}, {"2 Ann " + t + "  "}}},
        {"lent again after the return",
         [](LoanCatalog &c) {
             EXPECT_TRUE(c.Lend({2}, "Ann"));
             // Returned and lent again on the same day, so two loans share the date and only their
             // keys tell the order.
             EXPECT_TRUE(ReturnFilms(*c.db, {2}));
             return c.Lend({2}, "Bob");
         },
         0,
         {{"Bob", "", ""}, {"2 Ann " + t + "  " + t, "2 Bob " + t + "  "}}},
        {"a borrower typed into the field opens a loan",
         [](LoanCatalog &c) {
             c.Type(3, QStringLiteral("Carl"));
             return Status::Ok();
         },
         0,
         {{"", "Carl", ""}, {"3 Carl " + t + "  "}}},
        {"clearing the field returns it",
         [](LoanCatalog &c) {
             EXPECT_TRUE(c.Lend({3}, "Ann"));
             c.Type(3, QString());
             return Status::Ok();
         },
         0,
         {{"", "", ""}, {"3 Ann " + t + "  " + t}}},
        {"another name in the field: the first gave it back",
         [](LoanCatalog &c) {
             // One change of the field makes two changes to the loans: Ann's is closed today and
             // Bob's is opened today.
             c.Type(3, QStringLiteral("Ann"));
             c.Type(3, QStringLiteral("Bob"));
             return Status::Ok();
         },
         0,
         {{"", "Bob", ""}, {"3 Ann " + t + "  " + t, "3 Bob " + t + "  "}}},
        {"the same name typed again changes nothing",
         [&](LoanCatalog &c) {
             // The due date tells whether the loan was left alone. Had it been closed and opened
             // anew, the date would be gone and a second line would appear.
             EXPECT_TRUE(c.Lend({3}, "Ann", due));
             c.Type(3, QStringLiteral("Ann"));
             return Status::Ok();
         },
         0,
         {{"", "Ann", ""}, {"3 Ann " + t + " 2027-01-20 "}}},
        {"the film store's update follows the field",
         [](LoanCatalog &c) {
             Film film;
             // The film is made by hand with just a key and a borrower. Its other members are
             // null, but the column set keeps them from being written.
             film.key = 4;
             film.User = QStringLiteral("Dora");
             return UpdateFilm(*c.db, film, FilmColumns({FilmColumn::User}));
         },
         0,
         {{"", "", "Dora"}, {"4 Dora " + t + "  "}}},
        {"a new film with a borrower comes in lent",
         [](LoanCatalog &c) {
             Film film;
             film.MovieName = QStringLiteral("Delta");
             film.User = QStringLiteral("Eve");
             const Status stored =
                 StoreFilm(*c.db, film, FilmColumns({FilmColumn::MovieName, FilmColumn::User}));
             // The next key after the blank record and the three titles. The list of users covers
             // films 2 to 4, so this film shows only in its loan line.
             EXPECT_EQ(film.key, 5);
             return stored;
         },
         0,
         {{"", "", ""}, {"5 Eve " + t + "  "}}},
        {"the whole disc",
         [](LoanCatalog &c) { return LendDisc(*c.db, "7", To("Fay")); },
         0,
         {{"Fay", "Fay", ""}, {"2 Fay " + t + "  ", "3 Fay " + t + "  "}}},
        {"a disc without films",
         [](LoanCatalog &c) { return LendDisc(*c.db, "8", To("Fay")); },
         kLoanNoFilm,
         {{"", "", ""}, {}}},
        {"the whole disc back",
         [](LoanCatalog &c) {
             EXPECT_TRUE(LendDisc(*c.db, "7", To("Fay")));
             return ReturnDisc(*c.db, "7");
         },
         0,
         {{"", "", ""}, {"2 Fay " + t + "  " + t, "3 Fay " + t + "  " + t}}},
    };
    int n = 0;
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        // A file of its own for each case, so no loan carries over from one to the next.
        LoanCatalog catalog(QStringLiteral("rules%1.mdb").arg(n++));
        const Status status = c.act(catalog);
        EXPECT_EQ(status.IsOk(), c.code == 0) << status.error.toStdString();
        EXPECT_EQ(status.code, c.code);
        if (c.code != 0)
        {
            EXPECT_EQ(status.source, QLatin1String(kLoanSource));
        }
        // Compared after refusals too, which is what proves that a refused call wrote nothing.
        EXPECT_EQ(QStringList({catalog.User(2), catalog.User(3), catalog.User(4)}), c.after.users);
        EXPECT_EQ(LoanLines(catalog.Loans()), c.after.loans);
        ExpectFieldsMatchLoans(catalog.path);
    }
}

// A deleted film's loans stay, with the title it had.
TEST(LoanRules, DeletingAFilmKeepsItsHistory)
{
    LoanCatalog c(QStringLiteral("deleted.mdb"));
    ASSERT_TRUE(c.Lend({3}, "Ann"));
    ASSERT_TRUE(ReturnFilms(*c.db, {3}));
    // Leaves one closed loan and one open one, so the deletion meets both kinds.
    ASSERT_TRUE(c.Lend({3}, "Bob"));
    auto rs = OpenedRecordset(*c.db, QStringLiteral("Storage"));
    rs->MoveFirst();
    rs->Move(rs->IndexOfKey(3));
    ASSERT_EQ(rs->Key(), 3);
    ASSERT_TRUE(rs->Delete());
    // The film's row is gone by now, so the title has to come from the loan itself.
    const QList<Loan> history = c.Loans(LoanFilter::All, 3);
    ASSERT_EQ(history.size(), 2);
    for (const Loan &loan : history)
        EXPECT_EQ(loan.title, QStringLiteral("Beta"));
    // Only Ann's loan counts as returned; deleting the film does not close Bob's.
    EXPECT_EQ(c.Loans(LoanFilter::Returned, 3).size(), 1);
}

// Out, overdue and returned, each in its order; the borrower's own history.
TEST(LoanRules, FiltersAndOrder)
{
    LoanCatalog c(QStringLiteral("filters.mdb"));
    // With today at 4 January 2027, film 2 (due 20 December) and film 3 (due 3 January) are
    // overdue. Film 4 is returned once and then lent until 1 February, so it belongs to both the
    // out and the returned lists but not to the overdue one.
    ASSERT_TRUE(LendFilms(*c.db, {2}, To("Ann", QDate(2026, 12, 1), QDate(2026, 12, 20))));
    ASSERT_TRUE(LendFilms(*c.db, {3}, To("bob", QDate(2026, 12, 2), QDate(2027, 1, 3))));
    ASSERT_TRUE(c.Lend({4}, "Ann")); // no due date
    ASSERT_TRUE(ReturnFilms(*c.db, {4}, QDate(2027, 1, 4)));
    ASSERT_TRUE(c.Lend({4}, "Bob", QDate(2027, 2, 1)));

    const auto films = [](const QList<Loan> &loans) {
        QList<int64_t> list;
        for (const Loan &l : loans)
            list << l.film;
        return list;
    };
    EXPECT_EQ(films(c.Loans(LoanFilter::Out)), (QList<int64_t>{2, 3, 4}));
    EXPECT_EQ(films(c.Loans(LoanFilter::Overdue)), (QList<int64_t>{2, 3}));
    EXPECT_EQ(films(c.Loans(LoanFilter::Returned)), (QList<int64_t>{4}));
    int overdue = -1;
    ASSERT_TRUE(CountOverdue(*c.db, kToday, overdue));
    EXPECT_EQ(overdue, 2);
    // On 20 December film 2 is due that very day and film 3 only later, so nothing is late yet.
    ASSERT_TRUE(CountOverdue(*c.db, QDate(2026, 12, 20), overdue));
    EXPECT_EQ(overdue, 0) << "due today is not overdue";
    QList<Loan> bob;
    // The name matches in any letter case: film 3 was lent to "bob" and film 4 to "Bob".
    ASSERT_TRUE(ReadLoans(*c.db, LoanFilter::All, bob, 0, QStringLiteral("BOB")));
    EXPECT_EQ(films(bob), (QList<int64_t>{3, 4}));
    QList<Borrower> names;
    ASSERT_TRUE(ReadBorrowers(*c.db, names));
    ASSERT_EQ(names.size(), 2) << "names differing in letter case are one borrower";
    ASSERT_TRUE(SetBorrowerContact(*c.db, QStringLiteral("Ann"), QStringLiteral("+1 555 0100")));
    ASSERT_TRUE(ReadBorrowers(*c.db, names));
    EXPECT_EQ(names[0].name, QStringLiteral("Ann"));
    EXPECT_EQ(names[0].contact, QStringLiteral("+1 555 0100"));
}

// The disc lent as a whole knows its other films; one lent alone has none.
TEST(LoanRules, DiscPartners)
{
    LoanCatalog c(QStringLiteral("partners.mdb"));
    ASSERT_TRUE(LendDisc(*c.db, QStringLiteral("7"), To("Fay")));
    // Same borrower and same day as the disc, but lent by itself, so it must not be counted as a
    // partner of films 2 and 3.
    ASSERT_TRUE(c.Lend({4}, "Fay"));
    std::optional<Loan> loan;
    ASSERT_TRUE(ReadOpenLoan(*c.db, 3, loan));
    // Checked before the loan is dereferenced below, since a film that is not out has none to
    // give.
    ASSERT_TRUE(loan);
    QList<int64_t> partners;
    ASSERT_TRUE(DiscPartners(*c.db, *loan, partners));
    EXPECT_EQ(partners, QList<int64_t>{2});
    ASSERT_TRUE(ReadOpenLoan(*c.db, 4, loan));
    ASSERT_TRUE(DiscPartners(*c.db, *loan, partners));
    EXPECT_TRUE(partners.isEmpty());
    // Film 3 is still out. Its loan is read again, and film 2 must have left its partners.
    ASSERT_TRUE(ReturnFilms(*c.db, {2}));
    ASSERT_TRUE(ReadOpenLoan(*c.db, 3, loan));
    ASSERT_TRUE(DiscPartners(*c.db, *loan, partners));
    EXPECT_TRUE(partners.isEmpty()) << "the film back already is no partner";
}

// The whole disc of a film: its disc number, and its volume once that is known
// (two discs may carry the same number).
TEST(LoanRules, TheSameDiscIsTheSameNumberAndVolume)
{
    LoanCatalog c(QStringLiteral("samedisc.mdb"));
    SqliteConnection &connection = *c.db->Connection();
    // Puts film 4 on disc 7 as well, so all three titles share the number.
    ASSERT_TRUE(connection.Execute("UPDATE Storage SET CDN = '7' WHERE \"key\" = 4"));
    struct Case
    {
        int64_t film;
        QList<int64_t> disc;
    };
    const auto check = [&](const QList<Case> &cases) {
        for (const Case &k : cases)
        {
            SCOPED_TRACE(k.film);
            QString disc;
            QList<int64_t> films;
            ASSERT_TRUE(FilmsOnSameDisc(*c.db, k.film, disc, films));
            EXPECT_EQ(films, k.disc);
            // A film with no disc number, such as the blank record 1, gives an empty number and no
            // films.
            EXPECT_EQ(disc, k.disc.isEmpty() ? QString() : QStringLiteral("7"));
        }
    };
    check({{2, {2, 3, 4}}, {4, {2, 3, 4}}, {1, {}}});
    ASSERT_TRUE(connection.Execute(
        "INSERT INTO FilmDisc (\"key\", VolumeId) VALUES (2, 'vol-a'), (3, 'vol-b')"));
    // Films 2 and 3 now have different volumes, so each stands alone. Film 4 has no known volume
    // and still goes by the number, so it gets all three. The relation is therefore not the same
    // in both directions.
    check({{2, {2}}, {3, {3}}, {4, {2, 3, 4}}});
}

// A catalogue of version 3 with borrowers in its films: upgraded, each gets an
// open loan dated on the upgrade, and the names enter the borrower list.
TEST(LoanUpgrade, BorrowersBecomeOpenLoans)
{
    // Set before the file is opened for writing, because the upgrade dates the new loans with it.
    SetLoanToday(QDate(2027, 1, 2));
    const QString path = MakeCatalog(QStringLiteral("v3.mdb"), {"Alpha", "Beta", "Gamma"});
    {
        auto connection = OpenedConnection(path, false);
        // Takes a new catalogue back to version 3: the loan tables are dropped, the version number
        // is lowered, and borrowers remain only in the film fields. The statements run on a plain
        // connection, which is closed before the file is opened as a catalogue.
        for (const char *sql :
             {"DROP TABLE Loans", "DROP TABLE Borrowers",
              "UPDATE TvkMeta SET value = '3' WHERE name = 'SchemaVersion'",
              "UPDATE Storage SET User = 'Ann' WHERE MovieName IN ('Alpha', 'Gamma')"})
            ASSERT_TRUE(connection->Execute(sql)) << sql;
    }
    {
        // Read-only, the file stays as it is and its fields read as loans.
        TestCatalogState state;
        // Opened read-only the file cannot be upgraded, so the loans are made up from the borrower
        // fields alone. The field says nothing of when the film was lent, hence the invalid date.
        ASSERT_TRUE(OpenCatalogFile(state, path, true));
        QList<Loan> loans;
        ASSERT_TRUE(ReadLoans(*state.m_dbCatalog, LoanFilter::Out, loans));
        ASSERT_EQ(loans.size(), 2);
        EXPECT_EQ(loans[0].film, 2);
        EXPECT_FALSE(loans[0].lent.isValid());
    }
    TestCatalogState state;
    // Opening for writing is what runs the upgrade.
    ASSERT_TRUE(OpenCatalogFile(state, path, false));
    QList<Loan> loans;
    ASSERT_TRUE(ReadLoans(*state.m_dbCatalog, LoanFilter::Out, loans));
    ASSERT_EQ(loans.size(), 2);
    for (const Loan &loan : loans)
    {
        EXPECT_EQ(loan.borrower, QStringLiteral("Ann"));
        EXPECT_EQ(loan.lent, QDate(2027, 1, 2));
        EXPECT_FALSE(loan.due.isValid());
    }
    EXPECT_EQ(loans[0].title, QStringLiteral("Alpha"));
    EXPECT_EQ(loans[1].title, QStringLiteral("Gamma"));
    QList<Borrower> names;
    ASSERT_TRUE(ReadBorrowers(*state.m_dbCatalog, names));
    // Two films lent to the same person add one name to the list, not two.
    ASSERT_EQ(names.size(), 1);
    // Closed before the file is examined through connections of its own.
    state.CloseCatalog();
    SetLoanToday(QDate());

    auto upgraded = OpenedConnection(path, true);
    EXPECT_EQ(QueriedValue(*upgraded, "SELECT value FROM TvkMeta WHERE name = 'SchemaVersion'"),
              QVariant(QString::number(kSchemaVersion)));
    EXPECT_TRUE(CheckSchemaObjects(*upgraded, QStringLiteral("Storage")));
    // The upgrade makes the same tables as a new catalogue has.
    const QString fresh = TestPath(QStringLiteral("fresh.mdb"));
    ASSERT_TRUE(CreateCatalogFile(fresh));
    auto made = OpenedConnection(fresh, true);
    // The declarations are compared as the text kept in sqlite_master, so even a difference in
    // spacing between the upgrade and a new catalogue fails here.
    for (const char *name : {"Loans", "LoansFilm", "Borrowers"})
        EXPECT_EQ(
            QueriedValue(*upgraded,
                         QByteArray("SELECT sql FROM sqlite_master WHERE name = '") + name + "'"),
            QueriedValue(*made,
                         QByteArray("SELECT sql FROM sqlite_master WHERE name = '") + name + "'"))
            << name;
    ExpectFieldsMatchLoans(path);
}

// A trigger on the loan table is as foreign as any other.
TEST(LoanUpgrade, ATriggerOnTheLoansIsRefused)
{
    const QString path = MakeCatalog(QStringLiteral("trigger.mdb"), {"Alpha"});
    {
        // A plain connection accepts the trigger; it is the later check of the schema that must
        // refuse it.
        auto connection = OpenedConnection(path, false);
        ASSERT_TRUE(connection->Execute("CREATE TRIGGER t AFTER INSERT ON Loans BEGIN "
                                        "DELETE FROM Storage; END"));
    }
    auto connection = OpenedConnection(path, true);
    EXPECT_FALSE(CheckSchemaObjects(*connection, QStringLiteral("Storage")));
}

// A child lending and returning (as the verbs and as the editor do) is
// killed with SIGKILL at random moments: every time the borrower fields and
// the open loans agree and the file is sound.
TEST(LoanDurability, FieldAndLoanAgreeAfterAKill)
{
    const QString path = MakeCatalog(QStringLiteral("killed.mdb"), {"A", "B", "C", "D"});
    // A fixed seed gives the same series of waits on each run, though where the child is when it
    // is killed still varies.
    QRandomGenerator random(20270104);
    int killed = 0;
    // All rounds use the same file, so each child starts from whatever the last kill left behind.
    for (int round = 0; round < 12; ++round)
    {
        SCOPED_TRACE(round);
        QProcess child;
        child.start(QStringLiteral(TVK_STORAGE_LENDER), {path, QStringLiteral("200")});
        ASSERT_TRUE(child.waitForStarted());
        QElapsedTimer clock;
        clock.start();
        // Waits for the child's first line, so that the kill falls after it has started up. The
        // loop gives up after ten seconds or when the child ends.
        while (!child.canReadLine() && clock.elapsed() < 10000 &&
               child.state() == QProcess::Running)
            child.waitForReadyRead(20);
        ASSERT_TRUE(child.canReadLine()) << child.readAllStandardError().toStdString();
        // Between half a millisecond and 40 milliseconds.
        QThread::usleep(random.bounded(500, 40000));
        // A child that has already finished by itself is not counted as killed.
        if (child.state() == QProcess::Running)
        {
            child.kill();
            ++killed;
        }
        // The child must be gone before the file is checked, or it could still be writing to it.
        ASSERT_TRUE(child.waitForFinished());
        ExpectFieldsMatchLoans(path);
    }
    // At least half of the twelve rounds must end in a real kill, or the test would pass without
    // having tried anything.
    EXPECT_GE(killed, 6) << "most rounds must be cut short";
}

} // namespace
