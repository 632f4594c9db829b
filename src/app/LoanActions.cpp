/*
 * Lends and returns films from the window. Lend and Return first check that the catalogue can be
 * written, then ask the user what they need to know, hand the films to the storage functions and
 * finally send one notice per changed film. When the loan engine refuses, a box names the films at
 * fault and no notice goes out. DiscOf only looks up which films share a disc.
 */
#include "app/LoanActions.h"

#include "app/AppState.h"
#include "app/FailureReport.h"
#include "app/FrmLend.h"
#include "app/FrmMain.h"
#include "app/LoanTexts.h"
#include "app/PackText.h"
#include "storage/Database.h"
#include "storage/FilmStore.h"
#include "storage/Loans.h"
#include "storage/RecordCursor.h"
#include "widgets/Dialogs.h"

namespace
{

LoanPackText PackOf(const AppState &state)
{
    // The function keeps a reference to the state, not a copy, so it must not outlive it.
    return [&state](const char *key, const QString &fallback) {
        return PackText(state, key, fallback);
    };
}

// The films a refusal of `films` is about: those already out (with their
// borrower) or those not out, as "key "title"", one a line.
QString RefusedFilms(Database &db, const Status &status, const QList<int64_t> &films)
{
    // For any other status the result is empty, and LoanRefusalText then shows the engine's own
    // error instead.
    if (status.source != QLatin1String(kLoanSource) ||
        (status.code != kLoanAlreadyOut && status.code != kLoanNotOut))
        return QString();
    QStringList lines;
    for (int64_t key : films)
    {
        std::optional<Loan> loan;
        // Keeps a film when its loan state matches the refusal: with kLoanAlreadyOut those that
        // have an open loan, with kLoanNotOut those that have none. A film whose loan can't be
        // read is left out.
        if (!ReadOpenLoan(db, key, loan) || loan.has_value() != (status.code == kLoanAlreadyOut))
            continue;
        Film film;
        QString title = loan ? loan->title : QString();
        if (!loan && ReadFilm(db, key, film, FilmColumns({FilmColumn::MovieName})))
            title = *film.Text(FilmColumn::MovieName);
        // Film 12 gives 12 "Title", or just 12 when no title was found. The title goes in last, so
        // a %1 within it is not taken for a place marker.
        QString line = title.isEmpty() ? QString::number(key)
                                       : QStringLiteral("%1 \"%2\"").arg(key).arg(title);
        if (loan)
            line += QStringLiteral(" \u2014 ") + loan->borrower;
        lines << line;
    }
    return lines.join(u'\n');
}

// Shows why a lend or return of `films` was refused; nothing was written.
void Refused(const AppState &state, const Status &status, const QList<int64_t> &films = {})
{
    const QString text = status.source == QLatin1String(kLoanSource) && state.m_dbCatalog
                             ? LoanRefusalText(status, PackOf(state),
                                               RefusedFilms(*state.m_dbCatalog, status, films))
                             : LoanRefusalText(status, PackOf(state));
    // An empty text means that LoanRefusalText had no words for this status, as for a database
    // error, so the general failure report takes over.
    if (text.isEmpty())
        (void)ReportFailure(state, status, Dialogs::vbCritical);
    else
        (void)TheDialogs().MsgBox(text, Dialogs::vbExclamation);
}

// The film list and the editor read the written films anew.
void Changed(FrmMain &form, const QList<int64_t> &films)
{
    // The cursor may not exist. It forgets its record before the notices go out, so that a page
    // answering one does not get the old values from it.
    if (RecordCursor *rs = form.State().m_rsCatalog.get())
        rs->Forget();
    for (int64_t key : films)
        form.Notice().FilmChanged(key);
}

bool Writable(const AppState &state)
{
    // A catalogue that is not open gets the same message as a read-only one.
    if (!state.m_dbCatalog || state.m_dbCatalog->IsReadOnly())
    {
        (void)ReportFailure(state, Status::Message(kMsgCatalogueReadOnly), Dialogs::vbExclamation);
        return false;
    }
    return true;
}

} // namespace

namespace LoanActions
{

bool Lend(FrmMain &form, QWidget *parent, const QList<int64_t> &films, const QString &disc)
{
    AppState &state = form.State();
    if (films.isEmpty() || !Writable(state))
        return false;
    QList<Borrower> borrowers;
    (void)ReadBorrowers(*state.m_dbCatalog, borrowers); // completion only: none is no harm
    FrmLend dialog(parent, state, borrowers, int(films.size()), disc);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    LoanTerms terms = dialog.Terms();
    // The films of a whole disc come counted by the caller (its number and volume).
    Status status = LendFilms(*state.m_dbCatalog, films, terms);
    // Runs only after the loans are written. An empty contact skips the call, so this step does
    // not blank a contact stored earlier.
    if (status && !dialog.Contact().isEmpty())
        status = SetBorrowerContact(*state.m_dbCatalog, terms.borrower, dialog.Contact());
    if (!status && status.source == QLatin1String(kLoanSource))
    {
        Refused(state, status, films);
        return false;
    }
    if (!status)
        Refused(state, status); // the loans are written; only the contact line is not
    Changed(form, films);
    return true;
}

bool Return(FrmMain &form, const QList<int64_t> &films)
{
    AppState &state = form.State();
    if (films.isEmpty() || !Writable(state))
        return false;
    Database &db = *state.m_dbCatalog;
    // Grows by the partners the user confirms, while the loop runs over the unchanged films.
    QList<int64_t> back = films;
    for (int64_t key : films)
    {
        std::optional<Loan> loan;
        QList<int64_t> partners;
        if (!ReadOpenLoan(db, key, loan) || !loan || !DiscPartners(db, *loan, partners))
            continue;
        // Films already going back need no question. With 1 and 2 chosen from a disc lent as 1, 2
        // and 3, film 1 asks about 3; after Yes all three are in the list, and film 2 has no
        // partner left to ask about.
        for (int64_t other : std::as_const(back))
            partners.removeOne(other);
        if (partners.isEmpty())
            continue;
        const QString question =
            PackText(state, "Loans.WholeDisc",
                     QStringLiteral("Фильм выдан вместе со всем диском %1. Вернулся весь диск?"))
                .arg(loan->disc);
        if (TheDialogs().MsgBox(question, Dialogs::vbYesNo | Dialogs::vbQuestion) == Dialogs::vbYes)
            back += partners;
    }
    const Status status = ReturnFilms(db, back);
    if (!status)
    {
        Refused(state, status, back);
        return false;
    }
    Changed(form, back);
    return true;
}

QList<int64_t> DiscOf(FrmMain &form, int64_t key, QString &disc)
{
    AppState &state = form.State();
    disc.clear();
    QList<int64_t> films;
    // A failed lookup may have left some films in the list, so it is emptied.
    if (!state.m_dbCatalog || !FilmsOnSameDisc(*state.m_dbCatalog, key, disc, films))
        films.clear();
    return films;
}

} // namespace LoanActions
