#pragma once

#include "platform/Status.h"

#include <QByteArrayList>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

class Database;
class RecordCursor;
class SqliteConnection;

// Loans of the catalogue's films: who has which disc, since when, until when,
// and every loan before. A film's User field always names the borrower of its
// open loan (empty when none), and every write that changes one changes the
// other in the same transaction.

// One row of the Loans table. An invalid date is an empty one.
struct Loan
{
    int64_t key = 0;
    int64_t film = 0;
    QString title; // the film's title when lent, or its title now while it exists
    QString borrower;
    QDate lent, due, returned;
    QString note;
    QString disc; // the disc number when the whole disc was lent in one step
    bool IsOpen() const { return !returned.isValid(); }
    bool IsOverdue(const QDate &today) const { return IsOpen() && due.isValid() && due < today; }
};

// What a lend records besides the films.
struct LoanTerms
{
    QString borrower;
    QDate lent; // invalid: today
    QDate due;  // invalid: none
    QString note;
    QString disc; // set by LendDisc
};

// The errors of a lend or return that the user made, as Status::code with this source.
inline constexpr char kLoanSource[] = "Loans";
enum LoanError : int
{
    kLoanAlreadyOut = 1, // the film is lent (error text names it and the borrower)
    kLoanNotOut = 2,     // the film is not lent
    kLoanDueBeforeLent = 3,
    kLoanNoBorrower = 4,
    kLoanNoFilm = 5, // no such film, or no film on the disc
    kLoanBorrowerTooLong = 6,
};

// Which loans a listing holds.
enum class LoanFilter
{
    Out,      // open loans, by due date (none last)
    Overdue,  // open loans due before today
    Returned, // closed loans, the latest first
    All,      // every loan, open ones first
};

// The local calendar day the loans take as today; SetLoanToday fixes it (an
// invalid date follows the clock again).
QDate LoanToday();
void SetLoanToday(const QDate &day);

// The statements of the schema step that adds the loan tables to a catalogue:
// every film with a borrower gets an open loan dated `day`.
QByteArrayList LoanTablesSql(const QDate &day);
// Whether the file has the loan tables (an older one opened read-only has not).
bool HasLoanTables(SqliteConnection &connection);

// Brings the open loan of `film` in line with its stored User field: a new
// borrower opens a loan dated today (returning the one before), an empty field
// returns it. Runs inside the caller's write transaction; does nothing in a
// file without the loan tables.
Status FollowBorrowerField(SqliteConnection &connection, int64_t film);

// Lends `films` to `terms.borrower` in one transaction: refused, with nothing
// written, when one of them is out already, does not exist, or the due date is
// before the lent date.
Status LendFilms(Database &database, const QList<int64_t> &films, const LoanTerms &terms);
// Returns `films` on `day` (invalid: today) in one transaction; refused when one is not out.
Status ReturnFilms(Database &database, const QList<int64_t> &films, const QDate &day = QDate());
// The films whose disc number is `disc`, in key order.
Status FilmsOnDisc(Database &database, const QString &disc, QList<int64_t> &films);
// The films on the same disc as `film`: the same disc number and, when the
// volume its file was taken from is known, the same volume; `disc` gets the
// number. Empty when the film has no disc number.
Status FilmsOnSameDisc(Database &database, int64_t film, QString &disc, QList<int64_t> &films);
// The whole disc in one step (the loans remember the disc).
Status LendDisc(Database &database, const QString &disc, const LoanTerms &terms);
// Returns every film of `disc` that is out.
Status ReturnDisc(Database &database, const QString &disc, const QDate &day = QDate());

// The open loan of `film`; empty when it is not out.
Status ReadOpenLoan(Database &database, int64_t film, std::optional<Loan> &loan);
// The other films still out that were lent with `loan` as one disc.
Status DiscPartners(Database &database, const Loan &loan, QList<int64_t> &films);
// The loans `filter` selects, optionally only of `film` (non-zero) or of
// `borrower` (non-empty, letter case ignored). A file without the loan
// tables shows its borrower fields as open loans without a date.
Status ReadLoans(Database &database, LoanFilter filter, QList<Loan> &loans, int64_t film = 0,
                 const QString &borrower = QString());
// The due dates of the open loans that have one, by film, in the catalogue
// the cursor walks (none in a file without the loan tables).
Status ReadOpenDueDates(const RecordCursor &cursor, QHash<int64_t, QDate> &due);
// How many open loans are due before `today`.
Status CountOverdue(Database &database, const QDate &today, int &count);

// The borrower list: every name lent to, with an optional contact line.
struct Borrower
{
    QString name;
    QString contact;
};
Status ReadBorrowers(Database &database, QList<Borrower> &borrowers);
// Adds `name` or changes its contact line.
Status SetBorrowerContact(Database &database, const QString &name, const QString &contact);
