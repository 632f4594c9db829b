/*
 * Lists the loans of a catalogue and records films going out and coming back. Lending and
 * returning share one routine: it takes the options out of the argument list piece by piece,
 * refuses whatever is left, changes the catalogue and then reads the loans back to report them.
 * Listing parses its own flags and opens the catalogue without the upgrade step. Wrong arguments
 * are found before the catalogue is opened and give status 2; failures after that give 1.
 */
#include "cli/LoanVerbs.h"

#include "cli/CatalogArgument.h"
#include "cli/Cli.h"
#include "cli/JsonText.h"
#include "storage/CatalogFiles.h"
#include "storage/CatalogState.h"
#include "storage/Database.h"
#include "storage/Loans.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <memory>

namespace
{

const char kLoansUsage[] = "usage: tvk loans [--catalog PATH] [--overdue] [--history] [--json]";
const char kLendUsage[] = "usage: tvk lend [--catalog PATH] (--film KEY... | --disc N) --to NAME "
                          "[--due YYYY-MM-DD] [--note TEXT]";
const char kReturnUsage[] = "usage: tvk return [--catalog PATH] (--film KEY... | --disc N)";

void Line(QByteArray &to, const QString &text)
{
    to += text.toUtf8() + '\n';
}

int Usage(QByteArray &err, const char *verb, const char *usage, const QString &why)
{
    Line(err, QStringLiteral("tvk %1: %2").arg(QLatin1String(verb), why));
    Line(err, QLatin1String(usage));
    return 2;
}

int Failed(QByteArray &err, const char *verb, const QString &catalog, const QString &why)
{
    Line(err, QStringLiteral("tvk %1: %2: %3")
                  .arg(QLatin1String(verb), QDir::toNativeSeparators(catalog), why));
    return 1;
}

QString Iso(const QDate &day)
{
    // A date that is not set becomes an empty string, which is also what the JSON output shows for
    // it.
    return day.isValid() ? day.toString(Qt::ISODate) : QString();
}

// A calendar date written YYYY-MM-DD, nothing else.
QDate IsoDate(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    // The pattern fixes the shape and fromString checks the calendar: "2024-2-3" fails the first,
    // "2024-02-30" passes it but comes back as an invalid date.
    return form.match(text).hasMatch() ? QDate::fromString(text, Qt::ISODate) : QDate();
}

// The films or the disc a lend or a return names, and what is left of the options.
struct Target
{
    // Either films or disc is filled once TakeTarget succeeds, never both.
    QList<int64_t> films;
    QString disc;
    bool hasDisc = false;
};

// Takes "--film KEY..." (repeatable) and "--disc N" out of `args`; an error
// text when they are wrong or missing.
QString TakeTarget(QStringList &args, Target &target)
{
    QStringList rest;
    for (qsizetype i = 0; i < args.size(); ++i)
    {
        if (args[i] == QLatin1String("--film"))
        {
            qsizetype j = i + 1;
            // Keys run up to the next word that starts with "--". For "--film 3 7 --to NAME", j
            // goes from 1 to 3 and collects 3 and 7.
            for (; j < args.size() && !args[j].startsWith(QLatin1String("--")); ++j)
            {
                bool number = false;
                const qlonglong key = args[j].toLongLong(&number);
                // A negative number such as "-5" does reach this test, as it has a single dash,
                // and is refused.
                if (!number || key <= 0)
                    return QStringLiteral("\"%1\" is no film key").arg(args[j]);
                target.films << key;
            }
            if (j == i + 1)
                return QStringLiteral("--film needs a film key");
            // The loop's own ++i then lands on the word that ended the keys.
            i = j - 1;
        }
        else if (args[i] == QLatin1String("--disc"))
        {
            // A second --disc is refused rather than replacing the first.
            if (target.hasDisc || i + 1 >= args.size())
                return QStringLiteral("--disc needs one disc number");
            target.hasDisc = true;
            target.disc = args[++i];
        }
        else
            rest << args[i];
    }
    // What was not recognised goes back to the caller in its old order, for the other options to
    // be taken from.
    args = rest;
    // The two sides are equal when both a disc and films were given, or neither; exactly one of
    // them is required.
    if (target.hasDisc == !target.films.isEmpty())
        return QStringLiteral("name the films with --film or one disc with --disc");
    return QString();
}

// Takes "NAME VALUE" out of `args` into `value`; false when given twice or without a value.
bool TakeValue(QStringList &args, const QString &name, QString &value, bool &given)
{
    const qsizetype at = args.indexOf(name);
    // An absent option is no error; given stays false and the caller decides whether it was
    // needed.
    if (at < 0)
        return true;
    // The search for a repeat starts just after the name, so "--to --to" is refused as well.
    if (at + 1 >= args.size() || args.indexOf(name, at + 1) >= 0)
        return false;
    value = args[at + 1];
    given = true;
    args.remove(at, 2);
    return true;
}

QString FilmText(const Loan &loan)
{
    return QStringLiteral("%1 \"%2\"").arg(loan.film).arg(loan.title);
}

QString LoanLine(const Loan &loan, const QDate &today)
{
    QString line = QStringLiteral("%1\t%2\tlent %3")
                       .arg(FilmText(loan), loan.borrower,
                            loan.lent.isValid() ? Iso(loan.lent) : QStringLiteral("?"));
    if (loan.due.isValid())
        line += QStringLiteral("\tdue %1").arg(Iso(loan.due));
    // A returned loan shows its return date and is never marked overdue here, even if it came back
    // late.
    if (loan.returned.isValid())
        line += QStringLiteral("\treturned %1").arg(Iso(loan.returned));
    else if (loan.IsOverdue(today))
        line += QStringLiteral("\toverdue");
    if (!loan.note.isEmpty())
        line += QStringLiteral("\t") + loan.note;
    return line;
}

QString LoanJson(const Loan &loan)
{
    return JsonObject()
        .Add(QStringLiteral("film"), JsonNumber(qint64(loan.film)))
        .Add(QStringLiteral("title"), JsonString(loan.title))
        .Add(QStringLiteral("borrower"), JsonString(loan.borrower))
        .Add(QStringLiteral("lent"), JsonString(Iso(loan.lent)))
        .Add(QStringLiteral("due"), JsonString(Iso(loan.due)))
        .Add(QStringLiteral("returned"), JsonString(Iso(loan.returned)))
        .Add(QStringLiteral("note"), JsonString(loan.note))
        .Text(2);
}

// A loan that is or was past its due date.
bool WasOverdue(const Loan &loan, const QDate &today)
{
    // An open loan is measured against today, a closed one against its return date. Due on the
    // 10th, a return on the 10th is in time and one on the 11th is late.
    return loan.due.isValid() && (loan.returned.isValid() ? loan.returned : today) > loan.due;
}

// Opens the catalogue for a lend or a return: an older one is upgraded first.
Status OpenForLoans(const QString &catalog, CatalogState &state)
{
    // Tested first, so that a mistyped path gives this message instead of going on to the open and
    // upgrade step.
    if (!QFileInfo(catalog).isFile())
        return Status::Error(QStringLiteral("no such catalogue file"));
    return OpenCatalogFile(state, catalog, false);
}

int Run(const QStringList &arguments, QByteArray &out, QByteArray &err, bool lend)
{
    const char *verb = lend ? "lend" : "return";
    const char *usage = lend ? kLendUsage : kReturnUsage;
    QStringList args = arguments;
    QString error;
    const QString catalog = TakeCatalogArgument(args, &error);
    Target target;
    // From here on the first error found is kept: each later check runs only while error is empty.
    if (error.isEmpty())
        error = TakeTarget(args, target);
    LoanTerms terms;
    QString due;
    bool hasTo = false, hasDue = false, hasNote = false;
    // The lend options are taken only for a lend, so "--to" on a return stays in args and is
    // refused as unexpected just below.
    if (error.isEmpty() && lend &&
        (!TakeValue(args, QStringLiteral("--to"), terms.borrower, hasTo) ||
         !TakeValue(args, QStringLiteral("--due"), due, hasDue) ||
         !TakeValue(args, QStringLiteral("--note"), terms.note, hasNote)))
        error = QStringLiteral("--to, --due and --note take one value each");
    if (error.isEmpty() && !args.isEmpty())
        error = QStringLiteral("unexpected argument \"%1\"").arg(args.first());
    if (error.isEmpty() && lend && !hasTo)
        error = QStringLiteral("name the borrower with --to");
    // The date is stored in the terms as part of the test. Without --due the terms keep their
    // default due date.
    if (error.isEmpty() && hasDue && !(terms.due = IsoDate(due)).isValid())
        error = QStringLiteral("\"%1\" is no date YYYY-MM-DD").arg(due);
    if (!error.isEmpty())
        return Usage(err, verb, usage, error);

    CatalogState state;
    Status status = OpenForLoans(catalog, state);
    if (!status)
        return Failed(err, verb, catalog,
                      status.error.isEmpty() ? QStringLiteral("cannot be opened") : status.error);
    Database &db = *state.m_dbCatalog;
    QList<int64_t> films = target.films;
    // The disc's films are looked up before the change because the report at the end filters the
    // loans by film key.
    if (target.hasDisc)
        status = FilmsOnDisc(db, target.disc, films);
    // A disc is passed on as a disc, not as the list of films just found, so the storage call
    // handles it as one unit.
    if (status && lend)
        status = target.hasDisc ? LendDisc(db, target.disc, terms) : LendFilms(db, films, terms);
    else if (status)
        status = target.hasDisc ? ReturnDisc(db, target.disc) : ReturnFilms(db, films);
    if (!status)
        return Failed(err, verb, catalog, status.error);
    QList<Loan> loans;
    // The change is already made by now; a failure here gives status 1 although the loan was
    // recorded.
    if (!(status = ReadLoans(db, lend ? LoanFilter::Out : LoanFilter::Returned, loans)))
        return Failed(err, verb, catalog, status.error);
    const QDate today = LoanToday();
    for (const Loan &loan : loans)
    {
        // The returned loans include those of earlier days, so a return must also carry today's
        // date to be reported.
        if (!films.contains(loan.film) || (!lend && loan.returned != today))
            continue;
        Line(out, lend ? QStringLiteral("%1: lent to %2").arg(FilmText(loan), loan.borrower)
                       : QStringLiteral("%1: returned by %2").arg(FilmText(loan), loan.borrower));
        films.removeOne(loan.film); // the latest return of a film only
    }
    return 0;
}

// Gives the three verbs the same frame: the application object, the collected output and the final
// writes. The verb itself is passed in as a function.
int RunVerb(int argc, char **argv, int (*run)(const QStringList &, QByteArray &, QByteArray &))
{
    QCoreApplication app(argc, argv);
    QByteArray out, err;
    const int status = run(VerbArguments(argc, argv), out, err);
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    std::fwrite(err.constData(), 1, size_t(err.size()), stderr);
    return status;
}

} // namespace

int RunLoans(const QStringList &arguments, QByteArray &out, QByteArray &err)
{
    QStringList args = arguments;
    QString error;
    const QString catalog = TakeCatalogArgument(args, &error);
    if (!error.isEmpty())
        return Usage(err, "loans", kLoansUsage, error);
    bool overdue = false, history = false, json = false;
    for (const QString &a : args)
    {
        // Points to the flag the word stands for, or is null for an unknown word. A flag that is
        // already set means the option was repeated, and that is refused too.
        bool *flag = a == QLatin1String("--overdue")   ? &overdue
                     : a == QLatin1String("--history") ? &history
                     : a == QLatin1String("--json")    ? &json
                                                       : nullptr;
        if (!flag || *flag)
            return Usage(err, "loans", kLoansUsage,
                         QStringLiteral("unexpected argument \"%1\"").arg(a));
        *flag = true;
    }
    if (!QFileInfo(catalog).isFile())
        return Failed(err, "loans", catalog, QStringLiteral("no such catalogue file"));
    // Read as it is: the window may hold the catalogue open.
    std::unique_ptr<Database> db;
    Status status = Database::OpenDatabase(catalog, true, db);
    QList<Loan> loans;
    // With both options the history wins here, and the loop below narrows it to loans that are or
    // were late.
    if (status)
        status = ReadLoans(*db,
                           history   ? LoanFilter::All
                           : overdue ? LoanFilter::Overdue
                                     : LoanFilter::Out,
                           loans);
    if (!status)
        return Failed(err, "loans", catalog,
                      QStringLiteral("cannot read the catalogue (%1)").arg(status.error));
    // Read once, so that all loans are judged against the same day.
    const QDate today = LoanToday();
    QStringList items;
    for (const Loan &loan : loans)
    {
        if (overdue && history && !WasOverdue(loan, today))
            continue;
        if (json)
            items << LoanJson(loan);
        else
            Line(out, LoanLine(loan, today));
    }
    // With no loans this still writes an array, whereas the line form writes nothing.
    if (json)
        out += (JsonArray(items, 0) + u'\n').toUtf8();
    return 0;
}

int RunLend(const QStringList &args, QByteArray &out, QByteArray &err)
{
    return Run(args, out, err, true);
}

int RunReturn(const QStringList &args, QByteArray &out, QByteArray &err)
{
    return Run(args, out, err, false);
}

int RunLoansVerb(int argc, char **argv)
{
    // Passes the listing to the shared frame; lend and return below do the same with theirs.
    return RunVerb(argc, argv, RunLoans);
}

int RunLendVerb(int argc, char **argv)
{
    return RunVerb(argc, argv, RunLend);
}

int RunReturnVerb(int argc, char **argv)
{
    return RunVerb(argc, argv, RunReturn);
}
