/*
 * Keeps track of which films are lent to whom, in the SQLite tables Loans and Borrowers, and
 * mirrors the open loan's borrower in the User field of Storage. An open loan has its film's key
 * in OpenFilm and a returned one has NULL there, and the queries tell the two apart by that
 * column. Lending and returning run inside InTransaction, so a refusal for one film undoes the
 * work on the films before it. FollowBorrowerField goes the other way, bringing the loans into
 * line after the User field was changed. In a file without the two tables, ReadLoans and
 * ReadOpenLoan make up loans from the User field, while the writes that go through InTransaction
 * fail.
 */
#include "storage/Loans.h"

#include "platform/Sqlite.h"
#include "storage/Database.h"
#include "storage/DatabaseCore.h"
#include "storage/RecordCursor.h"
#include "storage/RecordCursorImpl.h"

#include <QSet>

namespace
{

// Hands out a reference to the one static day, so that SetLoanToday can assign through it. The day
// starts invalid, which LoanToday takes as "use the clock".
QDate &FixedToday()
{
    static QDate day;
    return day;
}

// The date columns are NOT NULL and hold '' for "no date", so an invalid day becomes an empty
// text, not a null one. ISO texts with four-digit years sort as their dates do, which lets the SQL
// compare Due, Lent and today as plain text.
QString Iso(const QDate &day)
{
    return day.isValid() ? day.toString(Qt::ISODate) : QString(QLatin1String(""));
}

// The reverse of Iso: '' gives an invalid QDate, so a loan without a due date or not yet returned
// reads back with an invalid day.
QDate DayOf(const QString &text)
{
    return text.isEmpty() ? QDate() : QDate::fromString(text, Qt::ISODate);
}

// The width of the User column, which names the borrower of the open loan.
constexpr int kBorrowerWidth = 255;

// A refusal under a loan rule carries a code and the loan source, so a caller can tell it from an
// engine error without reading the text.
Status Refused(int code, const QString &text)
{
    return Status::Coded(code, QLatin1String(kLoanSource), text);
}

Status Closed()
{
    return Status::Error(QStringLiteral("The catalogue is not open for writing."));
}

// Runs a cached statement whose parameters are bound by `bind`.
template <typename Bind> Status Run(SqliteConnection &connection, const char *sql, Bind bind)
{
    SqliteStatement *statement = nullptr;
    Status status = connection.Cached(sql, statement);
    if (!status)
        return status;
    bind(*statement);
    const SqliteStep step = statement->Step();
    // The text is taken before Reset, while the failed step is still the last thing the statement
    // did.
    const QString why = step == SqliteStep::Error ? statement->ErrorText() : QString();
    // The statement is kept by the connection and used again, so it is reset on success and
    // failure alike; left mid-run it could not take new bindings.
    statement->Reset();
    return step == SqliteStep::Error ? Status::Error(why) : Status::Ok();
}

// Name is the key of Borrowers and ignores the case of ASCII letters. With "Anna" on file, adding
// "anna" is skipped without an error, and the first spelling and its contact stay.
Status RememberBorrower(SqliteConnection &connection, const QString &name)
{
    return Run(connection, "INSERT OR IGNORE INTO Borrowers (Name) VALUES (?1)",
               [&](SqliteStatement &s) { s.BindText(1, name); });
}

// Writes the loan, then makes sure its borrower is in Borrowers. Parameter 1 goes into both Film
// and OpenFilm: film 12 gives Film = 12 and OpenFilm = 12, which marks the loan open. If the film
// already has an open loan, the UNIQUE on OpenFilm makes the insert fail.
Status OpenLoanRow(SqliteConnection &connection, int64_t film, const QString &title,
                   const LoanTerms &terms, const QDate &lent)
{
    const Status status =
        Run(connection,
            "INSERT INTO Loans (Film, Title, Borrower, Lent, Due, Note, Disc, "
            "OpenFilm) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?1)",
            [&](SqliteStatement &s) {
                s.BindInt64(1, film);
                // The table refuses titles over 255 characters. QString counts UTF-16 units, of
                // which there are at least as many as the characters SQLite counts, so 255 units
                // fit.
                s.BindText(2, title.left(255));
                s.BindText(3, terms.borrower);
                s.BindText(4, Iso(lent));
                s.BindText(5, Iso(terms.due));
                // Note and Disc are NOT NULL columns, so a null text is bound as an empty one.
                s.BindText(6, terms.note.isNull() ? QLatin1String("") : terms.note);
                s.BindText(7, terms.disc.isNull() ? QLatin1String("") : terms.disc);
            });
    return status ? RememberBorrower(connection, terms.borrower) : status;
}

// Returned and OpenFilm change in one UPDATE because the table checks that exactly one of "no
// OpenFilm" and "no Returned" holds. `day` must be valid: an empty Returned beside a NULL OpenFilm
// breaks that check.
Status CloseLoanRow(SqliteConnection &connection, int64_t loan, const QDate &day)
{
    return Run(connection, "UPDATE Loans SET Returned = ?2, OpenFilm = NULL WHERE \"key\" = ?1",
               [&](SqliteStatement &s) {
                   s.BindInt64(1, loan);
                   s.BindText(2, Iso(day));
               });
}

// Writes the mirror of the loan in Storage. An empty borrower is stored as NULL, the catalogue's
// form of "no value"; a key with no film changes no row and is not an error.
Status SetBorrowerField(SqliteConnection &connection, int64_t film, const QString &borrower)
{
    return Run(connection, "UPDATE Storage SET User = ?2 WHERE \"key\" = ?1",
               [&](SqliteStatement &s) {
                   s.BindInt64(1, film);
                   if (borrower.isEmpty())
                       s.BindNull(2);
                   else
                       s.BindText(2, borrower);
               });
}

// The LEFT JOIN keeps loans whose film has been deleted. The title is the film's present one, or
// the one saved with the loan when the film is gone or has no name. The text ends in a space
// because callers append their WHERE directly.
const char kLoanColumns[] =
    "SELECT l.\"key\", l.Film, coalesce(s.MovieName, l.Title), l.Borrower, l.Lent, l.Due, "
    "l.Returned, l.Note, l.Disc FROM Loans AS l LEFT JOIN Storage AS s ON s.\"key\" = l.Film ";

// Reads columns by position, so the order here must match kLoanColumns. The row must still be
// current: call it before the statement is stepped again or reset.
Loan LoanOf(const SqliteStatement &row)
{
    Loan loan;
    loan.key = row.ColumnInt64(0);
    loan.film = row.ColumnInt64(1);
    loan.title = row.ColumnText(2);
    loan.borrower = row.ColumnText(3);
    loan.lent = DayOf(row.ColumnText(4));
    loan.due = DayOf(row.ColumnText(5));
    loan.returned = DayOf(row.ColumnText(6));
    loan.note = row.ColumnText(7);
    loan.disc = row.ColumnText(8);
    return loan;
}

// The open loan of `film` into `loan` (empty when none).
Status FindOpenLoan(SqliteConnection &connection, int64_t film, std::optional<Loan> &loan)
{
    loan.reset();
    SqliteStatement *query = nullptr;
    Status status = connection.Cached(QByteArray(kLoanColumns) + "WHERE l.OpenFilm = ?1", query);
    if (!status)
        return status;
    query->BindInt64(1, film);
    // One step is enough, as the UNIQUE on OpenFilm allows at most one open loan for a film.
    const SqliteStep step = query->Step();
    if (step == SqliteStep::Row)
        loan = LoanOf(*query);
    const QString why = step == SqliteStep::Error ? query->ErrorText() : QString();
    query->Reset();
    return step == SqliteStep::Error ? Status::Error(why) : Status::Ok();
}

// The title and the User field of `film`; `found` false when there is no such film.
Status ReadFilmRow(SqliteConnection &connection, int64_t film, QString &title, QString &user,
                   bool &found)
{
    SqliteStatement *query = nullptr;
    Status status = connection.Cached(
        "SELECT coalesce(MovieName, ''), coalesce(User, '') FROM Storage WHERE \"key\" = ?1",
        query);
    if (!status)
        return status;
    query->BindInt64(1, film);
    const SqliteStep step = query->Step();
    // `found` is false after an error too, so callers look at the returned status before they
    // trust it.
    found = step == SqliteStep::Row;
    if (found)
    {
        title = query->ColumnText(0);
        user = query->ColumnText(1);
    }
    const QString why = step == SqliteStep::Error ? query->ErrorText() : QString();
    query->Reset();
    return step == SqliteStep::Error ? Status::Error(why) : Status::Ok();
}

QString FilmName(int64_t film, const QString &title)
{
    return title.isEmpty() ? QStringLiteral("%1").arg(film)
                           : QStringLiteral("%1 \"%2\"").arg(film).arg(title);
}

// Runs `work` in one write transaction of the catalogue.
template <typename Work> Status InTransaction(Database &database, Work work)
{
    // The tables are checked before the transaction begins, so a file without them gets a plain
    // message and not an engine error from the first statement.
    SqliteConnection *connection = database.Connection();
    if (!connection || database.IsReadOnly())
        return Closed();
    if (!HasLoanTables(*connection))
        return Status::Error(QStringLiteral("The catalogue has no loan tables."));
    SqliteTransaction transaction(*connection);
    Status status = transaction.Begin();
    if (!status)
        return status;
    // `work` must hand back its failures: a failed status is what skips the commit, while an Ok
    // one commits whatever was written.
    if (!(status = work(*connection)))
        return status; // the transaction rolls back
    return transaction.Commit();
}

// Keeps the first of each key in the given order: 5, 3, 5 becomes 5, 3. Without this, lending
// would meet the loan it had just opened for the first 5 and refuse the whole list, and returning
// would find the second 5 no longer lent.
QList<int64_t> Distinct(const QList<int64_t> &films)
{
    QList<int64_t> list;
    QSet<int64_t> seen;
    for (int64_t film : films)
        if (!seen.contains(film))
        {
            seen.insert(film);
            list.append(film);
        }
    return list;
}

// `lent` is the day already settled by the caller, not terms.lent, which may be invalid. A name of
// blanks only counts as none, and a loan due on the very day it is lent is accepted. The table has
// checks of its own; testing here first gives a coded refusal.
Status CheckTerms(const LoanTerms &terms, const QDate &lent)
{
    if (terms.borrower.trimmed().isEmpty())
        return Refused(kLoanNoBorrower, QStringLiteral("No borrower is named."));
    if (terms.borrower.size() > kBorrowerWidth)
        return Refused(kLoanBorrowerTooLong, QStringLiteral("The borrower's name is longer than "
                                                            "%1 characters.")
                                                 .arg(kBorrowerWidth));
    if (terms.due.isValid() && terms.due < lent)
        return Refused(kLoanDueBeforeLent,
                       QStringLiteral("The due date %1 is before the lent date %2.")
                           .arg(Iso(terms.due), Iso(lent)));
    return Status::Ok();
}

// Open loans in the order a listing wants them: the ones due first, undated last.
const char kByDue[] = "ORDER BY l.Due = '', l.Due, l.Lent, l.\"key\"";

// The borrower fields of a file without the loan tables, as open loans.
Status ReadBorrowerFields(SqliteConnection &connection, LoanFilter filter, QList<Loan> &loans,
                          int64_t film, const QString &borrower)
{
    // The User field says only who has the film now. There is no return or due date to go by, so
    // these two filters yield nothing.
    if (filter == LoanFilter::Returned || filter == LoanFilter::Overdue)
        return Status::Ok();
    // Film 0 and an empty borrower each switch their condition off. The loans come back with no
    // key and no dates, and they are appended: emptying the list is up to the caller.
    std::unique_ptr<SqliteStatement> query;
    Status status = connection.Prepare(
        "SELECT \"key\", coalesce(MovieName, ''), User FROM Storage WHERE User <> '' AND "
        "(?1 = 0 OR \"key\" = ?1) AND (?2 = '' OR lower(User) = lower(?2)) ORDER BY \"key\"",
        query);
    if (!status)
        return status;
    query->BindInt64(1, film);
    query->BindText(2, borrower.isNull() ? QLatin1String("") : borrower);
    SqliteStep step;
    while ((step = query->Step()) == SqliteStep::Row)
    {
        Loan loan;
        loan.film = query->ColumnInt64(0);
        loan.title = query->ColumnText(1);
        loan.borrower = query->ColumnText(2);
        loans.append(loan);
    }
    return step == SqliteStep::Error ? Status::Error(query->ErrorText()) : Status::Ok();
}

} // namespace

QDate LoanToday()
{
    return FixedToday().isValid() ? FixedToday() : QDate::currentDate();
}

// Fixes the day LoanToday gives, for all loan work that falls back on today. An invalid day hands
// it back to the system clock.
void SetLoanToday(const QDate &day)
{
    FixedToday() = day;
}

// The statements must run in this order, since the later ones fill the tables the first ones
// create. `day` becomes the lent date of the films already marked as lent, and must be valid, as
// Lent has to be 10 characters long.
QByteArrayList LoanTablesSql(const QDate &day)
{
    // The day is digits and dashes only: it is safe to write into the statement. A file
    // that has the tables already (a step cut short elsewhere) keeps its loans.
    const QByteArray lent = day.toString(Qt::ISODate).toLatin1();
    // OpenFilm is UNIQUE, but SQLite lets NULL repeat, so a film can have many returned loans and
    // one open one. The copy from Storage skips films with an open loan; its inner query leaves
    // NULLs out because NOT IN against a list holding a NULL is never true, and a single returned
    // loan would then stop all rows from being copied. Borrowers are added in key order, so of two
    // spellings differing only in ASCII case the lower film key's is kept.
    return {
        "CREATE TABLE IF NOT EXISTS Loans (\n"
        "    \"key\"    INTEGER PRIMARY KEY AUTOINCREMENT,\n"
        "    Film     INTEGER NOT NULL,\n"
        "    Title    TEXT NOT NULL DEFAULT '' CHECK (length(Title) <= 255),\n"
        "    Borrower TEXT NOT NULL CHECK (length(Borrower) BETWEEN 1 AND 255),\n"
        "    Lent     TEXT NOT NULL CHECK (length(Lent) = 10),\n"
        "    Due      TEXT NOT NULL DEFAULT '' CHECK (Due = '' OR Due >= Lent),\n"
        "    Returned TEXT NOT NULL DEFAULT '',\n"
        "    Note     TEXT NOT NULL DEFAULT '',\n"
        "    Disc     TEXT NOT NULL DEFAULT '',\n"
        "    OpenFilm INTEGER UNIQUE CHECK (OpenFilm IS NULL OR OpenFilm = Film),\n"
        "    CHECK ((OpenFilm IS NULL) = (Returned <> ''))\n"
        ")",
        "CREATE INDEX IF NOT EXISTS LoansFilm ON Loans (Film)",
        "CREATE TABLE IF NOT EXISTS Borrowers (\n"
        "    Name    TEXT PRIMARY KEY COLLATE NOCASE CHECK (length(Name) BETWEEN 1 AND 255),\n"
        "    Contact TEXT NOT NULL DEFAULT ''\n"
        ")",
        "INSERT INTO Loans (Film, Title, Borrower, Lent, OpenFilm) SELECT \"key\", "
        "coalesce(MovieName, ''), User, '" +
            lent +
            "', \"key\" FROM Storage WHERE User <> '' AND \"key\" NOT IN (SELECT OpenFilm FROM "
            "Loans WHERE OpenFilm IS NOT NULL)",
        "INSERT OR IGNORE INTO Borrowers (Name) SELECT User FROM Storage WHERE User <> '' "
        "ORDER BY \"key\"",
    };
}

// Both tables must be there, hence the count of 2. A query that fails also answers false, so
// callers then treat the file as one without loans.
bool HasLoanTables(SqliteConnection &connection)
{
    SqliteStatement *query = nullptr;
    if (!connection.Cached("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name "
                           "IN ('Loans', 'Borrowers')",
                           query))
        return false;
    const bool has = query->Step() == SqliteStep::Row && query->ColumnInt64(0) == 2;
    query->Reset();
    return has;
}

// Run this after the User field has been written; it reads the new value back and compares it with
// the open loan. It starts no transaction, so closing the old loan and opening the new one are a
// single change only if the caller holds one.
Status FollowBorrowerField(SqliteConnection &connection, int64_t film)
{
    if (!HasLoanTables(connection))
        return Status::Ok();
    QString title, user;
    bool found = false;
    Status status = ReadFilmRow(connection, film, title, user, found);
    // A film that is not in Storage is no error here: nothing is done, and an open loan it may
    // still have stays open.
    if (!status || !found)
        return status;
    std::optional<Loan> open;
    if (!(status = FindOpenLoan(connection, film, open)))
        return status;
    // The comparison is exact, so a change from "Anna" to "anna" closes one loan and opens
    // another.
    if (open && open->borrower == user)
        return Status::Ok();
    // One day serves both steps, so a handover from one borrower to the next is returned and lent
    // on the same date. The old loan has to be closed first, or the new row would clash with its
    // OpenFilm.
    const QDate today = LoanToday();
    // A field changed from one name to another: the first borrower gave it back.
    if (open && !(status = CloseLoanRow(connection, open->key, today)))
        return status;
    if (user.isEmpty())
        return Status::Ok();
    // A bare field gives only a name, so the new loan has no due date, note or disc.
    LoanTerms terms;
    terms.borrower = user;
    return OpenLoanRow(connection, film, title, terms, today);
}

// Lends all the films or none. The terms are checked before the database is touched, then each
// film must exist and be in before its loan row and User field are written.
Status LendFilms(Database &database, const QList<int64_t> &films, const LoanTerms &terms)
{
    const QDate lent = terms.lent.isValid() ? terms.lent : LoanToday();
    Status status = CheckTerms(terms, lent);
    if (!status)
        return status;
    const QList<int64_t> list = Distinct(films);
    if (list.isEmpty())
        return Refused(kLoanNoFilm, QStringLiteral("No film is named."));
    return InTransaction(database, [&](SqliteConnection &connection) {
        for (int64_t film : list)
        {
            QString title, user;
            bool found = false;
            std::optional<Loan> open;
            // `done` carries the first failure down the loop body: the later steps run only while
            // it is Ok, and the last test passes it out to InTransaction, which rolls back.
            Status done = ReadFilmRow(connection, film, title, user, found);
            if (done && !found)
                return Refused(kLoanNoFilm, QStringLiteral("There is no film %1.").arg(film));
            if (done)
                done = FindOpenLoan(connection, film, open);
            // The film and the borrower are filled in by one arg call, so a "%2" inside a title is
            // printed as it is and not replaced by the borrower.
            if (done && open)
                return Refused(kLoanAlreadyOut, QStringLiteral("Film %1 is already lent to %2.")
                                                    .arg(FilmName(film, title), open->borrower));
            if (done)
                done = OpenLoanRow(connection, film, title, terms, lent);
            if (done)
                done = SetBorrowerField(connection, film, terms.borrower);
            if (!done)
                return done;
        }
        return Status::Ok();
    });
}

// Returns all the films or none: one that is not lent refuses the list. Storage is not asked
// whether the film exists, so the loan of a deleted film can still be closed.
Status ReturnFilms(Database &database, const QList<int64_t> &films, const QDate &day)
{
    const QDate returned = day.isValid() ? day : LoanToday();
    const QList<int64_t> list = Distinct(films);
    if (list.isEmpty())
        return Refused(kLoanNoFilm, QStringLiteral("No film is named."));
    return InTransaction(database, [&](SqliteConnection &connection) {
        for (int64_t film : list)
        {
            std::optional<Loan> open;
            Status done = FindOpenLoan(connection, film, open);
            if (done && !open)
                return Refused(kLoanNotOut, QStringLiteral("Film %1 is not lent.").arg(film));
            if (done)
                done = CloseLoanRow(connection, open->key, returned);
            if (done)
                done = SetBorrowerField(connection, film, QString());
            if (!done)
                return done;
        }
        return Status::Ok();
    });
}

Status FilmsOnDisc(Database &database, const QString &disc, QList<int64_t> &films)
{
    films.clear();
    SqliteConnection *connection = database.Connection();
    if (!connection)
        return Closed();
    std::unique_ptr<SqliteStatement> query;
    Status status =
        connection->Prepare("SELECT \"key\" FROM Storage WHERE CDN = ?1 ORDER BY \"key\"", query);
    if (!status)
        return status;
    query->BindText(1, disc);
    SqliteStep step;
    while ((step = query->Step()) == SqliteStep::Row)
        films.append(query->ColumnInt64(0));
    return step == SqliteStep::Error ? Status::Error(query->ErrorText()) : Status::Ok();
}

// The list includes `film` itself. A film that is missing or has no disc number leaves both
// results empty with an Ok status.
Status FilmsOnSameDisc(Database &database, int64_t film, QString &disc, QList<int64_t> &films)
{
    films.clear();
    disc.clear();
    SqliteConnection *connection = database.Connection();
    if (!connection)
        return Closed();
    // FilmDisc is optional in a catalogue, and naming a missing table would make the statement
    // fail to prepare, so its presence chooses the query.
    QVariant table;
    Status status = connection->QueryValue(
        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'FilmDisc'", table);
    if (!status)
        return status;
    // Two discs may carry the same number; the volume tells them apart once it is known.
    const QByteArray sql =
        table.toInt() == 1
            ? "SELECT s.\"key\", s.CDN FROM Storage AS s LEFT JOIN FilmDisc AS d ON d.\"key\" = "
              "s.\"key\", Storage AS f LEFT JOIN FilmDisc AS v ON v.\"key\" = f.\"key\" WHERE "
              "f.\"key\" = ?1 AND s.CDN = f.CDN AND f.CDN <> '' AND (coalesce(v.VolumeId, '') = '' "
              "OR d.VolumeId = v.VolumeId) ORDER BY s.\"key\""
            : "SELECT s.\"key\", s.CDN FROM Storage AS s, Storage AS f WHERE f.\"key\" = ?1 AND "
              "s.CDN = f.CDN AND f.CDN <> '' ORDER BY s.\"key\"";
    // With FilmDisc, the volume of the film asked about decides. Say it is on disc 17: if its
    // volume is unknown, every film numbered 17 matches; if it is known, only those with the same
    // volume do, and a film numbered 17 with no known volume is left out.
    std::unique_ptr<SqliteStatement> query;
    if (!(status = connection->Prepare(sql, query)))
        return status;
    query->BindInt64(1, film);
    SqliteStep step;
    while ((step = query->Step()) == SqliteStep::Row)
    {
        films.append(query->ColumnInt64(0));
        disc = query->ColumnText(1);
    }
    return step == SqliteStep::Error ? Status::Error(query->ErrorText()) : Status::Ok();
}

Status LendDisc(Database &database, const QString &disc, const LoanTerms &terms)
{
    QList<int64_t> films;
    Status status = FilmsOnDisc(database, disc, films);
    // An empty number is refused even if films match it, since it names no disc. A failed read
    // skips this test and is passed on just below.
    if (status && (disc.isEmpty() || films.isEmpty()))
        return Refused(kLoanNoFilm, QStringLiteral("No film is on disc \"%1\".").arg(disc));
    if (!status)
        return status;
    // The disc number is put into the terms, over any the caller gave, and so into each loan row;
    // DiscPartners later finds the films lent together by it. One film of the disc already out
    // refuses them all.
    LoanTerms whole = terms;
    whole.disc = disc;
    return LendFilms(database, films, whole);
}

// Goes by the disc number the films have now in Storage, not by the one saved in the loans, so a
// film of the disc that was lent singly is returned as well.
Status ReturnDisc(Database &database, const QString &disc, const QDate &day)
{
    QList<int64_t> films;
    Status status = FilmsOnDisc(database, disc, films);
    if (!status)
        return status;
    // Only the films that are out are passed on, because ReturnFilms refuses the whole list over
    // one that is not lent.
    QList<int64_t> out;
    for (int64_t film : films)
    {
        std::optional<Loan> open;
        if (!(status = ReadOpenLoan(database, film, open)))
            return status;
        if (open)
            out.append(film);
    }
    if (out.isEmpty())
        return Refused(kLoanNotOut, QStringLiteral("No film of disc \"%1\" is lent.").arg(disc));
    return ReturnFilms(database, out, day);
}

Status ReadOpenLoan(Database &database, int64_t film, std::optional<Loan> &loan)
{
    loan.reset();
    SqliteConnection *connection = database.Connection();
    if (!connection)
        return Closed();
    if (!HasLoanTables(*connection))
    {
        QList<Loan> fields;
        const Status status =
            ReadBorrowerFields(*connection, LoanFilter::Out, fields, film, QString());
        // Film 0 means "any film" to ReadBorrowerFields; without the last test, asking for it
        // would give the first lent film of the catalogue.
        if (status && !fields.isEmpty() && film != 0)
            loan = fields.first();
        return status;
    }
    return FindOpenLoan(*connection, film, loan);
}

// Finds the other films still out from the same lending: same disc, borrower and lent day. If
// films 4, 5 and 6 went out together and 5 is back, the loan of 4 gives just 6. A loan with no
// disc has no partners.
Status DiscPartners(Database &database, const Loan &loan, QList<int64_t> &films)
{
    films.clear();
    SqliteConnection *connection = database.Connection();
    if (!connection)
        return Closed();
    if (loan.disc.isEmpty() || !HasLoanTables(*connection))
        return Status::Ok();
    std::unique_ptr<SqliteStatement> query;
    Status status = connection->Prepare(
        "SELECT Film FROM Loans WHERE OpenFilm IS NOT NULL AND Disc = ?1 AND Borrower = ?2 "
        "AND Lent = ?3 AND Film <> ?4 ORDER BY Film",
        query);
    if (!status)
        return status;
    query->BindText(1, loan.disc);
    query->BindText(2, loan.borrower);
    query->BindText(3, Iso(loan.lent));
    query->BindInt64(4, loan.film);
    SqliteStep step;
    while ((step = query->Step()) == SqliteStep::Row)
        films.append(query->ColumnInt64(0));
    return step == SqliteStep::Error ? Status::Error(query->ErrorText()) : Status::Ok();
}

Status ReadLoans(Database &database, LoanFilter filter, QList<Loan> &loans, int64_t film,
                 const QString &borrower)
{
    loans.clear();
    SqliteConnection *connection = database.Connection();
    if (!connection)
        return Closed();
    // The list was emptied above, as ReadBorrowerFields only appends. The order is then by film
    // key, there being no due dates to sort by.
    if (!HasLoanTables(*connection))
        return ReadBorrowerFields(*connection, filter, loans, film, borrower);
    QByteArray where;
    QByteArray order = kByDue;
    switch (filter)
    {
    case LoanFilter::Out:
        where = "l.OpenFilm IS NOT NULL";
        break;
    // The comparison is strict: a film due today is not overdue yet. Undated loans are ruled out
    // first because '' sorts before any date and would count as late.
    case LoanFilter::Overdue:
        where = "l.OpenFilm IS NOT NULL AND l.Due <> '' AND l.Due < ?3";
        break;
    case LoanFilter::Returned:
        where = "l.OpenFilm IS NULL";
        order = "ORDER BY l.Returned DESC, l.\"key\" DESC";
        break;
    // A comparison gives 0 or 1 in SQLite, so open loans (0) come before returned ones (1). Open
    // loans all have an empty Returned and fall through to the due date, undated last; returned
    // ones go by latest return.
    case LoanFilter::All:
        where = "1";
        order = "ORDER BY l.OpenFilm IS NULL, l.Returned DESC, l.Due = '', l.Due, l.Lent, "
                "l.\"key\"";
        break;
    }
    // Film 0 and an empty borrower switch their conditions off. The film is matched on l.Film, not
    // OpenFilm, so that its returned loans are found too.
    std::unique_ptr<SqliteStatement> query;
    Status status = connection->Prepare(QByteArray(kLoanColumns) + "WHERE " + where +
                                            " AND (?1 = 0 OR l.Film = ?1) AND (?2 = '' OR "
                                            "l.Borrower = ?2 COLLATE NOCASE) " +
                                            order,
                                        query);
    if (!status)
        return status;
    query->BindInt64(1, film);
    query->BindText(2, borrower.isNull() ? QLatin1String("") : borrower);
    // Only the overdue condition contains ?3; the other statements have no such parameter to bind.
    if (filter == LoanFilter::Overdue)
        query->BindText(3, Iso(LoanToday()));
    SqliteStep step;
    while ((step = query->Step()) == SqliteStep::Row)
        loans.append(LoanOf(*query));
    return step == SqliteStep::Error ? Status::Error(query->ErrorText()) : Status::Ok();
}

// Reads through the connection the cursor itself uses. Films without an open, dated loan have no
// entry in `due`, and a film cannot occur twice because OpenFilm is unique.
Status ReadOpenDueDates(const RecordCursor &cursor, QHash<int64_t, QDate> &due)
{
    due.clear();
    const auto &core = cursor.d->core;
    if (!core || !core->connection)
        return Closed();
    SqliteConnection &connection = *core->connection;
    if (!HasLoanTables(connection))
        return Status::Ok();
    std::unique_ptr<SqliteStatement> query;
    Status status = connection.Prepare(
        "SELECT Film, Due FROM Loans WHERE OpenFilm IS NOT NULL AND Due <> ''", query);
    if (!status)
        return status;
    SqliteStep step;
    while ((step = query->Step()) == SqliteStep::Row)
        due.insert(query->ColumnInt64(0), DayOf(query->ColumnText(1)));
    return step == SqliteStep::Error ? Status::Error(query->ErrorText()) : Status::Ok();
}

// Follows the same strict rule as the Overdue filter of ReadLoans, but with the day the caller
// passes; the two agree when that is LoanToday(). A file without loan tables counts 0, whatever
// its User fields say.
Status CountOverdue(Database &database, const QDate &today, int &count)
{
    count = 0;
    SqliteConnection *connection = database.Connection();
    if (!connection)
        return Closed();
    if (!HasLoanTables(*connection))
        return Status::Ok();
    SqliteStatement *query = nullptr;
    Status status = connection->Cached("SELECT count(*) FROM Loans WHERE OpenFilm IS NOT NULL "
                                       "AND Due <> '' AND Due < ?1",
                                       query);
    if (!status)
        return status;
    query->BindText(1, Iso(today));
    const SqliteStep step = query->Step();
    if (step == SqliteStep::Row)
        count = int(query->ColumnInt64(0));
    const QString why = step == SqliteStep::Error ? query->ErrorText() : QString();
    query->Reset();
    return step == SqliteStep::Error ? Status::Error(why) : Status::Ok();
}

// The names sort without regard to ASCII case, by the collation of the Name column. Without the
// loan tables the list is empty; it is not made up from the User fields.
Status ReadBorrowers(Database &database, QList<Borrower> &borrowers)
{
    borrowers.clear();
    SqliteConnection *connection = database.Connection();
    if (!connection)
        return Closed();
    if (!HasLoanTables(*connection))
        return Status::Ok();
    std::unique_ptr<SqliteStatement> query;
    Status status = connection->Prepare("SELECT Name, Contact FROM Borrowers ORDER BY Name", query);
    if (!status)
        return status;
    SqliteStep step;
    while ((step = query->Step()) == SqliteStep::Row)
        borrowers.append({query->ColumnText(0), query->ColumnText(1)});
    return step == SqliteStep::Error ? Status::Error(query->ErrorText()) : Status::Ok();
}

// Adds the borrower or, when the name is on file in any ASCII case, changes only the contact:
// setting one for "anna" keeps the spelling "Anna". The blank test looks at a trimmed copy, and
// the name is stored as given.
Status SetBorrowerContact(Database &database, const QString &name, const QString &contact)
{
    if (name.trimmed().isEmpty())
        return Refused(kLoanNoBorrower, QStringLiteral("No borrower is named."));
    return InTransaction(database, [&](SqliteConnection &connection) {
        return Run(connection,
                   "INSERT INTO Borrowers (Name, Contact) VALUES (?1, ?2) ON CONFLICT (Name) "
                   "DO UPDATE SET Contact = excluded.Contact",
                   [&](SqliteStatement &s) {
                       s.BindText(1, name);
                       s.BindText(2, contact.isNull() ? QLatin1String("") : contact);
                   });
    });
}
